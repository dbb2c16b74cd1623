# Shared by scripts/run and scripts/test: system packages and the CMake configure step.

QV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

QV_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source fst-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libjack-jackd2-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libpng-dev libjpeg-dev libhidapi-dev
    fonts-lato fonts-glasstty fonts-liberation2 fonts-opendin fonts-b612 fonts-beteckna
    fonts-bebas-neue fonts-play fonts-karmilla
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libebur128-dev python3-numpy python3-scipy
    lilv-utils xvfb xauth clang-format
)

# What only the tests use: real hosts and a JACK server to run the plug-ins in, and a pointer that
# clicks as a user does.
QV_TEST_PACKAGES=(jalv jackd2 xdotool libxtst-dev)

# Installs whatever is missing, non-interactively (we run as root on CI; sudo elsewhere).
qv_install_packages()
{
    local missing=()
    local pkg
    for pkg in "${QV_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing system packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Prints a script's header comment (the lines after the first, up to the first that is no comment)
# without its comment marks: its usage text.
qv_print_header()
{
    sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$1"
}

qv_jobs()
{
    # QV_JOBS caps the parallel jobs on a machine shared with other builds.
    [ -n "${QV_JOBS:-}" ] && echo "$QV_JOBS" && return
    nproc 2>/dev/null || echo 2
}

# ccache keys on paths relative to the checkout, so clones in other folders share hits.
qv_export_ccache()
{
    export CCACHE_BASEDIR="$QV_ROOT"
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
}

# Our own C++ sources: what git tracks or would track (so a new file counts before it is added),
# or, outside a git checkout, every source below the root except build folders.
qv_source_files()
{
    if git -C "$QV_ROOT" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        git -C "$QV_ROOT" ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' \
            | sed "s|^|$QV_ROOT/|"
    else
        find "$QV_ROOT" \( -path "$QV_ROOT/build*" -o -path "$QV_ROOT/.git" \) -prune \
            -o -type f \( -name '*.cpp' -o -name '*.h' \) -print
    fi
}

# Fails, naming the files, when any of our sources differs from what clang-format makes of it
# with the project's .clang-format.
qv_check_format()
{
    local files=()
    mapfile -t files < <(qv_source_files | while read -r f; do [ -f "$f" ] && echo "$f"; done)

    local report
    if report="$(clang-format --style=file --dry-run --Werror "${files[@]}" 2>&1)"; then
        return 0
    fi

    echo "These files differ from the project's .clang-format (fix with clang-format -i):" >&2
    echo "$report" | grep -o '^[^:]*\.\(cpp\|h\):' | sort -u | sed 's/:$//; s/^/    /' >&2
    return 1
}

# Runs CTest in a build folder, under Xvfb when there is no display. Any further arguments are a
# command that CTest runs under (for example setarch).
qv_run_ctest()
{
    local build="$1"
    shift
    local run_ctest=("$@" ctest --test-dir "$build" --output-on-failure -j "$(qv_jobs)" --timeout 600)
    if [ -z "${DISPLAY:-}" ]; then
        # One server for every test: without -noreset it resets whenever its last client leaves,
        # and a test connecting at that moment loses its connection (SIGPIPE).
        xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "${run_ctest[@]}"
    else
        "${run_ctest[@]}"
    fi
}

# Runs the standalone hub in the foreground until it ends (under Xvfb when there is no display) and
# returns its exit status. Ctrl+C asks it to quit as closing its window does, so it shuts down
# cleanly (its shared-memory segment goes with it) and the status is 0. Xvfb runs in a session of
# its own: the terminal's Ctrl+C must not take the display away from a hub that is shutting down.
qv_run_standalone()
{
    local standalone="$1"
    local pidfile job status stopping=""
    pidfile="$(mktemp)"

    if [ -n "${DISPLAY:-}" ]; then
        "$standalone" &
        job=$!
        echo "$job" > "$pidfile"
    else
        # shellcheck disable=SC2016 # expanded by the inner shell
        setsid xvfb-run -a -s "-screen 0 1920x1080x24" sh -c 'echo $$ > "$0"; exec "$1"' "$pidfile" "$standalone" &
        job=$!
    fi

    trap 'stopping=1; [ -s "$pidfile" ] && kill -INT "$(cat "$pidfile")" 2> /dev/null' INT TERM

    # A trapped signal ends the wait early: wait again until the hub itself has ended.
    while :; do
        status=0
        wait "$job" || status=$?
        kill -0 "$job" 2> /dev/null || break
    done

    trap - INT TERM
    rm -f "$pidfile"

    if [ -n "$stopping" ]; then
        # a Ctrl+C that came before the hub could take it over ended the hub by the signal itself
        [ "$status" -eq 130 ] && status=0
        echo "The standalone hub has stopped."
    fi
    return "$status"
}

