#!/usr/bin/env bash
# The standalone hub as scripts/run starts it, with a display and without one (under Xvfb): a
# Ctrl+C in the terminal stops it with status 0 and leaves no shared-memory segment behind. It
# shows up in JACK under its own name.
#
#   check_standalone.sh <standalone> <source root>
set -euo pipefail
standalone="$1"
root="$2"
segment=/dev/shm/com.quorvane.dialrack.hub

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

if grep -q "JUCEJack" "$standalone"; then
    fail "the standalone names itself JUCEJack to JACK"
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

for case in display no-display; do
    rm -f "$segment"
    display="${DISPLAY:-}"
    [ "$case" = no-display ] && display=""
    if [ "$case" = display ] && [ -z "$display" ]; then
        echo "no display here: the case with one is left out"
        continue
    fi

    # a session of its own, whose process group plays the terminal's foreground group
    # (env restores the Ctrl+C that a background start ignores, as a terminal's shell has it)
    HOME="$home" DISPLAY="$display" setsid env --default-signal=INT bash -c 'source "$0/scripts/lib/common.sh"; qv_run_standalone "$1"' \
        "$root" "$standalone" > "$home/output" 2>&1 &
    group=$!

    for _ in $(seq 300); do
        [ -e "$segment" ] && break
        sleep 0.1
    done
    [ -e "$segment" ] || fail "$case: the hub did not start (no segment): $(cat "$home/output")"

    kill -INT -- "-$group"
    status=0
    wait "$group" || status=$?

    [ "$status" -eq 0 ] || fail "$case: Ctrl+C ended it with status $status: $(cat "$home/output")"
    [ ! -e "$segment" ] || fail "$case: its segment stayed behind"
    echo "$case: stopped with status 0, nothing left behind"
done
