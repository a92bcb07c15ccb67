// marrowen on Windows: the arguments from the wide command line, the choice of screen back end
// for the console or the pipes, and the exit status. This is the only place that knows about
// the command line and exit codes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "agent/agent_loop.h"
#include "console/line_source.h"
#include "console/plain_terminal.h"
#include "console/transcript_terminal.h"
#include "options/program_options.h"
#include "windows/console_session.h"
#include "windows/console_terminal.h"
#include "windows/handle_stream.h"
#include "windows/system_clock.h"
#include "windows/wide_text.h"
#include "windows/windows_score_files.h"

int main() {
  using marrowen::ColourChoice;
  // Bytes in and out as they are, also where the C runtime writes (the options' messages): no
  // CR added before LF, no Ctrl-Z taken for the end of a pipe.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  std::vector<std::string> arguments = marrowen::utf8_arguments();
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  marrowen::ProgramOptions options =
      marrowen::parse_options(static_cast<int>(arguments.size()), argv.data());
  marrowen::WindowsScoreFiles score_files;
  options.game.score_files = &score_files;
  if (options.high_scores_only) {
    marrowen::WindowsClock clock;
    return marrowen::print_high_scores(options, clock);
  }
  if (options.agent) {
    marrowen::HandleByteSource in(GetStdHandle(STD_INPUT_HANDLE));
    marrowen::HandleByteSink out(GetStdHandle(STD_OUTPUT_HANDLE), false);
    marrowen::WindowsClock clock;
    return marrowen::run_agent(in, out, options, clock);
  }

  // Opened before the console is taken over, so that a bad name is said on a normal console.
  HANDLE transcript = INVALID_HANDLE_VALUE;
  if (!options.transcript_path.empty()) {
    transcript = CreateFileW(marrowen::wide_from_utf8(options.transcript_path).c_str(),
                             FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (transcript == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "marrowen: cannot open the transcript '%s': %s\n",
                   options.transcript_path.c_str(),
                   marrowen::windows_error_words(GetLastError()).c_str());
      return marrowen::kExitUsage;
    }
  }

  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool always = options.colour == ColourChoice::kAlways;
  const bool colour =
      always || (options.colour == ColourChoice::kAuto && !marrowen::no_color_set());
  const marrowen::ConsoleSession session(in, out, colour);

  std::unique_ptr<marrowen::Terminal> terminal;
  if (always || session.escapes()) {
    terminal = marrowen::make_console_terminal(session, in, out, colour);
  } else {
    // Pipes and files, and a console too old for ANSI escapes: the plain rows, no colour.
    terminal = std::make_unique<marrowen::PlainTerminal>(
        std::make_unique<marrowen::BufferedLineSource>(
            std::make_unique<marrowen::HandleByteSource>(in)),
        std::make_unique<marrowen::HandleByteSink>(out, false));
  }
  if (transcript != INVALID_HANDLE_VALUE) {
    terminal = std::make_unique<marrowen::TranscriptTerminal>(
        std::move(terminal), std::make_unique<marrowen::HandleByteSink>(transcript, true));
  }
  marrowen::WindowsClock clock;
  return marrowen::run_game(std::move(terminal), clock, options);
}
