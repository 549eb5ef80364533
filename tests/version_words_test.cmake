# The Windows version resource's four words from versions of one to four
# numbers (cmake -P tests/version_words_test.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/version_words.cmake)
set(failed FALSE)
foreach(case "0.0=0,0,0,0" "1.23.456.7=1,23,456,7" "2=2,0,0,0" "3.4.5=3,4,5,0"
             "65535.0.1.65535=65535,0,1,65535")
  string(REPLACE "=" ";" case "${case}")
  list(GET case 0 version)
  list(GET case 1 expected)
  mirokante_version_words(${version} words)
  if(NOT words STREQUAL expected)
    message(SEND_ERROR "${version} gave ${words}, expected ${expected}")
  endif()
endforeach()
