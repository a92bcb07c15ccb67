#include "windows/console_session.h"

#include <atomic>

#include "console/ansi_stream.h"

namespace marrowen {

namespace {

// Read by the control handler. Set before it is installed and not changed while it is.
HANDLE session_in = INVALID_HANDLE_VALUE;
HANDLE session_out = INVALID_HANDLE_VALUE;
DWORD cooked_input_mode = 0;
DWORD cooked_output_mode = 0;
UINT cooked_output_code_page = 0;
bool input_changed = false;
bool output_changed = false;
bool session_resets_attributes = false;
std::atomic<bool> session_live{false};
std::atomic<bool> restored{true};

// `reset`: the attributes too (the terminal resets them itself on the ordinary way out).
void put_console_back(bool reset) {
  if (restored.exchange(true)) return;
  if (reset && session_resets_attributes) {
    DWORD written = 0;
    WriteFile(session_out, kAnsiResetAttributes.data(),
              static_cast<DWORD>(kAnsiResetAttributes.size()), &written, nullptr);
  }
  if (input_changed) SetConsoleMode(session_in, cooked_input_mode);
  if (output_changed) SetConsoleMode(session_out, cooked_output_mode);
  if (cooked_output_code_page != 0) SetConsoleOutputCP(cooked_output_code_page);
}

// The default handling (ending the program) follows once the console is back.
BOOL WINAPI on_control(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      put_console_back(true);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

ConsoleSession::ConsoleSession(HANDLE in, HANDLE out, bool reset_attributes) {
  if (session_live.exchange(true)) return;
  owner_ = true;
  session_in = in;
  session_out = out;
  input_changed = false;
  output_changed = false;
  cooked_output_code_page = 0;
  if (GetConsoleMode(out, &cooked_output_mode)) {
    cooked_output_code_page = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    // Without DISABLE_NEWLINE_AUTO_RETURN a line feed also goes back to column 1.
    const DWORD wanted =
        cooked_output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    escapes_ = SetConsoleMode(out, wanted) != 0;
    output_changed = escapes_;
  }
  // The game's editor echoes to the output, so it reads single keys only when that is the
  // console too.
  if (escapes_ && GetConsoleMode(in, &cooked_input_mode)) {
    DWORD raw = cooked_input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                        ENABLE_VIRTUAL_TERMINAL_INPUT);
    raw |= ENABLE_PROCESSED_INPUT;  // Ctrl-C stays a signal
    raw_input_ = SetConsoleMode(in, raw) != 0;
    input_changed = raw_input_;
  }
  session_resets_attributes = reset_attributes && escapes_;
  restored = false;
  SetConsoleCtrlHandler(on_control, TRUE);
}

ConsoleSession::~ConsoleSession() {
  if (!owner_) return;
  put_console_back(false);
  SetConsoleCtrlHandler(on_control, FALSE);
  session_live = false;
}

}  // namespace marrowen
