# The configure step's search for the .NET SDK: an empty folder stops it with
# a message, and so does an SDK without its hosting pack. Run with -DPROBE=<HfDotnetProbe.cmake> -DWORK=<folder>.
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

expect_refusal(${WORK}/empty "The .NET SDK was not found in .*: netlayer needs the .NET 10 SDK")
expect_refusal(${WORK}/nopack "The .NET hosting pack was not found under")
message("probe: missing SDK and missing hosting pack both stop the configure step")
