# Installs the build into a fresh prefix and checks that every file lands where desktops,
# shells and man look for it, and nothing else; that the menu entry opens picture files.
# The prefix is left for the validators.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(completions ${DATADIR}/bash-completion/completions)
set(expected ${BINDIR}/chromaplex-cli ${MANDIR}/man1/chromaplex-cli.1 ${completions}/chromaplex-cli ${DOCDIR}/LICENSE)
if(UI)
  list(APPEND expected
       ${BINDIR}/chromaplex
       ${MANDIR}/man1/chromaplex.1
       ${completions}/chromaplex
       ${DATADIR}/applications/${APP_ID}.desktop
       ${DATADIR}/metainfo/${APP_ID}.metainfo.xml
       ${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg)
  foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND expected ${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  endforeach()
endif()

file(GLOB_RECURSE landed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
set(missing ${expected})
list(REMOVE_ITEM missing ${landed})
set(unexpected ${landed})
list(REMOVE_ITEM unexpected ${expected})
if(missing OR unexpected)
  message(FATAL_ERROR "not installed: ${missing}; installed but not expected: ${unexpected}")
endif()

if(UI)
  # A file manager hands the chosen file over in %f, for the picture types the editor reads
  # (every format of the table).
  include(${LISTS})
  file(STRINGS ${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop entry)
  foreach(line "Exec=chromaplex %f" "MimeType=${CHROMAPLEX_PICTURE_MIME_TYPES}")
    list(FIND entry "${line}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "the installed menu entry lacks the line ${line}")
    endif()
  endforeach()
endif()
list(LENGTH landed count)
message(STATUS "all ${count} files installed")
