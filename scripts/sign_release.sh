#!/usr/bin/env bash
# Signs one release file: writes FILE.sig beside it, the statement that FILE
# is the release file NAME (as published on the update server; default:
# FILE's own name) of version VERSION, with its SHA-256, signed with the
# maker's private key (ECDSA P-256 over SHA-256; see src/release/release_statement.h).
#
#   scripts/sign_release.sh [--previous VERSION | --for-tests] PRIVATE_KEY.pem VERSION FILE [NAME]
#
# A release must come after the one before it, or the programs out there
# never take it: --previous names the last published version (0 before the
# first release), and VERSION must compare newer (number by number: 1.1 comes
# before 1.04, which is 1.4). The test builds carry a marker (they trust the
# test key and the tests' server): they are signed with the test key only,
# which also needs no --previous. --for-tests signs with a throwaway key of
# the tests' own (a signature no build trusts) without these checks.
#
# Make the key pair once, keep the private half offline, and build with the
# public half (-DPULSATOR_RELEASE_PUBLIC_KEY=...):
#   openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out release_key.pem
#   openssl pkey -in release_key.pem -pubout -out release_public_key.pem
set -euo pipefail
previous= for_tests=false
if [ "${1:-}" = --previous ] && [ $# -ge 2 ]; then
  previous=$2
  shift 2
elif [ "${1:-}" = --for-tests ]; then
  for_tests=true
  shift
fi
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 [--previous VERSION | --for-tests] PRIVATE_KEY.pem VERSION FILE [NAME]" >&2
  exit 2
fi
key=$1 version=$2 file=$3 name=${4:-$(basename "$3")}
version_pattern='^[0-9]{1,9}(\.[0-9]{1,9}){0,5}$'
[[ $version =~ $version_pattern ]] || { echo "$0: version \"$version\": numbers and dots" >&2; exit 2; }
[[ -z $previous || $previous =~ $version_pattern ]] ||
  { echo "$0: previous version \"$previous\": numbers and dots" >&2; exit 2; }
[[ $name != */* && $name != *\\* && $name != *:* && $name != . && $name != .. && -n $name ]] ||
  { echo "$0: name \"$name\": a file name without folders" >&2; exit 2; }
[ -f "$file" ] || { echo "$0: no file $file" >&2; exit 2; }
openssl pkey -in "$key" -noout -text 2>/dev/null | grep -q 'NIST CURVE: P-256' ||
  { echo "$0: $key is no ECDSA P-256 private key" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# As the programs compare them (src/release/version.h): number by number, a
# missing number counting as 0. Succeeds when $1 comes after $2.
newer() {
  local -a a b
  IFS=. read -ra a <<< "$1"
  IFS=. read -ra b <<< "$2"
  local i x y
  for ((i = 0; i < 6; i++)); do
    x=$((10#${a[i]:-0})) y=$((10#${b[i]:-0}))
    ((x == y)) || { ((x > y)); return; }
  done
  return 1
}

test_public_key=$(dirname "$0")/../tests/support/release/test_release_key.pub.pem
openssl pkey -in "$key" -pubout -out "$work/key.pub.pem"
with_test_key=$for_tests
if [ -f "$test_public_key" ] &&
   cmp -s "$work/key.pub.pem" <(openssl pkey -pubin -in "$test_public_key" -pubout); then
  with_test_key=true
fi
if ! $with_test_key; then
  if LC_ALL=C grep -qaF 'pulsator-test-build: not for release' "$file"; then
    echo "$0: $file is a test build (it trusts the test key and the tests' server): not signed" >&2
    exit 2
  fi
  [ -n "$previous" ] ||
    { echo "$0: --previous VERSION: the last published version (0 before the first release)" >&2; exit 2; }
  newer "$version" "$previous" ||
    { echo "$0: version $version does not come after the previous release, $previous (1.1 comes before 1.04)" >&2; exit 2; }
fi
hash=$(openssl dgst -sha256 -r "$file" | cut -d' ' -f1)
printf 'pulsator-release-statement 1\nfile %s\nversion %s\nsha256 %s\n' "$name" "$version" "$hash" \
  > "$work/statement"
openssl dgst -sha256 -sign "$key" -out "$work/signature.der" "$work/statement"
# The DER signature's two integers, r and s, as 32 bytes each.
mapfile -t numbers < <(openssl asn1parse -inform DER -in "$work/signature.der" |
                       sed -n 's/.*prim: INTEGER *://p')
[ "${#numbers[@]}" -eq 2 ] || { echo "$0: unexpected signature" >&2; exit 1; }
signature=
for n in "${numbers[@]}"; do
  n=$(tr 'A-F' 'a-f' <<< "$n" | sed 's/^0*//')
  [ "${#n}" -le 64 ] || { echo "$0: unexpected signature" >&2; exit 1; }
  signature+=$(printf '%64s' "$n" | tr ' ' 0)
done
# What is published must verify with the public half.
openssl pkey -in "$key" -pubout -out "$work/public.pem"
openssl dgst -sha256 -verify "$work/public.pem" -signature "$work/signature.der" "$work/statement" >/dev/null
{ cat "$work/statement"; printf 'signature %s\n' "$signature"; } > "$file.sig"
echo "$file.sig: $name $version"
