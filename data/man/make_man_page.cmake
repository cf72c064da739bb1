# Writes the manual page of chromaplex-cli with the list of the editor's actions its table of
# step kinds gives.
# Run as: cmake -DLISTER=<print_step_list> -DTEMPLATE=<.1.in> -DOUTPUT=<file> -DPROJECT_VERSION=<version> -P <this file>
execute_process(COMMAND ${LISTER} OUTPUT_VARIABLE CHROMAPLEX_STEP_LIST RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR CHROMAPLEX_STEP_LIST STREQUAL "")
  message(FATAL_ERROR "${LISTER} failed: ${result}")
endif()
# The template's line holds the list; the list's last line break is the line's own.
string(REGEX REPLACE "\n$" "" CHROMAPLEX_STEP_LIST "${CHROMAPLEX_STEP_LIST}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
