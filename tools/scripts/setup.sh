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
# What tools/playthrough.sh drives the program with: clicks, screenshots, pictures.
HESHUAN_PLAYTHROUGH_PACKAGES=(xdotool x11-apps x11-utils imagemagick)

# heshuan_install_packages [more packages...]: the build's packages and those named.
heshuan_install_packages() {
  local missing=()
  local p
  for p in "${HESHUAN_PACKAGES[@]}" "$@"; do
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

# heshuan_run_fuzz_targets DIR SECONDS: writes the seeds, then runs every fuzz target of DIR for
# SECONDS on them, on the inputs kept in fuzz/corpus/<target>/ and on what it found before. A
# crash, a leak or an input that takes over 10 seconds fails; its input is kept in DIR/found/.
heshuan_run_fuzz_targets() {
  local dir=$1 seconds=$2 target name log
  rm -rf "$dir/seeds"
  "$dir/heshuan-fuzz-seeds" "$dir/seeds"
  for target in "$dir"/fuzz_*; do
    name=${target##*/fuzz_}
    log="$dir/found/$name.log"
    mkdir -p "$dir/found/$name" "$dir/seeds/$name" "fuzz/corpus/$name"
    if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$dir/found/$name-" "$dir/found/$name" "$dir/seeds/$name" "fuzz/corpus/$name" \
        >"$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz target $name failed: its input is in $dir/found/ (log: $log)"
      return 1
    fi
    echo "$name: $(grep -o 'DONE.*' "$log" | awk '{print $2, $3, $6, $7, $10, $11}')"
  done
}
