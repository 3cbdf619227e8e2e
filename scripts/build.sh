#!/usr/bin/env bash
# Configures and builds one preset, then prints in one line how many of this build's compiles came
# from the shared compiler cache (see cmake/HfCcache.cmake).
#
#   scripts/build.sh PRESET [cmake --build arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="$1"; shift

cmake --preset "$preset" >/dev/null
cachedir=$(sed -n 's/^HF_CCACHE_DIR:INTERNAL=//p' "build/$preset/CMakeCache.txt")

# ccache's counters are the cache's, shared by every build on the machine: this build's share is the
# difference between a reading before and one after.
counts() {
  [ -n "$cachedir" ] || return 0
  CCACHE_DIR="$cachedir" ccache --print-stats 2>/dev/null |
    awk '$1 ~ /^(direct_cache_hit|preprocessed_cache_hit|cache_miss)$/ {c[$1]=$2}
         END {print c["direct_cache_hit"]+c["preprocessed_cache_hit"], c["cache_miss"]+0}'
}
before=$(counts)
cmake --build --preset "$preset" "$@"
if [ -n "$cachedir" ]; then
  after=$(counts)
  read -r h0 m0 <<<"$before"; read -r h1 m1 <<<"$after"
  hits=$((h1 - h0)); misses=$((m1 - m0)); total=$((hits + misses))
  rate=$(awk -v h="$hits" -v t="$total" 'BEGIN {printf "%.1f", t ? 100 * h / t : 100}')
  size=$(CCACHE_DIR="$cachedir" ccache --show-stats 2>/dev/null | sed -n 's/^ *Cache size (GB): *//p' | head -n 1)
  echo "ccache: $hits of $total compiles from the cache ($rate%); cache $cachedir, ${size:-?} GB"
else
  echo "ccache: not used for this build"
fi
