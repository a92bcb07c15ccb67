// What a line's words set off, as the valid actions read it: the lines that set off several
// stages at once, and the near misses that set off none.
#include "commands/verbs.h"

#include <gtest/gtest.h>

namespace marrowen::testing {
namespace {

TEST(Verbs, ALineSetsOffEveryStageWhoseWordItMatches) {
  struct Case {
    std::string_view line;
    unsigned verbs;
  };
  constexpr Case kCases[] = {
      {"RECITE", kVerbReturnToMerlin | kVerbRecite},  // six characters: also REC
      {"RECITE RED", kVerbRecite},
      {"REC ", kVerbReturnToMerlin},
      {"EXAMINE 4", kVerbExamine | kVerbExamHint},
      {"KILL MERLIN", kVerbAttack | kVerbSpareMerlin},
      {"KI", kVerbAttack},
      {"U", kVerbUp | kVerbFlood},
      {"UNLOCK DOOR", kVerbUnlock},
      {"EAT", kVerbEat},  // not E: the compass words are whole lines
      {"LIGHT", kVerbLook},
      {"CONSIDER", kVerbMonsterStats},
      {"DROP 9", kVerbDrop},
      {"DROP9", 0},
      {"THROW AXE", kVerbOtherGame},
      {"TAKE", kVerbOtherGame},
      {"n", kVerbLowerCase},
      {"GOTO 005", kVerbDeveloper},
      {"QUIT", kVerbQuit},
      {"QUIT ", 0},
      {"N ", 0},
      {"", 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(verbs_of(c.line), c.verbs) << '"' << c.line << '"';
  static_assert(verbs_of("RECITE") == (kVerbReturnToMerlin | kVerbRecite));
}

}  // namespace
}  // namespace marrowen::testing
