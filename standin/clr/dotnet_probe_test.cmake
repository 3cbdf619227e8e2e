# The configure step's search for the .NET SDK: an empty folder stops it with
# a message naming the variable that points at the SDK, and so does an SDK
# without its hosting pack; the bootstrap stops before installing anything
# when it finds no .NET 10 SDK. Run with -DPROBE=<HfDotnetProbe.cmake>
# -DBOOTSTRAP=<bootstrap.sh> -DWORK=<folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/empty ${WORK}/nopack)
file(WRITE ${WORK}/nopack/dotnet "#!/bin/sh\necho 10.0.100\n")
file(CHMOD ${WORK}/nopack/dotnet PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(expect_refusal root pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -DHF_DOTNET_SDK_DIR=${root} -P ${PROBE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "the probe accepted ${root}")
  endif()
  string(REPLACE "\n" " " err "${err}")
  string(REGEX REPLACE " +" " " err "${err}")
  if(NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "the probe refused ${root} without saying why: ${err}")
  endif()
endfunction()

expect_refusal(${WORK}/empty "The .NET SDK was not found in .*: netlayer needs the .NET 10 SDK .*HF_DOTNET_SDK_DIR")
expect_refusal(${WORK}/nopack "The .NET hosting pack was not found under")

# The bootstrap, given a folder without an SDK and one whose dotnet is not 10.
file(MAKE_DIRECTORY ${WORK}/old)
file(WRITE ${WORK}/old/dotnet "#!/bin/sh\necho 8.0.100\n")
file(CHMOD ${WORK}/old/dotnet PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
foreach(root ${WORK}/empty ${WORK}/old)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HF_DOTNET_SDK_DIR=${root} ${BOOTSTRAP}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "the bootstrap went on without a .NET 10 SDK in ${root}")
  endif()
  if(NOT err MATCHES "the .NET 10 SDK was not found" OR NOT err MATCHES "HF_DOTNET_SDK_DIR" OR out MATCHES "installing")
    message(FATAL_ERROR "the bootstrap stopped for ${root} without saying how to go on: ${out}${err}")
  endif()
endforeach()
message("probe: missing SDK and missing hosting pack both stop the configure step, a missing SDK the bootstrap")
