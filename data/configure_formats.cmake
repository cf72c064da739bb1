# Fills a template's @VARIABLES@ with the picture format lists the format table gives (written
# by picture_format_lists) and the project's version.
# Run as: cmake -DFORMATS=<lists.cmake> -DVERSION=<version> -DTEMPLATE=<.in> -DOUTPUT=<file> -P <this file>
include(${FORMATS})
set(PROJECT_VERSION ${VERSION})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
