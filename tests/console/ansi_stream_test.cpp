// The ANSI stream that every terminal front end writes: the colour map and the bytes of the
// screen's pieces.
#include "console/ansi_stream.h"

#include <gtest/gtest.h>

namespace marrowen {
namespace {

TEST(AnsiStream, ColourSequences) {
  const char* expected[32] = {
      "\x1b[0;30m",   "\x1b[0;34m",   "\x1b[0;32m",   "\x1b[0;36m",   "\x1b[0;31m",
      "\x1b[0;35m",   "\x1b[0;33m",   "\x1b[0;37m",   "\x1b[0;90m",   "\x1b[0;94m",
      "\x1b[0;92m",   "\x1b[0;96m",   "\x1b[0;91m",   "\x1b[0;95m",   "\x1b[0;93m",
      "\x1b[0;97m",   "\x1b[0;5;30m", "\x1b[0;5;34m", "\x1b[0;5;32m", "\x1b[0;5;36m",
      "\x1b[0;5;31m", "\x1b[0;5;35m", "\x1b[0;5;33m", "\x1b[0;5;37m", "\x1b[0;5;90m",
      "\x1b[0;5;94m", "\x1b[0;5;92m", "\x1b[0;5;96m", "\x1b[0;5;91m", "\x1b[0;5;95m",
      "\x1b[0;5;93m", "\x1b[0;5;97m",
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
  EXPECT_EQ(on.bytes(), "\x1b[0;37mab\x1b[0;37mc\x1b[3;12H\x1b[0m\x1b[0;37md");

  AnsiStream off(false);
  off.write("a", 7);
  off.write("b", 19);
  off.reset_attributes();
  EXPECT_EQ(off.bytes(), "ab");
}

}  // namespace
}  // namespace marrowen
