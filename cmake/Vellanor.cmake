# Shared build rules: warnings, sanitizers and the helpers every folder uses.

set(VELLANOR_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# -Wrestrict: GCC 12 reports false positives inside libstdc++ string code at -O2.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VELLANOR_WARNINGS -Wno-restrict)
endif()
if(VELLANOR_WERROR)
  list(APPEND VELLANOR_WARNINGS -Werror)
endif()

# MinGW's GCC lets a caller keep values in the registers that its own file's copy of a
# template function leaves alone (-fipa-ra), though the Windows linker may keep another
# file's copy, which uses more of them: the caller then goes on with a clobbered register.
if(MINGW AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-ipa-ra)
endif()

if(VELLANOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# What the module and the host SDK stand-in call for Windows: Windows' own
# libraries in the Windows build, the stand-in (host/win) on this machine.
if(WIN32)
  set(VELLANOR_WINDOWS ole32 oleaut32 uuid urlmon comctl32)
else()
  set(VELLANOR_WINDOWS host_win)
endif()

# vellanor_library(<target> [STATIC|SHARED|MODULE] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Headers are included by their path from the repository root ("base/URI.h").
function(vellanor_library target)
  cmake_parse_arguments(ARG "STATIC;SHARED;MODULE" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(kind STATIC)
  if(ARG_SHARED)
    set(kind SHARED)
  elseif(ARG_MODULE)
    set(kind MODULE)
  endif()
  add_library(${target} ${kind} ${ARG_SOURCES})
  # The static libraries make up the module: it exports only its entry points, and its
  # own calls bind within it. The platform stand-in's shared libraries export their calls.
  if(kind STREQUAL "STATIC")
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${VELLANOR_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vellanor_executable(<target> SOURCES ... [DEPS ...])
function(vellanor_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${VELLANOR_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
endfunction()

# Every test has a time limit, so a test that hangs fails and the run goes on: a
# GoogleTest case its own, a whole program (a tool run, a sweep of documents) a longer
# one. The longest sweeps (every allocation of an export failing in turn) take some 20 s in
# the normal build; the sanitizers make everything some times slower. A folder may set a
# test's TIMEOUT after adding it.
if(VELLANOR_SANITIZE)
  set(_vellanor_slower 3)
else()
  set(_vellanor_slower 1)
endif()
math(EXPR _vellanor_case_seconds "300 * ${_vellanor_slower}")
math(EXPR _vellanor_program_seconds "1800 * ${_vellanor_slower}")
set(VELLANOR_TEST_TIMEOUT ${_vellanor_case_seconds} CACHE STRING "Seconds a GoogleTest case may take")
set(VELLANOR_PROGRAM_TEST_TIMEOUT ${_vellanor_program_seconds} CACHE STRING "Seconds any other test may take")
function(add_test)
  _add_test(${ARGV})
  if(ARGV0 STREQUAL "NAME")
    set_tests_properties(${ARGV1} PROPERTIES TIMEOUT ${VELLANOR_PROGRAM_TEST_TIMEOUT})
  else()
    set_tests_properties(${ARGV0} PROPERTIES TIMEOUT ${VELLANOR_PROGRAM_TEST_TIMEOUT})
  endif()
endfunction()

# vellanor_tests(<target> [LINUX_ONLY] SOURCES ... [LINUX_SOURCES ...] [DEPS ...])
# One GoogleTest program per folder; every test case becomes a CTest test.
# LINUX_SOURCES test the stand-in of Windows or need this machine's own
# calls; the Windows build leaves them out, and a LINUX_ONLY program whole.
function(vellanor_tests target)
  cmake_parse_arguments(ARG "LINUX_ONLY" "" "SOURCES;LINUX_SOURCES;DEPS" ${ARGN})
  if(NOT VELLANOR_TESTS OR (WIN32 AND ARG_LINUX_ONLY))
    return()
  endif()
  if(NOT WIN32)
    list(APPEND ARG_SOURCES ${ARG_LINUX_SOURCES})
  endif()
  vellanor_executable(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    VELLANOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELLANOR_BINARY_DIR="${PROJECT_BINARY_DIR}"
    VELLANOR_SCHEMA_DIR="${VELLANOR_SCHEMA_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${VELLANOR_TEST_TIMEOUT})
endfunction()

# vellanor_tests_run_host(<target>)
# Tests that run the stand-in host program on the plug-in module: both are
# built first and named by VELLANOR_PLUGIN_MODULE and VELLANOR_HOST_PROGRAM.
function(vellanor_tests_run_host target)
  if(NOT TARGET ${target})
    return()
  endif()
  add_dependencies(${target} vellanor_plugin)
  target_compile_definitions(${target} PRIVATE
    VELLANOR_PLUGIN_MODULE="$<TARGET_FILE:vellanor_plugin>"
    VELLANOR_HOST_PROGRAM="${PROJECT_BINARY_DIR}/host/shell/standin-host${CMAKE_EXECUTABLE_SUFFIX}")
  # The host program's folder comes after the plug-in's and the importer's.
  cmake_language(EVAL CODE "
    function(_vellanor_${target}_needs_host)
      if(TARGET host_shell)
        add_dependencies(${target} host_shell)
      endif()
    endfunction()")
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _vellanor_${target}_needs_host)
endfunction()

# vellanor_beside_host_sdk(<target>)
# On Windows a program that links the host SDK DLL finds it in its own
# folder, as the host application's programs find theirs.
function(vellanor_beside_host_sdk target)
  if(WIN32 AND TARGET ${target})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:host_sdk> $<TARGET_FILE_DIR:${target}>)
  endif()
endfunction()

# vellanor_benchmark(<target> SOURCES ... [DEPS ...])
function(vellanor_benchmark target)
  if(NOT VELLANOR_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  vellanor_executable(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} benchmark::benchmark)
endfunction()

# vellanor_schema_valid_test(<name> <schema.xsd>)
# The folder's test documents (tests/data/*.dae) stay valid against the published schema;
# left out when xmllint or the schema is missing.
function(vellanor_schema_valid_test name xsd)
  find_program(XMLLINT_EXECUTABLE xmllint)
  if(VELLANOR_TESTS AND XMLLINT_EXECUTABLE AND EXISTS ${xsd})
    file(GLOB documents CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/*.dae)
    add_test(NAME ${name} COMMAND ${XMLLINT_EXECUTABLE} --noout --nonet --schema ${xsd} ${documents})
  endif()
endfunction()

# The simple upper-case mapping of UTF-16 units, as NTFS compares names: one
# committed data file (tools/casemap/upper-ranges.txt), turned into a table
# that both the module and the stand-in include ("casemap/UpperRanges.inc").
function(vellanor_generate_upper_ranges)
  set(source ${PROJECT_SOURCE_DIR}/tools/casemap/upper-ranges.txt)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(STRINGS ${source} lines)
  set(body "// Generated from tools/casemap/upper-ranges.txt: {first, last, delta, stride}.\n")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^([0-9A-F]+) ([0-9A-F]+) (-?)([0-9A-F]+) ([0-9A-F]+)$")
      message(FATAL_ERROR "upper-ranges.txt: bad line \"${line}\"")
    endif()
    string(APPEND body "{0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}0x${CMAKE_MATCH_4}, 0x${CMAKE_MATCH_5}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/casemap/UpperRanges.inc CONTENT "${body}")
endfunction()
vellanor_generate_upper_ranges()
