#!/usr/bin/env bash
# Runs a command in a network namespace of its own, with only loopback up, so
# that tests which start a companion on the fixed port never collide.
exec unshare -n bash -c 'ip link set lo up && exec "$@"' isolated "$@"
