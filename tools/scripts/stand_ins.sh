#!/usr/bin/env bash
# Prints how many stand-ins src/pending/ still holds, and fails when a real routine of the game
# library defines the same name as one of them. The linker names such a pair only when it pulls
# both files in, so a stand-in nothing else needs from its file could otherwise outlive its real
# routine unseen. Usage: stand_ins.sh BUILD_DIR (after the build).
set -euo pipefail
cd "$(dirname "$0")/../.."
objects=${1:?build directory}/CMakeFiles/heshuan_game.dir

echo "stand-ins left: $(grep -rh '^STAND_IN ' src/pending | wc -l)"

# The objects of the sources in the tree (a deleted source leaves its object behind), and of
# those only the strong code and data symbols: inline functions and templates are everywhere.
symbols() {
  local source
  for source in "$@"; do echo "$objects/$source.o"; done | xargs nm --defined-only -g |
    awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u
}
mapfile -t pending < <(find src/pending -name '*.cpp')
mapfile -t real < <(find src -name '*.cpp' -not -path 'src/pending/*' -not -path 'src/host/*' -not -path src/main.cpp)
both=$(comm -12 <(symbols "${pending[@]}") <(symbols "${real[@]}"))
if [ -n "$both" ]; then
  echo "these stand-ins have a real routine now; delete them from src/pending/:"
  echo "$both" | c++filt | sed 's/^/  /'
  exit 1
fi
