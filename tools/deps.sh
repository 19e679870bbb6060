# Installs the Debian packages the build, the tests and the editor need.
# Sourced by run.sh and test.sh; quick when everything is there.
ZK3_PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libzip-dev libgtest-dev libgmock-dev \
libbenchmark-dev xvfb xauth libgl-dev libegl-dev libgl1-mesa-dri fonts-dejavu-core libfreetype-dev \
xdotool imagemagick libx11-dev libxext-dev libpng-dev ccache clang libclang-rt-14-dev lld"

zk3_install_dependencies() {
    local missing=()
    local p
    for p in $ZK3_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
