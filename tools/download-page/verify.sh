#!/bin/sh
# Checks Cairnkeeper's downloads in this script's folder: first that
# SHA256SUMS is signed with the project's release key (SHA256SUMS.sig,
# cairnkeeper-release.pem), then the SHA-256 of every download listed in it
# that is here. Needs openssl and sha256sum. Usage: sh verify.sh
set -eu
cd "$(dirname "$0")"
for f in SHA256SUMS SHA256SUMS.sig cairnkeeper-release.pem; do
  [ -f "$f" ] || { echo "verify.sh: $f is missing: download it into this folder"; exit 1; }
done
command -v openssl >/dev/null || { echo "verify.sh: openssl is missing"; exit 1; }
if ! openssl dgst -sha256 -verify cairnkeeper-release.pem -signature SHA256SUMS.sig SHA256SUMS >/dev/null 2>&1; then
  echo "SHA256SUMS: BAD SIGNATURE (not signed with this release key): don't run the downloads"
  exit 1
fi
echo "SHA256SUMS: signed with the release key"
sha256sum -c --ignore-missing SHA256SUMS
