# Fails when the committed screenshot or the size the AppStream description gives for it is
# not that of the screenshot the build drew. Run as: cmake -DBUILT=... -DCOMMITTED=...
# -DMETAINFO=... -P <this file>
function(png_size path out)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "no screenshot at ${path}")
  endif()
  # The IHDR chunk: width and height as 32-bit big-endian numbers from byte 16.
  file(READ ${path} header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING ${header} 0 8 width)
  string(SUBSTRING ${header} 8 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  set(${out} "${width}x${height}" PARENT_SCOPE)
endfunction()

png_size(${BUILT} built)
png_size(${COMMITTED} committed)
file(READ ${METAINFO} metainfo)
string(REGEX MATCH "<image type=\"source\" width=\"([0-9]+)\" height=\"([0-9]+)\">[^<]*/docs/screenshot.png<" found "${metainfo}")
if(NOT found)
  message(FATAL_ERROR "the description shows no docs/screenshot.png with its size")
endif()
set(described "${CMAKE_MATCH_1}x${CMAKE_MATCH_2}")
if(NOT committed STREQUAL built OR NOT described STREQUAL built)
  message(FATAL_ERROR "the build draws ${built}; docs/screenshot.png is ${committed}, the description says ${described}"
                      " (cmake --build BUILD --target update_screenshot, then set the size in the description)")
endif()
message(STATUS "screenshot ${built}")
