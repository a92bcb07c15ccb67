// Text between Windows' UTF-16 and the game's UTF-8, and the program's arguments as UTF-8 from
// the wide command line, so that a path with é or 漢 reaches the game whole whatever the
// system's code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marrowen {

// Unpaired surrogates and malformed bytes become U+FFFD.
std::string utf8_from_wide(std::wstring_view text);
std::wstring wide_from_utf8(std::string_view text);

// The arguments of the program, argv[0] first, split by the system's rules.
std::vector<std::string> utf8_arguments();

}  // namespace marrowen
