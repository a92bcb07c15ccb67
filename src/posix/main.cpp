// marrowen on a POSIX system: the program's flow (program/run_program.h) on the POSIX parts.
#include <cstdio>
#include <optional>
#include <string>

#include "options/program_options.h"
#include "posix/games_group.h"
#include "posix/posix_front_end.h"
#include "program/run_program.h"

int main(int argc, char** argv) {
  // An installed game's group is held only around the shared table's calls, from the start.
  if (const std::optional<std::string> failure = marrowen::set_games_group_aside()) {
    std::fprintf(stderr, "marrowen: %s\n", failure->c_str());
    return 1;
  }
  marrowen::PosixFrontEnd front_end;
  return marrowen::run_program(marrowen::arguments_of(argc, argv), front_end);
}
