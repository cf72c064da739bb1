# Fails when a room includes a header of a room above it: in the engine, the core (pictures,
# files, numbers) knows nothing of the editor and the catalogue nothing of the editor's model or
# the recipe (the editor and the recipe need each other); in the front end, a subsystem never
# includes a header of the main window, nor the shared widgets a subsystem's.
# Run as: cmake -DROOT=<source dir> -P <this file>
set(engine_core "engine/image|engine/codecs|engine/numeric|engine/parallel|engine/view|engine/effects|engine/components")
set(front_end "widgets|tools|compose|about|desktop|app")
set(rules
  "${engine_core}" "catalogue|editor|recipe|${front_end}"
  "engine/catalogue" "editor|recipe|${front_end}"
  "engine/editor|engine/recipe" "${front_end}"
  "tools|compose|about|desktop|widgets" "app"
  "widgets" "tools|compose|about|desktop")
set(faults "")
list(LENGTH rules count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET rules ${i} folders)
  list(GET rules ${j} forbidden)
  string(REPLACE "|" ";" folder_list "${folders}")
  foreach(folder ${folder_list})
    file(GLOB_RECURSE sources "${ROOT}/src/${folder}/*.h" "${ROOT}/src/${folder}/*.cpp")
    foreach(source ${sources})
      file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${forbidden})/")
      foreach(line ${lines})
        file(RELATIVE_PATH shown "${ROOT}" "${source}")
        string(APPEND faults "\n  ${shown}: ${line}")
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes of a room above:${faults}")
endif()
