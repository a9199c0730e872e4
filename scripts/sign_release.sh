#!/usr/bin/env bash
# Signs one release file: writes FILE.sig beside it, the statement that FILE
# is the release file NAME (as published on the update server; default:
# FILE's own name) of version VERSION, with its SHA-256, signed with the
# maker's private key (ECDSA P-256 over SHA-256; see src/release/release_statement.h).
#
#   scripts/sign_release.sh PRIVATE_KEY.pem VERSION FILE [NAME]
#
# Make the key pair once, keep the private half offline, and build with the
# public half (-DPULSATOR_RELEASE_PUBLIC_KEY=...):
#   openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out release_key.pem
#   openssl pkey -in release_key.pem -pubout -out release_public_key.pem
set -euo pipefail
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 PRIVATE_KEY.pem VERSION FILE [NAME]" >&2
  exit 2
fi
key=$1 version=$2 file=$3 name=${4:-$(basename "$3")}
[[ $version =~ ^[0-9]{1,9}(\.[0-9]{1,9}){0,5}$ ]] || { echo "$0: version \"$version\": numbers and dots" >&2; exit 2; }
[[ $name != */* && $name != *\\* && $name != *:* && $name != . && $name != .. && -n $name ]] ||
  { echo "$0: name \"$name\": a file name without folders" >&2; exit 2; }
[ -f "$file" ] || { echo "$0: no file $file" >&2; exit 2; }
openssl pkey -in "$key" -noout -text 2>/dev/null | grep -q 'NIST CURVE: P-256' ||
  { echo "$0: $key is no ECDSA P-256 private key" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
