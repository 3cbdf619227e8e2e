#!/usr/bin/env bash
# Configures and builds one preset, then prints in one line how many of this build's compiles came
# from the shared compiler cache (see cmake/HfCcache.cmake).
#
#   scripts/build.sh PRESET [cmake --build arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="$1"; shift

cmake --preset "$preset" >/dev/null
build="build/$preset"
cachedir=$(sed -n 's/^HF_CCACHE_DIR:INTERNAL=//p' "$build/CMakeCache.txt")

# The cache's own counters are shared by every build on the machine; this build's compiles are those
# its launcher logged (cmake/ccache_launch.sh). A compile that found the cache unusable made ccache-off.
rm -rf "$build/ccache-stats.log" "$build/ccache-off"
cmake --build --preset "$preset" "$@"
if [ -n "$cachedir" ] && [ ! -e "$build/ccache-off" ]; then
  read -r hits total < <(awk '$1 ~ /^(direct|preprocessed)_cache_hit$/ {h++} $1 == "cache_miss" {m++}
                              END {print h + 0, h + m}' "$build/ccache-stats.log" 2>/dev/null || echo 0 0)
  rate=$(awk -v h="$hits" -v t="$total" 'BEGIN {printf "%.1f", t ? 100 * h / t : 100}')
  size=$(CCACHE_DIR="$cachedir" ccache --show-stats 2>/dev/null | sed -n 's/^ *Cache size (GB): *//p' | head -n 1)
  echo "ccache: $hits of $total compiles from the cache ($rate%); cache $cachedir, ${size:-?} GB"
else
  echo "ccache: not used for this build"
fi
