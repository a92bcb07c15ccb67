// A back end that drops everything written and has no input (every read is the end of input):
// for benchmarks, where only the game's own work should be measured.
#pragma once

#include "console/terminal.h"

namespace marrowen {

class NullTerminal : public Terminal {
 public:
  void write(std::string_view, int) override {}
  void line_feed() override {}
  void clear() override {}
  void move_to(int, int) override {}
  std::optional<std::string> read_line(size_t, int, int) override { return std::nullopt; }
  bool echoes_input() const override { return false; }
  void flush() override {}
};

}  // namespace marrowen
