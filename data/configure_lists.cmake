# Fills a template's @VARIABLES@ with the lists the engine's tables give (written by
# table_lists) and the project's version.
# Run as: cmake -DLISTS=<lists.cmake> -DVERSION=<version> -DTEMPLATE=<.in> -DOUTPUT=<file> -P <this file>
include(${LISTS})
set(PROJECT_VERSION ${VERSION})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
