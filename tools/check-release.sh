#!/usr/bin/env bash
# Checks a release: two builds of the commit (tools/build-release.sh), in two
# folders one after the other, must be byte for byte the same, and the same as
# the release in dist/site; then every signature and digest in dist/site must
# check against the public half of the release key, with the project's own
# check (tools/verify-release.mjs) and as a player checks (verify.sh,
# sha256sum -c, openssl).
# Usage: tools/check-release.sh KEY.pem [FIRST]
#   KEY.pem  the release key, or its public half
#   FIRST    a build already made of this commit (tools/release.sh passes its
#            own): then only one more is built
set -euo pipefail
cd "$(dirname "$0")/.."
key=${1:?usage: check-release.sh KEY.pem [FIRST]}
first=${2:-}
commit=$(git rev-parse HEAD)
site=dist/site
[ -f "$site/site.json" ] || { echo "check-release: no signed release in $site: run tools/release.sh first" >&2; exit 1; }

build() { # build FOLDER
  echo "check-release: building $commit in $1"
  bash tools/build-release.sh "$commit" "$1" >"$1.log" 2>&1 || { tail -40 "$1.log"; echo "check-release: the build failed (log: $1.log)" >&2; exit 1; }
}
if [ -z "$first" ]; then
  first=build-release/first
  build "$first"
fi
second=build-release/second
build "$second"

# The two builds: every file, its name, its bytes.
if ! diff -r "$first/dist" "$second/dist" >/dev/null; then
  echo "check-release: the two builds differ:" >&2
  diff -rq "$first/dist" "$second/dist" >&2 || true
  exit 1
fi
files=$(find "$first/dist/site" -type f | wc -l)
echo "check-release: the two builds are identical, byte for byte ($files files: the programs, the page, its assets, the download page)"
# The release is that build and its signatures, nothing else.
signed='^(site\.json|download/(version\.json|version-linux\.json|SHA256SUMS\.sig|cairnkeeper-release\.pem))$'
while IFS= read -r f; do
  cmp -s "$first/dist/site/$f" "$site/$f" || { echo "check-release: $site/$f isn't the build's" >&2; exit 1; }
done < <(cd "$first/dist/site" && find . -type f | sed 's|^\./||')
while IFS= read -r f; do
  [ -f "$first/dist/site/$f" ] || [[ $f =~ $signed ]] || { echo "check-release: $site/$f comes from no build" >&2; exit 1; }
done < <(cd "$site" && find . -type f | sed 's|^\./||')
echo "check-release: $site is that build, signed"

node tools/verify-release.mjs "$site" "$key" | sed 's/^/check-release: /'
# As a player checks a download.
(cd "$site/download" && sh verify.sh) | sed 's/^/check-release: /'
(cd "$site/download" && sha256sum -c SHA256SUMS >/dev/null && openssl dgst -sha256 -verify cairnkeeper-release.pem -signature SHA256SUMS.sig SHA256SUMS >/dev/null) ||
  { echo "check-release: sha256sum or openssl refuses the release" >&2; exit 1; }
echo "check-release: every signature and digest good"
