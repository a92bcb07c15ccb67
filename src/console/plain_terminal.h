// The back end for pipes and files: the text the 80-column screen would show, row by row, each
// row ended by LF, with no escape byte at all. A clear writes nothing; cursor moves work within
// the rows drawn since the last clear. Rows are written out before every read so that a program
// driving the game through pipes sees each prompt.
#pragma once

#include <cstdio>
#include <memory>

#include "console/line_source.h"
#include "console/page_buffer.h"
#include "console/terminal.h"

namespace marrowen {

class PlainTerminal : public PageTerminal {
 public:
  PlainTerminal(std::FILE* in, std::FILE* out)
      : input_(std::make_unique<StreamLineSource>(in)), out_(out) {}
  // The lines come from `input`, which may show them itself (see LineInput).
  PlainTerminal(std::unique_ptr<LineInput> input, std::FILE* out)
      : input_(std::move(input)), out_(out) {}
  ~PlainTerminal() override;

  void clear() override;
  std::optional<std::string> read_line(size_t max_chars, int column, int colour) override;
  bool echoes_input() const override { return input_->shows_typed_line(); }
  void flush() override;

  // Writes out every row, the unfinished last one too, ended by LF (at the end of the program).
  void finish();

 private:
  // Writes rows up to the cursor's; the cursor's row only as far as it is drawn, without LF.
  void write_out(bool finish_last_row);

  std::unique_ptr<LineInput> input_;
  std::FILE* out_;
  int written_row_ = 1;       // first row not completely written out
  size_t written_bytes_ = 0;  // bytes of that row already written out
};

}  // namespace marrowen
