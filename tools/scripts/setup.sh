# Shared by ./check and ./play: installs what the build needs, then configures and builds.
# Sourced, not run.

HESHUAN_PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev
  libfreetype-dev libfontconfig-dev fontconfig xfonts-wqy fonts-unifont
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libpng-dev xvfb xauth
)

heshuan_install_packages() {
  local missing=()
  local p
  for p in "${HESHUAN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# heshuan_build DIR [cmake options...]
heshuan_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "${HESHUAN_JOBS:-$(nproc)}"
}
