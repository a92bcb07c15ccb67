// How much of the screen a text takes: the 80-column width, the UTF-8 lead-byte test and the
// display columns of a character (an East Asian wide or fullwidth character takes two columns, a
// combining mark none, everything else one). Line limits count characters; the screen counts
// columns.
#pragma once

#include <cstddef>
#include <string_view>

namespace marrowen {

inline constexpr int kScreenWidth = 80;

// True for the bytes that continue a UTF-8 character (10xxxxxx); every other byte starts one.
constexpr bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character that starts at text[i], and i moved past it. A malformed or cut-short sequence
// gives U+FFFD for its first byte alone, so that every byte is consumed once.
char32_t next_utf8_char(std::string_view text, size_t& i);

// Display columns of one character: 0, 1 or 2. Control characters count as one (the game never
// writes them; a malformed byte is shown as one replacement mark).
int char_columns(char32_t c);

// Display columns of a UTF-8 text.
int text_columns(std::string_view text);

// Number of characters (not bytes, not columns) in a UTF-8 text.
size_t text_chars(std::string_view text);

}  // namespace marrowen
