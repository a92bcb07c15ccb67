/*
 * Converts in two passes, the first without a buffer to learn the length, the second into a string
 * of that size.
 */
#include "windows/wide_text.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

namespace marrowen {

std::string utf8_from_wide(std::wstring_view text) {
  // The system call fails on a length of 0, so empty text must return here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With an explicit size no terminator is counted: é, one unit, gives 2 bytes.
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), bytes, nullptr, nullptr);
  return result;
}

std::wstring wide_from_utf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring result(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result.data(), units);
  return result;
}

std::vector<std::string> utf8_arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  // Keeps an argv[0] for the caller when the splitting fails.
  if (words == nullptr) return {"marrowen"};
  arguments.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(utf8_from_wide(words[i]));
  // One block holds the pointers and their text, so it is freed once, after the copies.
  LocalFree(words);
  return arguments;
}

}  // namespace marrowen
