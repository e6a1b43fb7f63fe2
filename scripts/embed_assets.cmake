# Turns the top-level files of ASSET_DIR into the stored text that the program
# carries: one line per file, <name>_<ext> = "<base64>", each ended by LF, the
# files ordered by name without regard to case. Writes it into OUT as a C++
# source defining base64_assets_data::stored_text.
#
#   cmake -DASSET_DIR=<folder> -DOUT=<file.cpp> -P embed_assets.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ASSET_DIR OR NOT DEFINED OUT)
  message(FATAL_ERROR "usage: cmake -DASSET_DIR=<folder> -DOUT=<file.cpp> -P embed_assets.cmake")
endif()
find_program(BASE64 base64 REQUIRED)

file(GLOB paths LIST_DIRECTORIES false "${ASSET_DIR}/*")
set(names "")
foreach(p IN LISTS paths)
  get_filename_component(n "${p}" NAME)
  list(APPEND names "${n}")
endforeach()
# Case-insensitive order; the case-sensitive sort first makes ties (names
# that differ only in case) come out the same on every run.
list(SORT names COMPARE STRING)
list(SORT names COMPARE STRING CASE INSENSITIVE)

set(text "")
foreach(n IN LISTS names)
  # The extension starts at the last dot that has something other than dots
  # before it; "archive" and ".profile" have none.
  set(stem "${n}")
  set(ext "")
  if(n MATCHES "^(\\.*[^.].*)\\.([^.]*)$")
    set(stem "${CMAKE_MATCH_1}")
    set(ext "${CMAKE_MATCH_2}")
  endif()
  execute_process(COMMAND "${BASE64}" -w0 "${ASSET_DIR}/${n}"
                  OUTPUT_VARIABLE encoded RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot encode ${ASSET_DIR}/${n}")
  endif()
  string(STRIP "${encoded}" encoded)
  string(APPEND text "${stem}_${ext} = \"${encoded}\"\n")
endforeach()

# The text goes in as a byte array: string literals this long are beyond some
# compilers' limits.
file(WRITE "${OUT}.txt" "${text}")
file(READ "${OUT}.txt" hex HEX)
file(REMOVE "${OUT}.txt")
string(REGEX REPLACE "(..)" "0x\\1," hex "${hex}")
# 32 bytes to a line keeps the source readable for tools.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" hex "${hex}")

file(WRITE "${OUT}.tmp"
  "// Made from assets/ by scripts/embed_assets.cmake; do not edit.\n"
  "#include <string_view>\n"
  "namespace base64_assets_data {\n"
  "extern const std::string_view stored_text;\n"
  "namespace {\n"
  "const char stored_bytes[] = {\n${hex}0x00};\n"
  "}  // namespace\n"
  "const std::string_view stored_text(stored_bytes, sizeof(stored_bytes) - 1);\n"
  "}  // namespace base64_assets_data\n")
file(RENAME "${OUT}.tmp" "${OUT}")
