# Writes or checks the fuzzing dictionary: every JSON key of the member table, the record fields,
# and JSON tokens.
#   cmake -DTABLE=<options.def> -DDICT=<dravik.dict> [-DWRITE=ON] -P dict.cmake
# Without WRITE it fails when DICT differs from what the table gives.

file(STRINGS "${TABLE}" lines REGEX "^DRAVIK_(GROUP|MEMBER)\\(")
set(keys "")
foreach(line IN LISTS lines)
  if(line MATCHES "^DRAVIK_GROUP\\([A-Za-z]+, \"([a-z0-9_]+)\"")
    list(APPEND keys "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^DRAVIK_MEMBER\\([A-Za-z]+, [A-Za-z0-9]+, \"([a-z0-9_]+)\"")
    list(APPEND keys "${CMAKE_MATCH_1}")
  endif()
endforeach()
# Fields of the record lists (print_to_file, replace_in_metadata).
list(APPEND keys template file fields regex replace)
list(REMOVE_DUPLICATES keys)
list(SORT keys)

set(text "# Fuzzing dictionary for dravik, generated from the member table by dict.cmake.\n")
string(APPEND text "# Regenerate: cmake -DTABLE=include/dravik/options.def -DDICT=fuzz/dravik.dict -DWRITE=ON -P fuzz/dict.cmake\n")
foreach(key IN LISTS keys)
  string(APPEND text "\"\\\"${key}\\\"\"\n")
endforeach()
string(APPEND text [=[
"{"
"}"
"["
"]"
":"
","
"null"
"true"
"false"
"\"\""
"\\\""
"\\\\"
"\\/"
"\\b"
"\\f"
"\\n"
"\\r"
"\\t"
"\\u"
"\\ud800"
"\\udc00"
"\\u00e9"
"-0"
"1e"
"E+"
".5"
"9223372036854775807"
"9223372036854775808"
"-9223372036854775808"
"1e308"
"1e400"
"\xef\xbb\xbf"
"\xc3\xa9"
"\xe2\x84\xaa"
"\xc5\xbf"
"\xff"
"json-to-flags"
"flags-to-json"
"completion"
"help"
"__complete"
"--help"
"-h"
"--"
]=])

if(WRITE)
  file(WRITE "${DICT}" "${text}")
  return()
endif()
file(READ "${DICT}" current)
if(NOT current STREQUAL text)
  message(FATAL_ERROR "${DICT} is out of date with ${TABLE}; regenerate it:\n"
                      "  cmake -DTABLE=include/dravik/options.def -DDICT=fuzz/dravik.dict -DWRITE=ON -P fuzz/dict.cmake")
endif()
