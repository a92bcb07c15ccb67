/*
 * Runs the game as a child process whose standard streams are files in its working folder.
 * Starting writes the input file, opens all three files as inheritable handles and launches the
 * program with a built command line and environment. Finishing waits for the exit, reads the two
 * output files and then deletes all three. StartedProgram carries the process handle and the
 * common file prefix from one step to the other.
 */
#include "windows/child_process.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "windows/wide_text.h"

namespace marrowen::testing {

namespace {

// The TRUE makes the handle inheritable, without which the child could not use it. Deletion is not
// shared, so the file cannot be deleted while such a handle is open.
HANDLE open_inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// This process's environment without NO_COLOR and with `extra`, as CreateProcessW takes it.
std::wstring environment_block(const std::vector<std::string>& extra) {
  std::vector<std::wstring> entries;
  wchar_t* strings = GetEnvironmentStringsW();
  // The entries lie end to end, each closed by a NUL, and an empty one ends the list.
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring text = entry;
    // rfind from position 0 tests only the start of the entry. TERM is dropped as well, because a
    // fixed value is added below.
    if (text.rfind(L"NO_COLOR=", 0) == 0 || text.rfind(L"TERM=", 0) == 0) continue;
    entries.push_back(text);
  }
  FreeEnvironmentStringsW(strings);
  entries.push_back(L"TERM=xterm");
  for (const std::string& entry : extra) entries.push_back(wide_from_utf8(entry));
  std::wstring block;
  // Every entry keeps its own NUL and one more closes the block: A=1 and B=2 become A=1, NUL, B=2,
  // NUL, NUL.
  for (const std::wstring& entry : entries) block += entry + L'\0';
  return block + L'\0';
}

}  // namespace

std::string make_temporary_directory() {
  static std::atomic<unsigned> counter{0};
  const auto base = std::filesystem::temp_directory_path();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const auto path = base / ("marrowen-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                              std::to_string(counter++));
    std::error_code error;
    // create_directory is also false when the name already exists, so the next counter value is
    // tried. After 1000 failures the result is an empty string.
    if (std::filesystem::create_directory(path, error)) return utf8_from_wide(path.wstring());
  }
  return {};
}

void remove_directory(const std::string& directory) {
  std::error_code ignored;
  // The error_code overload reports a failure without throwing, which matters because a test
  // fixture calls this from its destructor.
  std::filesystem::remove_all(wide_from_utf8(directory), ignored);
}

std::string read_file(const std::string& path) {
  // Binary mode keeps any CR, so tests see the exact bytes. A file that cannot be opened reads as
  // empty.
  std::ifstream in(std::filesystem::path(wide_from_utf8(path)), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::wstring quoted_argument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  // Backslashes are plain except before a quote, where they are doubled.
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // A run of backslashes is held back until the next character is known. One backslash before a
    // quote becomes 1 * 2 + 1 = 3, the last of them escaping the quote; before any other character
    // the run is copied unchanged.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled, or the last would escape it.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L'"';
}

StartedProgram start_program(const std::vector<std::string>& arguments, const std::string& input,
                             const std::vector<std::string>& environment,
                             const std::string& directory) {
  StartedProgram started;
  ProgramRun& run = started.run;
  run.directory = directory.empty() ? make_temporary_directory() : directory;
  const std::wstring folder = wide_from_utf8(run.directory);
  // Games that run side by side in one folder each have their own.
  static std::atomic<unsigned> counter{0};
  started.streams = folder + L"\\.run" + std::to_wstring(counter++);
  {
    // The inner scope closes the stream, so the input is completely written before the child's
    // handle is opened.
    std::ofstream in(std::filesystem::path(started.streams + L".stdin"), std::ios::binary);
    in << input;
  }
  const HANDLE in = open_inheritable(started.streams + L".stdin", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = open_inheritable(started.streams + L".stdout", GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = open_inheritable(started.streams + L".stderr", GENERIC_WRITE, CREATE_ALWAYS);

  const std::wstring binary = wide_from_utf8(MARROWEN_BINARY);
  std::wstring command_line = quoted_argument(binary);
  for (const std::string& argument : arguments) {
    command_line += L' ' + quoted_argument(wide_from_utf8(argument));
  }
  std::wstring block = environment_block(environment);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line, hence the writable buffer. The block is wide
  // text, which needs CREATE_UNICODE_ENVIRONMENT. On failure the process stays null and
  // finish_program skips the wait.
  if (CreateProcessW(binary.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), folder.c_str(),
                     &startup, &process)) {
    CloseHandle(process.hThread);
    started.process = process.hProcess;
  }
  // The child has inherited its own copies. If these stayed open, finish_program could not delete
  // the files.
  for (const HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  return started;
}

ProgramRun finish_program(StartedProgram& started) {
  ProgramRun run = started.run;
  if (started.process != nullptr) {
    // The output is read only after the exit, or it could be cut short.
    WaitForSingleObject(started.process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(started.process, &code);
    run.status = static_cast<int>(code);
    CloseHandle(started.process);
    // Cleared so that a second call does not wait on a closed handle.
    started.process = nullptr;
  }
  run.out = read_file(utf8_from_wide(started.streams + L".stdout"));
  run.err = read_file(utf8_from_wide(started.streams + L".stderr"));
  for (const wchar_t* ending : {L".stdin", L".stdout", L".stderr"}) {
    // The system may hold a file of a process that has just ended for a moment longer.
    for (int attempt = 0; attempt < 50 && !DeleteFileW((started.streams + ending).c_str()) &&
                          GetLastError() != ERROR_FILE_NOT_FOUND;
         ++attempt) {
      // Fifty tries of 20 ms give each file about a second; after that it is left behind without
      // an error.
      Sleep(20);
    }
  }
  return run;
}

ProgramRun run_program(const std::vector<std::string>& arguments, const std::string& input,
                       const std::vector<std::string>& environment, const std::string& directory) {
  StartedProgram started = start_program(arguments, input, environment, directory);
  return finish_program(started);
}

}  // namespace marrowen::testing
