#!/usr/bin/env bash
# The two README commands answer --help with their usage and status 0, and refuse what they do not
# know with a message and status 2, before they install or build anything.
#
#   check_scripts.sh <source root>
set -uo pipefail
root="$1"
failed=0

expect()
{
    local wanted="$1" pattern="$2"
    shift 2
    local output status
    output="$("$@" 2>&1)"
    status=$?
    if [ "$status" -ne "$wanted" ] || ! grep -q -- "$pattern" <<< "$output"; then
        echo "FAIL: $* gave status $status (wanted $wanted) and said: $output" >&2
        failed=1
    fi
}

expect 0 "usage\|scripts/run --help" bash "$root/scripts/run" --help
expect 2 "unknown option '--bogus'" bash "$root/scripts/run" --bogus
expect 0 "usage: scripts/test" bash "$root/scripts/test" --help
expect 2 "unknown option '--bogus'" bash "$root/scripts/test" --bogus
expect 2 "takes address or thread, not 'memory'" bash "$root/scripts/test" --sanitize memory
expect 2 "needs address or thread" bash "$root/scripts/test" --sanitize

exit "$failed"
