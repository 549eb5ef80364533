# The four 16-bit words of a Windows version resource (FILEVERSION,
# PRODUCTVERSION) from a version of one to four numbers, the missing ones 0:
#   mirokante_version_words(1.23.456.7 words)  ->  words = 1,23,456,7
function(mirokante_version_words version out_var)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts count)
  while(count LESS 4)
    list(APPEND parts 0)
    math(EXPR count "${count} + 1")
  endwhile()
  list(JOIN parts "," words)
  set(${out_var} "${words}" PARENT_SCOPE)
endfunction()
