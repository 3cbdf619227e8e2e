# Generates the thunks of a table whose struct matches its C++ declaration and
# of one whose struct does not, and compiles both: the first must compile, the
# second must fail on its layout assertion.
file(MAKE_DIRECTORY ${WORK})
foreach(table ok bad)
  execute_process(COMMAND ${ABIGEN} ${TESTDATA}/layout_${table}.abi ${WORK}/${table}_abi.h ${WORK}/${table}_abi.cpp
                          ${WORK}/${table}.g.cs RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "abigen failed on layout_${table}.abi")
  endif()
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${SOURCE_DIR} -I${SOURCE_DIR}/platform -I${TESTDATA} ${WORK}/${table}_abi.cpp
                  RESULT_VARIABLE compiled_${table} OUTPUT_VARIABLE out ERROR_VARIABLE err_${table})
endforeach()
if(NOT compiled_ok EQUAL 0)
  message(FATAL_ERROR "the matching struct did not compile:\n${err_ok}")
endif()
if(compiled_bad EQUAL 0)
  message(FATAL_ERROR "the mismatching struct compiled")
endif()
if(NOT err_bad MATCHES "Padded(::value)?: the C\\+\\+ struct and the table differ")
  message(FATAL_ERROR "the mismatching struct failed for another reason:\n${err_bad}")
endif()
message("layout check: matching struct compiles, mismatching struct refused")
