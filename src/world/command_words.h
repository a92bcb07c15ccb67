// The two ways a command word is matched against the typed line, for the command chain and the
// developer step alike. Every comparison is exact and case-sensitive: lower case matches nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace marrowen {

// The whole line is exactly `word`: a trailing blank or any extra character fails.
constexpr bool line_is(std::string_view line, std::string_view word) { return line == word; }

// The first word.size() characters of the line are `word`; whatever follows is ignored and a
// shorter line fails. An empty word matches every line.
// The words are a few characters long: compared in place, without a call.
constexpr bool line_begins(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (line[i] != word[i]) return false;
  }
  return true;
}

}  // namespace marrowen
