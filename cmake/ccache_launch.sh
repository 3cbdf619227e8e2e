#!/bin/sh
# Runs one compile through the shared compiler cache, or straight when the cache folder cannot be used
# now (it could when the build was configured): the first such compile says so, once for the build.
# Each cached compile's outcome goes to the build folder's stats log, which scripts/build.sh reads.
#
#   ccache_launch.sh CCACHE CACHE_DIR BASE_DIR BUILD_DIR COMPILER ARGS...
ccache=$1 cache=$2 base=$3 build=$4
shift 4
if [ -d "$cache" ] && [ -w "$cache" ]; then
  CCACHE_DIR=$cache CCACHE_BASEDIR=$base CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros \
    CCACHE_STATSLOG=$build/ccache-stats.log \
    exec "$ccache" "$@"
fi
if mkdir "$build/ccache-off" 2>/dev/null; then
  echo "ccache: cache folder $cache cannot be used; building without the compiler cache" >&2
fi
exec "$@"
