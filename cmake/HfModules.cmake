# Helpers for the module files of this system and their tests.

# hf_add_module(<target> FILE <file name> [SOURCES ...])
# A shared object that carries the exact file name the host loads it by
# ("kernelshim.dll"), as both its file name and its SONAME.
function(hf_add_module target)
  cmake_parse_arguments(M "" "FILE;DIR" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${M_SOURCES})
  hf_name_module(${target} "${M_FILE}")
  if(M_DIR)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${M_DIR})
  endif()
endfunction()

# hf_standin_sources(<prefix> FOLDERS <folder>...)
# The sources of a stand-in whose folders build one library: the .cpp files
# of each folder (relative to the calling CMakeLists.txt) in <prefix>_sources,
# those ending in _test.cpp in <prefix>_tests.
function(hf_standin_sources prefix)
  cmake_parse_arguments(S "" "" "FOLDERS" ${ARGN})
  set(sources)
  set(tests)
  foreach(folder IN LISTS S_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS found)
      if(file MATCHES "_test\\.cpp$")
        list(APPEND tests ${file})
      else()
        list(APPEND sources ${file})
      endif()
    endforeach()
  endforeach()
  set(${prefix}_sources ${sources} PARENT_SCOPE)
  set(${prefix}_tests ${tests} PARENT_SCOPE)
endfunction()

function(hf_name_module target file)
  get_filename_component(stem "${file}" NAME_WLE)
  get_filename_component(ext "${file}" LAST_EXT)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${stem}" SUFFIX "${ext}" NO_SONAME OFF)
  target_link_options(${target} PRIVATE "-Wl,-soname,${file}")
endfunction()

# hf_add_resource_library(<target> FILE <file name> TABLE <text table> [DIR <output folder>]
#                         [RESOURCES <resource script>])
# A resource library: an ELF shared object whose string table section is read
# by LoadStringW. The table is a UTF-8 text file of "id<TAB>text" lines. A
# resource script adds dialog templates, icons and binary resources, read by
# FindResourceW (format in tools/rcgen.cpp).
function(hf_add_resource_library target)
  cmake_parse_arguments(R "" "FILE;TABLE;DIR;RESOURCES" "" ${ARGN})
  get_filename_component(table "${R_TABLE}" ABSOLUTE)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_strings.cpp)
  if(R_RESOURCES)
    get_filename_component(script "${R_RESOURCES}" ABSOLUTE)
    add_custom_command(OUTPUT ${generated}
      COMMAND hf_rcgen ${table} ${generated} ${script}
      DEPENDS hf_rcgen ${table} ${script}
      DEPFILE ${generated}.d
      COMMENT "Resources ${R_FILE}")
  else()
    add_custom_command(OUTPUT ${generated}
      COMMAND hf_rcgen ${table} ${generated}
      DEPENDS hf_rcgen ${table}
      COMMENT "String table ${R_FILE}")
  endif()
  add_library(${target} MODULE ${generated})
  hf_name_module(${target} "${R_FILE}")
  if(R_DIR)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${R_DIR})
  endif()
  # A resource library carries data only: no sanitizer runtime is needed.
  target_compile_options(${target} PRIVATE -fno-sanitize=all)
  target_link_options(${target} PRIVATE -fno-sanitize=all -nostdlib)
endfunction()

# hf_add_test(<target> SOURCES ... LIBS ... [SERIAL] [LOCK <name> [SHARED]])
# Each program's cases carry its name as their label (ctest -L <target>).
# SERIAL runs the program's cases one at a time, each still in its own process,
# through a lock file (for cases that share a file beside a module). LOCK names
# a lock file that several programs share instead: programs that write the
# shared file hold it exclusively, programs that only read it SHARED, so that
# readers run beside each other but never beside a writer.
function(hf_add_test target)
  if(NOT HF_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SERIAL;SHARED" "LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  # Linked at a fixed address: every test case is a process of its own, and a position-independent
  # program would first relocate its whole data segment (tens of MB under the sanitizers) each time.
  target_link_options(${target} PRIVATE -no-pie)
  # Test discovery and every test run go through the target's emulator.
  if(T_LOCK)
    if(T_SHARED)
      set(mode "--shared")
    else()
      set(mode "--exclusive")
    endif()
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR "flock;${mode};${CMAKE_BINARY_DIR}/${T_LOCK}.lock")
  elseif(T_SERIAL)
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR "flock;${CMAKE_CURRENT_BINARY_DIR}/${target}.lock")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${target} ENVIRONMENT "HF_SOURCE_DIR=${CMAKE_SOURCE_DIR}\\;HF_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# hf_share_precompiled_header(<helper> <header> PIE|PIC TARGETS ...)
# Compiles <header> once, in the object library <helper>, and has every listed target that exists use
# it. The helper has the build's common flags and none of the targets' own definitions, so the
# precompiled header holds no target's absolute paths and a fresh clone of a commit takes it from the
# compiler cache; the targets' own definitions are not used by the header's contents.
function(hf_share_precompiled_header helper header pic)
  cmake_parse_arguments(P "" "" "TARGETS;LIBS" ${ARGN})
  set(users "")
  foreach(t ${P_TARGETS})
    if(TARGET ${t})
      list(APPEND users ${t})
    endif()
  endforeach()
  if(NOT users)
    return()
  endif()
  add_library(${helper} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_link_libraries(${helper} PRIVATE ${P_LIBS})
  if(pic STREQUAL "PIE")
    # Programs are compiled with -fPIE, which defines other macros than -fPIC does.
    set_target_properties(${helper} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${helper} PRIVATE -fPIE)
  endif()
  target_precompile_headers(${helper} PRIVATE ${header})
  foreach(t ${users})
    target_precompile_headers(${t} REUSE_FROM ${helper})
  endforeach()
endfunction()
