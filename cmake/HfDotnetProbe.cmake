# hf_find_dotnet(<root or empty>)
# Finds the .NET SDK (dotnet, major version 10) and the hosting pack of its
# runtime (nethost.h, hostfxr.h, coreclr_delegates.h, libnethost.a). Sets in the
# caller's scope HF_DOTNET (the dotnet program), HF_DOTNET_ROOT, HF_DOTNET_VERSION
# and HF_NETHOST_DIR; stops with a message when the SDK or the pack is missing.
function(hf_find_dotnet root)
  if(root)
    find_program(dotnet_exe dotnet PATHS "${root}" NO_DEFAULT_PATH NO_CACHE)
  else()
    find_program(dotnet_exe dotnet HINTS "$ENV{DOTNET_ROOT}" PATHS /usr/share/dotnet /usr/lib/dotnet NO_CACHE)
  endif()
  if(NOT dotnet_exe)
    if(root)
      set(where " in ${root}")
    endif()
    message(FATAL_ERROR "The .NET SDK was not found${where}: netlayer needs the .NET 10 SDK (the dotnet program "
                        "on PATH, or HF_DOTNET_SDK_DIR naming its folder).")
  endif()
  get_filename_component(dotnet_exe "${dotnet_exe}" REALPATH)
  get_filename_component(dotnet_root "${dotnet_exe}" DIRECTORY)
  execute_process(COMMAND "${dotnet_exe}" --version OUTPUT_VARIABLE version RESULT_VARIABLE rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT version MATCHES "^10\\.")
    message(FATAL_ERROR "The .NET SDK at ${dotnet_root} is not usable (dotnet --version gave '${version}'): "
                        "netlayer needs the .NET 10 SDK.")
  endif()
  file(GLOB headers "${dotnet_root}/packs/Microsoft.NETCore.App.Host.linux-x64/*/runtimes/linux-x64/native/nethost.h")
  set(best "")
  set(best_version "0")
  foreach(header IN LISTS headers)
    get_filename_component(dir "${header}" DIRECTORY)
    string(REGEX MATCH "Host\\.linux-x64/([^/]+)/" _ "${dir}")
    set(pack_version "${CMAKE_MATCH_1}")
    if(EXISTS "${dir}/hostfxr.h" AND EXISTS "${dir}/coreclr_delegates.h" AND EXISTS "${dir}/libnethost.a"
       AND pack_version VERSION_GREATER best_version)
      set(best "${dir}")
      set(best_version "${pack_version}")
    endif()
  endforeach()
  if(NOT best)
    message(FATAL_ERROR "The .NET hosting pack was not found under ${dotnet_root}/packs/"
                        "Microsoft.NETCore.App.Host.linux-x64 (nethost.h, hostfxr.h, coreclr_delegates.h, "
                        "libnethost.a): install the SDK's hosting pack.")
  endif()
  set(HF_DOTNET "${dotnet_exe}" PARENT_SCOPE)
  set(HF_DOTNET_ROOT "${dotnet_root}" PARENT_SCOPE)
  set(HF_DOTNET_VERSION "${version}" PARENT_SCOPE)
  set(HF_NETHOST_DIR "${best}" PARENT_SCOPE)
endfunction()

# Run as a script (cmake -DHF_DOTNET_SDK_DIR=... -P HfDotnetProbe.cmake) it only probes.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  hf_find_dotnet("${HF_DOTNET_SDK_DIR}")
  message(STATUS "dotnet ${HF_DOTNET_VERSION} at ${HF_DOTNET_ROOT}, hosting pack ${HF_NETHOST_DIR}")
endif()
