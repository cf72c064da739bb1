# Writes the bash completion of chromaplex-cli with the options its usage names, the effect
# names it lists and the picture format lists of the format table (see configure_lists.cmake),
# so that the completion never misses one.
# Run as: cmake -DCLI=<chromaplex-cli> -DLISTS=<lists.cmake> -DTEMPLATE=<.bash.in> -DOUTPUT=<file> -P <this file>
function(program_output argument out)
  execute_process(COMMAND ${CLI} ${argument} OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CLI} ${argument} failed: ${result}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The first words of the lines matching `pattern`, with `prefix` (a regular expression)
# removed, as one space-separated list.
function(first_words text pattern prefix out)
  string(REGEX MATCHALL "${pattern}" lines "${text}")
  set(words "")
  foreach(line ${lines})
    string(REGEX REPLACE "${prefix}" "" line "${line}")
    string(REGEX MATCH "^[^ \t]+" word "${line}")
    list(APPEND words ${word})
  endforeach()
  list(REMOVE_DUPLICATES words)
  list(JOIN words " " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

program_output(--list listing)
program_output(--help usage)

# A line of --list starts with the ID (or "-" for a command) and the name.
first_words("${listing}" "(^|\n)([0-9]+|-) [a-z0-9-]+" "^\n?([0-9]+|-) " CHROMAPLEX_EFFECT_NAMES)
# An option of the usage: "  --name" at the start of a line; "  --name VALUE" takes a value,
# "  --name FILE" a file.
first_words("${usage}" "\n  --[a-z-]+" "^\n  " CHROMAPLEX_OPTIONS)
first_words("${usage}" "\n  --[a-z-]+ [^ ]" "^\n  " CHROMAPLEX_VALUED_OPTIONS)
first_words("${usage}" "\n  --[a-z-]+ FILE" "^\n  " CHROMAPLEX_FILE_OPTIONS)

string(REGEX MATCHALL "[^ ]+" effects "${CHROMAPLEX_EFFECT_NAMES}")
list(LENGTH effects count)
if(count LESS 50 OR NOT CHROMAPLEX_FILE_OPTIONS)
  message(FATAL_ERROR "${CLI}: only ${count} effect names in --list, file options '${CHROMAPLEX_FILE_OPTIONS}' in --help")
endif()
include(${LISTS})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
