#!/bin/sh
# Inside a Debian 13 root (scripts/in_root.sh): installs our package as a user
# would (apt takes its dependencies from Debian 13), runs a case script of the
# checkout, and removes the package again (its dependencies stay, for the
# next run).
#   run_in_root.sh PACKAGE CASE_SCRIPT ARG...   (CASE_SCRIPT relative to the checkout)
set -eu
deb=$1 cases=$2
shift 2
export DEBIAN_FRONTEND=noninteractive
# A copy left by an interrupted run would keep apt from installing a package
# of the same version.
dpkg -r pulsator >/dev/null 2>&1 || true
begun=$(date +%s)
apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
echo "installed in $(($(date +%s) - begun)) s: $(pulsator --version), Qt $(dpkg-query -W -f='${Version}' libqt6core6t64 2>/dev/null || echo '?')"
status=0
python3 "/opt/pulsator/$cases" "$@" || status=$?
dpkg -r pulsator >/dev/null
exit "$status"
