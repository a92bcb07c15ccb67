// The ANSI stream that every terminal front end writes: the colour map and the bytes of the
// screen's pieces.
#include "console/ansi_stream.h"

#include <gtest/gtest.h>

namespace marrowen {
namespace {

TEST(AnsiStream, ColourSequences) {
  const char* expected[32] = {
      "\x1b[0;30;40m",   "\x1b[0;34;40m",   "\x1b[0;32;40m",   "\x1b[0;36;40m",   "\x1b[0;31;40m",
      "\x1b[0;35;40m",   "\x1b[0;33;40m",   "\x1b[0;37;40m",   "\x1b[0;90;40m",   "\x1b[0;94;40m",
      "\x1b[0;92;40m",   "\x1b[0;96;40m",   "\x1b[0;91;40m",   "\x1b[0;95;40m",   "\x1b[0;93;40m",
      "\x1b[0;97;40m",   "\x1b[0;5;30;40m", "\x1b[0;5;34;40m", "\x1b[0;5;32;40m", "\x1b[0;5;36;40m",
      "\x1b[0;5;31;40m", "\x1b[0;5;35;40m", "\x1b[0;5;33;40m", "\x1b[0;5;37;40m", "\x1b[0;5;90;40m",
      "\x1b[0;5;94;40m", "\x1b[0;5;92;40m", "\x1b[0;5;96;40m", "\x1b[0;5;91;40m", "\x1b[0;5;95;40m",
      "\x1b[0;5;93;40m", "\x1b[0;5;97;40m",
  };
  for (int colour = 0; colour < 32; ++colour) {
    EXPECT_EQ(colour_sequence(colour), expected[colour]) << colour;
  }
  EXPECT_EQ(colour_sequence(-1), "");
  EXPECT_EQ(colour_sequence(32), "");
}

TEST(AnsiStream, SendsAColourOnlyWhenItChangesAndNoneWithColourOff) {
  AnsiStream on(true);
  on.write("a", 7);
  on.write("b", 7);
  on.write("", 10);
  on.forget_colour();
  on.write("c", 7);
  on.move_to(3, 12);
  on.reset_attributes();
  on.write("d", 7);
  EXPECT_EQ(on.bytes(), "\x1b[0;37;40mab\x1b[0;37;40mc\x1b[3;12H\x1b[0m\x1b[0;37;40md");

  AnsiStream off(false);
  off.clear();
  off.write("a", 7);
  off.write("b", 19);
  off.reset_attributes();
  EXPECT_EQ(off.bytes(), "\x1b[H\x1b[2Jab");  // the terminal's own colours
}

TEST(AnsiStream, AClearFillsTheScreenWithBlackWhateverColourWasSet) {
  AnsiStream stream(true);
  stream.clear();  // before any colour: the terminal's background until now
  stream.write("a", 14);
  stream.clear();  // the background of every colour is black already
  stream.forget_colour();
  stream.clear();
  EXPECT_EQ(stream.bytes(),
            "\x1b[0;40m\x1b[H\x1b[2J\x1b[0;93;40ma\x1b[H\x1b[2J\x1b[0;40m\x1b[H\x1b[2J");
}

}  // namespace
}  // namespace marrowen
