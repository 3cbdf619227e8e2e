#!/usr/bin/env bash
# Sets up the machine, builds the system and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset release >/dev/null
cmake --build --preset release
bin=build/release/bin
if [ -x "$bin/scanfuse" ]; then
  out=build/release/sample-output
  rm -rf "$out" && mkdir -p "$out"
  "$bin/scanfuse" -i samples/scan.las -o "$out/scan.pcg"
  ls -l "$out"
else
  echo "Built modules:"
  find "$bin" -maxdepth 2 -type f \( -name '*.dll' -o -name '*.dbx' -o -name '*.so' -o -perm -u+x \) -printf '  %P\n' | sort
fi
