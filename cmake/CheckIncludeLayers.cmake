# Checks the #include graph of the sources against the program's layers; run as a test:
#   cmake -DSOURCE_DIR=<dir with one folder per library> -P CheckIncludeLayers.cmake
# Prints every include against the layers as "file:line: message" and fails when there is one.
#
# The rule: a file in the folder of a library may include headers of its own folder and of the
# folders that library builds on, and nothing else of the program:
#   common   <- formula <- fit;  common <- data;  common <- diagram;  fit -> data, diagram, refine;
#   refine   -> common, formula, data;
#   dialogs, cli, python -> the engine;  app -> the engine and dialogs (the front ends sit on top);
#   help, the help viewer module the window loads at run time, stands alone.
# The engine (common, formula, data, diagram, fit, refine) includes no Qt header, except the
# diagram's Qt drawing files (RasterCanvas, PicturePrinting, SvgPicture: the orvelle_diagram_raster
# target), the one place it draws with Qt.
# formula/internal/ holds the formula engine's own headers: only formula (and the tests and
# benchmarks, which this check does not read) include them. Likewise every folder inside refine
# (model/, local/, stats/, global/, exec/) is refine's own: outside it, only the headers at its top
# (refine/Solve.h, and refine/SolveMany.h and refine/NamedStarts.h for many fits) are seen.
# A folder missing from the table is refused too, so that a new library states its place here.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "CheckIncludeLayers: SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(engine common formula data diagram fit refine)
set(sees_common common)
set(sees_formula common formula)
set(sees_data common data)
set(sees_diagram common diagram)
set(sees_fit common formula data diagram refine fit)
set(sees_refine common formula data refine)
set(sees_dialogs ${engine} dialogs)
set(sees_cli ${engine} cli)
set(sees_python ${engine} python)
set(sees_app ${engine} dialogs app)
set(sees_help help)
set(known_folders common formula data diagram fit refine dialogs cli app help python)
set(qt_allowed diagram/RasterCanvas diagram/PicturePrinting diagram/SvgPicture)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "CheckIncludeLayers: no sources in ${SOURCE_DIR}")
endif()
set(faults "")

foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT folder IN_LIST known_folders)
    list(APPEND faults "${file}:1: the folder ${folder} has no place in the layers")
    continue()
  endif()
  string(REGEX REPLACE "\\.(h|cpp)$" "" stem "${file}")
  # One list element per line: the characters a CMake list treats specially are masked first
  # (no include line holds them).
  file(READ ${SOURCE_DIR}/${file} text)
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    if(header MATCHES "\\.\\.")
      list(APPEND faults "${file}:${number}: ${header} is included by a relative path")
    elseif(header MATCHES "^Q" AND folder IN_LIST engine AND NOT stem IN_LIST qt_allowed)
      list(APPEND faults
           "${file}:${number}: ${folder} is engine code and may not include Qt's ${header}")
    elseif(NOT header MATCHES "/" OR NOT target IN_LIST known_folders)
      # A header of the same folder by its bare name, or one from outside the program.
    elseif(NOT target IN_LIST sees_${folder})
      string(REPLACE ";" ", " seen "${sees_${folder}}")
      list(APPEND faults "${file}:${number}: ${folder} may not include ${header} (it sees ${seen})")
    elseif(header MATCHES "^formula/internal/" AND NOT folder STREQUAL "formula")
      list(APPEND faults "${file}:${number}: ${header} is internal to formula")
    elseif(header MATCHES "^refine/[^/]+/" AND NOT folder STREQUAL "refine")
      list(APPEND faults "${file}:${number}: ${header} is internal to refine (include refine/Solve.h)")
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(faults)
  list(LENGTH faults count)
  foreach(fault IN LISTS faults)
    message("${fault}")
  endforeach()
  message(FATAL_ERROR "${count} include(s) against the layers in ${checked} files")
endif()
message("The includes of ${checked} files keep the layers")
