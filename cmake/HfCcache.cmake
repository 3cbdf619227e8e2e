# One compiler cache per machine, shared by every checkout and every preset.
#
# The cache lives outside the checkout (CCACHE_DIR if set, else the user's cache home), so a fresh
# clone of a commit that was built elsewhere on the machine compiles from the cache. Paths under the
# checkout are rewritten relative to it (base_dir) and the working directory is left out of the hash
# (hash_dir off), so two clones of one commit share their entries; the compiler and its flags stay in
# the hash, so the sanitizer, release and fuzz builds keep their own entries. A cache folder that is
# missing and cannot be made, or is not writable, turns the cache off for this build, said once; one
# that stops being usable after the configure step turns it off for the compiles after that
# (cmake/ccache_launch.sh, which marks it in the build folder for scripts/build.sh).

set(HF_CCACHE_MAX_SIZE "15G" CACHE STRING "Size limit of the shared compiler cache")

unset(HF_CCACHE_DIR CACHE)
find_program(CCACHE_PROGRAM ccache)
if(NOT CCACHE_PROGRAM)
  message(STATUS "ccache: not found; building without the compiler cache")
  return()
endif()

if(DEFINED ENV{CCACHE_DIR} AND NOT "$ENV{CCACHE_DIR}" STREQUAL "")
  set(hf_ccache_dir "$ENV{CCACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(hf_ccache_dir "$ENV{XDG_CACHE_HOME}/hostfamily/ccache")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  set(hf_ccache_dir "$ENV{HOME}/.cache/hostfamily/ccache")
else()
  message(STATUS "ccache: no CCACHE_DIR and no home folder; building without the compiler cache")
  return()
endif()

# Writable means ccache itself can write there: ask it to set the size limit, which writes the
# cache's own configuration file and nothing else.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "CCACHE_DIR=${hf_ccache_dir}" ${CCACHE_PROGRAM} --max-size=${HF_CCACHE_MAX_SIZE}
  RESULT_VARIABLE hf_ccache_rc OUTPUT_QUIET ERROR_VARIABLE hf_ccache_err)
if(NOT hf_ccache_rc EQUAL 0)
  string(STRIP "${hf_ccache_err}" hf_ccache_err)
  message(STATUS "ccache: cache folder ${hf_ccache_dir} cannot be used (${hf_ccache_err}); building without the compiler cache")
  return()
endif()

set(HF_CCACHE_DIR "${hf_ccache_dir}" CACHE INTERNAL "The compiler cache this build uses")
# Each compile goes through cmake/ccache_launch.sh, which also appends its outcome to the build's own
# stats log, so a build's hit rate is its own even while other builds share the cache.
set(hf_launcher ${CMAKE_SOURCE_DIR}/cmake/ccache_launch.sh ${CCACHE_PROGRAM} ${hf_ccache_dir} ${CMAKE_SOURCE_DIR}
    ${CMAKE_BINARY_DIR})
set(CMAKE_C_COMPILER_LAUNCHER ${hf_launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${hf_launcher})
message(STATUS "ccache: ${hf_ccache_dir} (limit ${HF_CCACHE_MAX_SIZE}, paths relative to ${CMAKE_SOURCE_DIR})")
