# Writes the driver and font files of the run folder as C++ arrays, for the built-in copy
# (builtin_files.cpp includes the result). Run at build time:
#   cmake -DOUTPUT=builtin_files.inc -DFILES="a/EGAVGA.DRV|a/TRIP.FNT|..." -P embed_files.cmake
# Each file becomes one array of its bytes, and kFiles the table of names, arrays and sizes.
if(NOT OUTPUT OR NOT FILES)
  message(FATAL_ERROR "embed_files.cmake needs OUTPUT and FILES")
endif()
string(REPLACE "|" ";" files "${FILES}")
set(arrays "")
set(table "")
set(index 0)
foreach(file ${files})
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "${file} is empty: a built-in file needs at least one byte")
  endif()
  # Twenty bytes a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 20 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "constexpr std::uint8_t kFile${index}[] = {\n    ${bytes}\n};\n")
  string(APPEND table "    {\"${name}\", kFile${index}, sizeof kFile${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
set(text "// Generated at build time by data/builtin/embed_files.cmake from the run folder's files.\n")
string(APPEND text "${arrays}constexpr BuiltInDataFile kFiles[] = {\n${table}};\n")
file(WRITE ${OUTPUT} "${text}")
