# The .NET side of the build: the SDK and its hosting pack, the runtime
# configuration the host process starts .NET with, and the C# build driven
# through dotnet, offline, in a one-job pool.
include_guard(GLOBAL)
include(HfDotnetProbe)

# HF_DOTNET_SDK_DIR: -D at the first configure, or the environment variable of that name.
set(HF_DOTNET_SDK_DIR "$ENV{HF_DOTNET_SDK_DIR}" CACHE PATH
    "Folder of the .NET SDK (empty: dotnet on PATH, else /usr/share/dotnet)")
hf_find_dotnet("${HF_DOTNET_SDK_DIR}")
message(STATUS "dotnet ${HF_DOTNET_VERSION} at ${HF_DOTNET_ROOT}")
# Seen by every directory, whichever included this file first.
foreach(var HF_DOTNET HF_DOTNET_ROOT HF_DOTNET_VERSION HF_NETHOST_DIR)
  set(${var} "${${var}}" CACHE INTERNAL "")
endforeach()

add_library(hf_nethost STATIC IMPORTED GLOBAL)
set_target_properties(hf_nethost PROPERTIES
  IMPORTED_LOCATION "${HF_NETHOST_DIR}/libnethost.a"
  INTERFACE_INCLUDE_DIRECTORIES "${HF_NETHOST_DIR}")

# The runtime configuration of the host process: the shared framework of the
# SDK's major version, any newer minor release accepted.
file(WRITE ${CMAKE_BINARY_DIR}/bin/hostclr.runtimeconfig.json [=[{
  "runtimeOptions": {
    "tfm": "net10.0",
    "rollForward": "LatestMinor",
    "framework": { "name": "Microsoft.NETCore.App", "version": "10.0.0" }
  }
}
]=])

# dotnet runs one at a time: it is itself parallel, and two runs on one
# solution would race on its intermediate files.
set_property(GLOBAL APPEND PROPERTY JOB_POOLS dotnet=1)

# The environment of every dotnet run: no build server or MSBuild node
# survives it, no first-run work, no telemetry.
set(HF_DOTNET_ENV ${CMAKE_COMMAND} -E env
  DOTNET_CLI_DO_NOT_USE_MSBUILD_SERVER=1 DOTNET_CLI_USE_MSBUILD_SERVER=0 MSBUILDDISABLENODEREUSE=1
  UseSharedCompilation=false DOTNET_NOLOGO=1 DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
  DOTNET_CLI_WORKLOAD_UPDATE_NOTIFY_DISABLE=1 DOTNET_ROOT=${HF_DOTNET_ROOT})
set(HF_DOTNET_ENV "${HF_DOTNET_ENV}" CACHE INTERNAL "")
set(HF_DOTNET_PROPS -nodeReuse:false -p:UseSharedCompilation=false -p:HfBuildDir=${CMAKE_BINARY_DIR}/
  -p:Configuration=Debug)
set(HF_DOTNET_PROPS "${HF_DOTNET_PROPS}" CACHE INTERNAL "")

# hf_add_dotnet_solution(<target> SOLUTION <file> [DEPENDS <files or targets>...])
# Restores (offline, from the solution folder's nuget.config) and builds the
# solution. Managed output goes to bin/managed/<project>/, intermediate files to
# managed/ in the build tree; the source tree stays clean.
function(hf_add_dotnet_solution target)
  cmake_parse_arguments(D "" "SOLUTION" "DEPENDS" ${ARGN})
  get_filename_component(solution "${D_SOLUTION}" ABSOLUTE)
  get_filename_component(folder "${solution}" DIRECTORY)
  file(GLOB_RECURSE projects CONFIGURE_DEPENDS ${folder}/*.csproj)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cs)
  set(inputs ${solution} ${folder}/nuget.config ${folder}/Directory.Build.props)
  set(restored ${CMAKE_BINARY_DIR}/managed/${target}.restored)
  set(built ${CMAKE_BINARY_DIR}/managed/${target}.built)
  add_custom_command(OUTPUT ${restored}
    COMMAND ${HF_DOTNET_ENV} ${HF_DOTNET} restore ${solution} --disable-build-servers ${HF_DOTNET_PROPS} -v:q
    COMMAND ${CMAKE_COMMAND} -E touch ${restored}
    DEPENDS ${inputs} ${projects}
    JOB_POOL dotnet
    COMMENT "Restoring ${D_SOLUTION} (offline)")
  add_custom_command(OUTPUT ${built}
    COMMAND ${HF_DOTNET_ENV} ${HF_DOTNET} build ${solution} --no-restore --disable-build-servers ${HF_DOTNET_PROPS}
            -v:q -clp:NoSummary
    COMMAND ${CMAKE_COMMAND} -E touch ${built}
    DEPENDS ${restored} ${sources} ${D_DEPENDS}
    JOB_POOL dotnet
    COMMENT "Building ${D_SOLUTION}")
  add_custom_target(${target} ALL DEPENDS ${built})
endfunction()

# hf_add_dotnet_test(<name> PROJECT <csproj> [PRELOAD_SANITIZERS])
# The xunit tests of a project, run as one CTest entry. PRELOAD_SANITIZERS: the
# project loads sanitized native modules, so the sanitizer runtimes are
# preloaded into dotnet (they must come first in the process).
function(hf_add_dotnet_test name)
  if(NOT HF_TESTS)
    return()
  endif()
  cmake_parse_arguments(D "PRELOAD_SANITIZERS" "PROJECT" "" ${ARGN})
  get_filename_component(project "${D_PROJECT}" ABSOLUTE)
  set(preload "")
  if(D_PRELOAD_SANITIZERS AND HF_SANITIZE)
    set(libs "")
    foreach(lib libasan.so libubsan.so)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${lib} OUTPUT_VARIABLE path
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(APPEND libs ${path})
    endforeach()
    list(JOIN libs ":" libs)
    set(preload LD_PRELOAD=${libs})
  endif()
  add_test(NAME ${name}
    COMMAND ${HF_DOTNET_ENV} ${preload} ${HF_DOTNET} test ${project} --no-build --no-restore --disable-build-servers
            ${HF_DOTNET_PROPS} -v:q)
endfunction()
