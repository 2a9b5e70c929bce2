#!/usr/bin/env bash
# Makes a release of the checked-out commit, from a clean clone on Debian 12
# (as root): installs what it needs (tools/deps.sh, npm ci), builds both
# programs, the page and the download page (tools/build-release.sh), signs
# them with the release key, and checks the lot (tools/check-release.sh:
# a second build identical to the first, every signature and digest good).
# The result is dist/site, the project's web site whole:
#   index.html, assets/, site.json    the page the companions refresh from
#   download.html, tracker.png        the download page
#   download/                         Cairnkeeper.exe, cairnkeeper, their
#                                     manifests (version.json,
#                                     version-linux.json), SHA256SUMS with its
#                                     signature SHA256SUMS.sig, the public key
#                                     cairnkeeper-release.pem, verify.sh
# docs/RELEASING.md tells how the key is made and kept.
# Usage: tools/release.sh RELEASE-KEY.pem
set -euo pipefail
cd "$(dirname "$0")/.."
key=${1:-}
[ -n "$key" ] && [ $# = 1 ] || { echo "usage: tools/release.sh RELEASE-KEY.pem" >&2; exit 2; }
[ -f "$key" ] || { echo "release: no key file $key" >&2; exit 1; }
key=$(cd "$(dirname "$key")" && pwd)/$(basename "$key")
# The key must be an EC P-256 private key; nothing about it is printed.
openssl pkey -in "$key" -noout -text 2>/dev/null | grep -q 'ASN1 OID: prime256v1' ||
  { echo "release: $key is no P-256 private key (see docs/RELEASING.md)" >&2; exit 1; }

echo "release: installing what the build needs"
bash tools/deps.sh release >/dev/null
git diff --quiet HEAD -- || { echo "release: uncommitted changes: a release is built from a commit, so commit them first" >&2; exit 1; }
commit=$(git rev-parse HEAD)
version=$(bash tools/check-version.sh)

mkdir -p build-release
first=build-release/first
echo "release: building $version ($commit) in $first"
bash tools/build-release.sh "$commit" "$first" >"$first.log" 2>&1 || { tail -40 "$first.log"; echo "release: the build failed (log: $first.log)" >&2; exit 1; }
rm -rf dist
mkdir -p dist
cp -a "$first/dist/site" dist/site
node tools/sign-release.mjs --release "$key" dist/site "$version"
bash tools/check-release.sh "$key" "$first"

# The programs hold one public key; a release signed with another is for trying only.
pub=$(node tools/sign-release.mjs --public "$key")
builtin=$(tr -d ' \n"' <companion/update/release_key.h | sed -n 's/.*kDefaultReleaseKey=\([0-9a-f]*\);.*/\1/p')
note=""
[ "$pub" = "$builtin" ] || note=" (signed with a key the programs don't hold: installed copies won't take it as an update)"
echo "Cairnkeeper $version: dist/site$note"
