# The tests' own environment, whatever the caller's: the C locale in UTF-8
# (the programs' messages and the tools' output the tests read are then in
# English), no NO_COLOR and no TERM (tests that want a terminal set their
# own). A contributor on a Japanese desktop, or with NO_COLOR in their
# profile, gets the same suite as CI.
set(MIROKANTE_TEST_ENVIRONMENT LANG=set:C.UTF-8 LANGUAGE=unset: LC_ALL=unset: NO_COLOR=unset:
    TERM=unset:)
foreach(category CTYPE NUMERIC TIME COLLATE MONETARY MESSAGES PAPER NAME ADDRESS TELEPHONE
                 MEASUREMENT IDENTIFICATION)
  list(APPEND MIROKANTE_TEST_ENVIRONMENT LC_${category}=unset:)
endforeach()

# Gives every test of this folder that environment.
function(mirokante_test_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 ${MIROKANTE_TEST_ENVIRONMENT})
  endif()
endfunction()

# What the tests run: `named` where it is set (a shipped program, an
# unpacked site), else `built`, the one built here.
function(mirokante_tested variable named built)
  if(named)
    set(${variable} ${named} PARENT_SCOPE)
  else()
    set(${variable} ${built} PARENT_SCOPE)
  endif()
endfunction()

# Debian's own /usr/bin/python3, as DEBIAN_PYTHON: the tests' Python may be
# another, without Debian's packages (python3-selenium, python3-pyte).
macro(find_debian_python)
  find_program(DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
endmacro()

# The one way a test script is registered: `script` (beside the folder's
# CMakeLists.txt, or a path) run by the tests' Python, or with DEBIAN_PYTHON
# by Debian's own /usr/bin/python3, for the scripts that need its packages
# (python3-selenium, python3-pyte); its other arguments follow. 77 is a
# script's word for a test that cannot run here (tests/harness.py).
function(add_script_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 script "DEBIAN_PYTHON" "" "")
  if(script_DEBIAN_PYTHON)
    find_debian_python()
    set(python ${DEBIAN_PYTHON})
  else()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(python ${Python3_EXECUTABLE})
  endif()
  cmake_path(ABSOLUTE_PATH script BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${python} ${script} ${script_UNPARSED_ARGUMENTS})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
