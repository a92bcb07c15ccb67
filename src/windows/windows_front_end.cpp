/*
 * Builds the streams and the terminal on the process's standard handles, which stay open when
 * these objects go. A transcript's handle is closed by its sink instead. For a terminal the
 * session sets the console's modes first, because only then is it known whether escapes work.
 */
#include "windows/windows_front_end.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "console/line_source.h"
#include "console/plain_terminal.h"
#include "windows/console_terminal.h"
#include "windows/handle_stream.h"
#include "windows/wide_text.h"

namespace marrowen {

namespace {

// NO_COLOR set and not empty.
bool no_color_set() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

}  // namespace

WindowsFrontEnd::WindowsFrontEnd() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::unique_ptr<ByteSource> WindowsFrontEnd::standard_input() {
  return std::make_unique<HandleByteSource>(GetStdHandle(STD_INPUT_HANDLE));
}

std::unique_ptr<ByteSink> WindowsFrontEnd::standard_output() {
  return std::make_unique<HandleByteSink>(GetStdHandle(STD_OUTPUT_HANDLE), false);
}

std::unique_ptr<ByteSink> WindowsFrontEnd::open_transcript(const std::string& path,
                                                           Failure& reason) {
  // Append access alone puts each write at the end of the file, and OPEN_ALWAYS keeps an earlier
  // transcript or creates a new one.
  const HANDLE file = CreateFileW(wide_from_utf8(path).c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = windows_error_words(GetLastError());
    return nullptr;
  }
  return std::make_unique<HandleByteSink>(file, true);
}

std::unique_ptr<Terminal> WindowsFrontEnd::open_terminal(ColourChoice colour) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool always = colour == ColourChoice::kAlways;
  // NO_COLOR=1 turns colour off for kAuto but not for kAlways.
  const bool coloured = always || (colour == ColourChoice::kAuto && !no_color_set());
  // A second call destroys the earlier session first, which restores the console and lets the new
  // one become the live session.
  session_.emplace(in, out, coloured);
  // kAlways gets the editing terminal even in a pipe, where escapes() is false.
  if (always || session_->escapes()) return make_console_terminal(*session_, in, out, coloured);
  // Pipes and files, and a console too old for ANSI escapes: the plain rows, no colour.
  return std::make_unique<PlainTerminal>(
      std::make_unique<BufferedLineSource>(std::make_unique<HandleByteSource>(in)),
      std::make_unique<HandleByteSink>(out, false));
}

}  // namespace marrowen
