// What the session's screen is made of: plain mode's rows gathered into a text instead of a
// pipe, and the lines typed at the title screens handed in ahead. Once those are used up every
// line asked for is an empty one, which is how the session answers the RETURN prompts of the
// end screens.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/line_source.h"
#include "platform/byte_stream.h"

namespace marrowen {

class TextSink : public ByteSink {
 public:
  explicit TextSink(std::string* text) : text_(text) {}
  void write(std::string_view bytes) override { text_->append(bytes); }

 private:
  std::string* text_;  // not owned
};

class AnswerInput : public LineInput {
 public:
  void answer_with(std::initializer_list<std::string_view> answers) {
    answers_.assign(answers.begin(), answers.end());
  }
  std::optional<std::string> read_line(size_t) override {
    if (answers_.empty()) return std::string();
    std::string answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }
  // Never waits: the session writes its text out itself.
  bool line_waiting() const override { return true; }

 private:
  std::deque<std::string> answers_;
};

}  // namespace marrowen
