# One ctest entry per GoogleTest suite, each a process of its own.
#
# A process pays the sanitizer start and the system report's timing of the
# processor before its first test, about half a second: one process per test
# spent more time starting than testing. The suites are listed when ctest runs,
# as GoogleTest's PRE_TEST discovery does, so that a new test or suite needs no
# CMake edit.
#
# Included twice: by tests/CMakeLists.txt for zk3_add_suite_tests(), and by the
# file that function writes, which ctest reads before it runs, for
# zk3_list_suites().

set(_zk3_suite_tests_script "${CMAKE_CURRENT_LIST_FILE}")

# zk3_add_suite_tests(<target> [FILTER <gtest filter>] [PROPERTIES <ctest properties>...])
# Entries are named <target without "test_">.<suite>.
function(zk3_add_suite_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "FILTER" "PROPERTIES")
  if(NOT _arg_FILTER)
    set(_arg_FILTER "*")
  endif()
  string(REGEX REPLACE "^test_" "" _prefix "${target}")
  string(MAKE_C_IDENTIFIER "${_arg_FILTER}" _tag)
  set(_base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${_tag}")
  file(GENERATE OUTPUT "${_base}_include.cmake" CONTENT
"include([==[${_zk3_suite_tests_script}]==])
zk3_list_suites(
  [==[$<TARGET_FILE:${target}>]==]
  [==[${_prefix}]==]
  [==[${_arg_FILTER}]==]
  [==[${CMAKE_CURRENT_BINARY_DIR}]==]
  [==[${_arg_PROPERTIES}]==]
  [==[${_base}_tests.cmake]==]
  [==[${_base}_include.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_base}_include.cmake")
endfunction()

# Runs at ctest time: lists the program's suites once per build of it, writes
# their entries into <tests_file> and reads it.
function(zk3_list_suites exe prefix filter workdir properties tests_file include_file)
  if(NOT EXISTS "${exe}")
    add_test("${prefix}.NOT_BUILT" "${prefix}.NOT_BUILT")
    return()
  endif()
  if(EXISTS "${tests_file}" AND "${tests_file}" IS_NEWER_THAN "${exe}"
      AND "${tests_file}" IS_NEWER_THAN "${include_file}"
      AND "${tests_file}" IS_NEWER_THAN "${_zk3_suite_tests_script}")
    include("${tests_file}")
    return()
  endif()

  execute_process(COMMAND "${exe}" --gtest_list_tests "--gtest_filter=${filter}"
    WORKING_DIRECTORY "${workdir}" TIMEOUT 120
    RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  set(_suites "")
  if(_result EQUAL 0)
    string(REPLACE ";" "\\;" _out "${_out}")
    string(REPLACE "\n" ";" _lines "${_out}")
    set(_suite "")
    foreach(_line IN LISTS _lines)
      # "Suite.", "Prefix/Suite/0.  # TypeParam = int", then "  test" lines.
      if(_line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
        set(_suite "${CMAKE_MATCH_1}")
        list(APPEND _suites "${_suite}")
        set("_count_${_suite}" 0)
      elseif(_suite AND _line MATCHES "^  [A-Za-z_]")
        math(EXPR "_count_${_suite}" "${_count_${_suite}} + 1")
      endif()
    endforeach()
  endif()
  if(NOT _result EQUAL 0 OR NOT _suites)
    # Written nowhere, so that the next ctest run lists again; the entry shows
    # the listing once more and fails whatever it prints.
    message(WARNING "${exe} did not list its tests (exit ${_result}):\n${_out}")
    add_test("${prefix}.NOT_LISTED" sh -c "\"$0\" --gtest_list_tests \"$1\"; exit 1"
      "${exe}" "--gtest_filter=${filter}")
    return()
  endif()

  set(_content "")
  foreach(_suite IN LISTS _suites)
    set(_name "${prefix}.${_suite}")
    # A program's filter narrows the listing; its negative part, if any, also
    # narrows each suite's run.
    string(FIND "${filter}" "-" _dash)
    set(_negative "")
    if(_dash GREATER_EQUAL 0)
      string(SUBSTRING "${filter}" ${_dash} -1 _negative)
    endif()
    set(_run "${_suite}.*${_negative}")
    string(APPEND _content
      "add_test([==[${_name}]==] [==[${exe}]==] [==[--gtest_filter=${_run}]==])\n"
      "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
      " COST ${_count_${_suite}}"
      # A filter that matches nothing would pass silently.
      " FAIL_REGULAR_EXPRESSION [==[\\[==========\\] Running 0 tests]==]"
      " ${properties})\n")
  endforeach()
  file(WRITE "${tests_file}" "${_content}")
  include("${tests_file}")
endfunction()
