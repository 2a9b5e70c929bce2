#!/usr/bin/env bash
# Runs the Windows build under wine in a fresh prefix: it must serve the info
# record behind the guard, answer no program of another account (uid 65534),
# find no game to read, keep the state in its database, and stop on POST
# /api/quit.
set -u
exe=${1:?usage: smoke.sh Cairnkeeper.exe}
prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$prefix"' EXIT
wineboot -i >/dev/null 2>&1
wine "$exe" --no-window >/dev/null 2>&1 &
pid=$!
info=
for _ in $(seq 1 100); do
  info=$(curl -sf -H 'X-CK: 1' http://127.0.0.1:47819/api/info) && break
  sleep 0.2
done
fail() { echo "wine smoke: $*"; exit 1; }
case "$info" in *'"app":true'*'"version":"1.4.3"'*) ;; *) fail "no info record: $info" ;; esac
case "$info" in *'AppData'*'Cairnkeeper'*) ;; *) fail "data folder not under APPDATA: $info" ;; esac
[ "$(curl -s -o /dev/null -w '%{http_code}' http://127.0.0.1:47819/api/info)" = 403 ] || fail "guard let a request without X-CK through"
[ "$(setpriv --reuid=65534 --regid=65534 --clear-groups curl -s -o /dev/null -w '%{http_code}' -H 'X-CK: 1' http://127.0.0.1:47819/api/info)" = 000 ] || fail "another account's program was answered"
where=$(curl -s -H 'X-CK: 1' http://127.0.0.1:47819/api/where)
[ "$where" = '{"ok":false,"pos":[0,0,0],"error":"Grim Dawn is not running"}' ] || fail "live location without a game: $where"
# The stored state in its database: a whole state, a change on its stamp, read back.
post() { curl -s -X POST -H 'X-CK: 1' -H 'Content-Type: application/json' --data-binary "$2" "http://127.0.0.1:47819$1"; }
[ "$(post /api/state '{"chars":[{"id":"a","name":"Ærin"}],"diff":"elite"}')" = ok ] || fail "state not stored"
changed=$(post /api/state/change '{"base":1,"put":[{"id":"b"}]}')
[ "$changed" = '{"stamp":2}' ] || fail "change not applied: $changed"
got=$(curl -s -H 'X-CK: 1' http://127.0.0.1:47819/api/state)
[ "$got" = '{"chars":[{"id":"a","name":"Ærin"},{"id":"b"}],"diff":"elite"}' ] || fail "state read back: $got"
[ "$(curl -s -X POST -H 'X-CK: 1' -H 'Content-Length: 0' http://127.0.0.1:47819/api/quit)" = bye ] || fail "quit did not answer bye"
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "still running after quit"
echo "wine smoke: ok"
