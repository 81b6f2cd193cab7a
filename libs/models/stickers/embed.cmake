# cmake -DDIR=<dir> -DFILES=<a.png;b.gif;...> -DOUTPUT=<header> -P embed.cmake
# Writes a header holding each file of DIR as a constexpr byte array named
# after the file ("star_spin.gif" becomes star_spin_gif).
set(body "// Generated from the sticker pictures at build time; do not edit.\n#pragma once\n\n#include <array>\n#include <cstdint>\n\nnamespace velmora::models::sticker_images {\n")
foreach(file IN LISTS FILES)
  file(READ "${DIR}/${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(MAKE_C_IDENTIFIER "${file}" name)
  # 16 bytes a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND body "\ninline constexpr std::array<std::uint8_t, ${size}> ${name}{\n${hex}\n};\n")
endforeach()
string(APPEND body "\n}  // namespace velmora::models::sticker_images\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
