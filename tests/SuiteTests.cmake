# Run by ctest when it starts (a TEST_INCLUDE_FILES script written by
# qv_add_suite_tests): lists the test program's tests and adds one ctest
# test per GoogleTest suite, `<program>:<suite>`, run as
# `<program> --gtest_filter=<suite>.*` (two programs may hold suites of the
# same name).
#
# One process per suite rather than per test: most of a window test's time
# is the process start (toolkit, embedded engine, sanitizer runtime), paid
# once per suite this way.
#
# Set by the caller: QV_SUITE_PROGRAM, QV_SUITE_EXCLUDE (a regular expression
# of suites to leave out, may be empty), QV_SUITE_ENVIRONMENT,
# QV_SUITE_TIMEOUT, QV_SUITE_LABELS, QV_SUITE_CMAKE (the cmake program).

execute_process(COMMAND "${QV_SUITE_PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listed)

get_filename_component(program_name "${QV_SUITE_PROGRAM}" NAME)
if(NOT listed EQUAL 0)
  # A test that fails with the reason, rather than a program's tests missing
  # without a word.
  add_test("${program_name}.listing" "${QV_SUITE_CMAKE}" -E echo
    "cannot list the tests of ${QV_SUITE_PROGRAM} (${listed}): ${listing_errors}")
  set_tests_properties("${program_name}.listing" PROPERTIES WILL_FAIL TRUE
    LABELS "${QV_SUITE_LABELS}")
  return()
endif()

# Suite lines start in column one and end with '.', maybe followed by
# "  # TypeParam = ..."; test lines are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(current "${CMAKE_MATCH_1}")
    if(QV_SUITE_EXCLUDE AND current MATCHES "${QV_SUITE_EXCLUDE}")
      set(current "")
    else()
      list(APPEND suites "${current}")
      set(count_${current} 0)
    endif()
  elseif(current AND line MATCHES "^  [^ ]")
    math(EXPR count_${current} "${count_${current}} + 1")
  endif()
endforeach()

foreach(suite IN LISTS suites)
  set(name "${program_name}:${suite}")
  add_test("${name}" "${QV_SUITE_PROGRAM}" "--gtest_filter=${suite}.*")
  # Larger suites first when there is no timing history yet. The exit code
  # decides: a skipped test leaves its suite passed (gtest's output names it).
  set_tests_properties("${name}" PROPERTIES
    ENVIRONMENT "${QV_SUITE_ENVIRONMENT}" TIMEOUT "${QV_SUITE_TIMEOUT}"
    LABELS "${QV_SUITE_LABELS}" COST "${count_${suite}}")
endforeach()
