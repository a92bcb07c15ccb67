// marrowen on Windows: the program's flow (program/run_program.h) on the Windows parts, with the
// arguments taken from the wide command line.
#include <string>
#include <vector>

#include "program/run_program.h"
#include "windows/wide_text.h"
#include "windows/windows_front_end.h"

int main() {
  marrowen::WindowsFrontEnd front_end;
  std::vector<std::string> arguments = marrowen::utf8_arguments();
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program's name
  return marrowen::run_program(arguments, front_end);
}
