// The back end for pipes and files: the text the 80-column screen would show, row by row, each
// row ended by LF, with no escape byte at all. A clear writes nothing; cursor moves work within
// the rows drawn since the last clear. Output is gathered and written out before every read that
// waits for input (and before a pause, and at the end), so that a program driving the game
// through pipes sees each prompt, and a script piped in costs a few large writes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "console/file_streams.h"
#include "console/line_source.h"
#include "console/page_buffer.h"
#include "console/terminal.h"

namespace marrowen {

// The rows of the screen as plain text, the one writer of them for the plain back end and for
// transcripts.
class PlainRowWriter {
 public:
  explicit PlainRowWriter(std::unique_ptr<ByteSink> sink) : sink_(std::move(sink)) {}
  // Writes out every row, the unfinished last one too, ended by LF.
  ~PlainRowWriter();
  PlainRowWriter(const PlainRowWriter&) = delete;
  PlainRowWriter& operator=(const PlainRowWriter&) = delete;

  void write(std::string_view text, int colour) { page_.write(text, colour); }
  void write_measured(std::string_view text, int colour, int columns) {
    page_.write_measured(text, colour, columns);
  }
  void line_feed() { page_.line_feed(); }
  void move_to(int row, int column) { page_.move_to(row, column); }
  // What was on the screen stays in the output; an unfinished row is ended.
  void clear();
  int cursor_column() const { return page_.cursor_column(); }

  // Adds the rows up to the cursor's to the output: the cursor's row as far as it is drawn,
  // without LF, unless `finish_last_row`. Sends the output when much has gathered.
  void write_out(bool finish_last_row);
  // Hands the output gathered so far to the sink.
  void send();
  // write_out() and then send(), without copying the rows when nothing else has gathered.
  void write_out_and_send(bool finish_last_row);
  // What write_out_and_send(false) would send, dropped instead: it counts as written out.
  void discard_drawn();
  Failure failure() const { return sink_->failure(); }

 private:
  // The bytes of the rows finished since the last write-out, a view into the page, and whether
  // an LF ends them; the rows count as written out from here on.
  struct FinishedRows {
    std::string_view text;
    bool line_feed = false;
  };
  FinishedRows take_finished_rows(bool finish_last_row);
  // Drops the rows that have been written out, all but the cursor's.
  void drop_written_rows();

  PageBuffer page_{false};
  std::unique_ptr<ByteSink> sink_;
  std::string output_;
  int written_row_ = 1;       // first row not completely written out
  size_t written_bytes_ = 0;  // bytes of that row already written out
};

class PlainTerminal : public Terminal {
 public:
  PlainTerminal(std::FILE* in, std::FILE* out)
      : PlainTerminal(std::make_unique<StreamLineSource>(in), std::make_unique<FileByteSink>(out)) {
  }
  // The lines come from `input`, which may show them itself (see LineInput).
  PlainTerminal(std::unique_ptr<LineInput> input, std::FILE* out)
      : PlainTerminal(std::move(input), std::make_unique<FileByteSink>(out)) {}
  PlainTerminal(std::unique_ptr<LineInput> input, std::unique_ptr<ByteSink> out)
      : input_(std::move(input)), rows_(std::move(out)) {}

  void write(std::string_view text, int colour) override { rows_.write(text, colour); }
  void write_measured(std::string_view text, int colour, int columns) override {
    rows_.write_measured(text, colour, columns);
  }
  void line_feed() override { rows_.line_feed(); }
  void move_to(int row, int column) override { rows_.move_to(row, column); }
  void clear() override { rows_.clear(); }
  std::optional<std::string> read_line(size_t max_chars, int column, int colour) override;
  bool echoes_input() const override { return input_->shows_typed_line(); }
  void flush() override;
  // Drops what a flush would write out now, for a program that does not want it.
  void discard_drawn() { rows_.discard_drawn(); }
  Failure failure() const override { return rows_.failure(); }
  // Writes out everything, the last row ended as it is at the program's end.
  void finish() { rows_.write_out_and_send(true); }

 private:
  std::unique_ptr<LineInput> input_;
  PlainRowWriter rows_;
};

}  // namespace marrowen
