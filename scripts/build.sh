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
# Each compile appends its outcome to the build's own stats log (a cache counter would also count
# other builds); a compile that found the cache folder unusable made ccache-off (cmake/ccache_launch.sh).
statslog="$build/ccache-stats.log"
rm -rf "$statslog" "$build/ccache-off"
cmake --build --preset "$preset" "$@"
if [ -z "$cachedir" ] || [ -e "$build/ccache-off" ]; then
  echo "ccache: not used for this build"
elif [ ! -s "$statslog" ]; then
  echo "ccache: nothing compiled; cache $cachedir"
else
  awk -v dir="$cachedir" '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" {hits++}
    $1 == "cache_miss" {misses++}
    END {t = hits + misses; printf "ccache: %d of %d compiles from the cache (%.1f%%); cache %s\n",
         hits, t, t ? 100 * hits / t : 100, dir}' "$statslog"
fi
