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
    lilv-utils xvfb xauth
)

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

qv_jobs()
{
    nproc 2>/dev/null || echo 2
}

# ccache keys on paths relative to the checkout, so clones in other folders share hits.
qv_export_ccache()
{
    export CCACHE_BASEDIR="$QV_ROOT"
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
}
