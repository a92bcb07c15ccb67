// The real generator gives the odds the fight is built on.
#include <gtest/gtest.h>

#include <cmath>

#include "console/random.h"

namespace marrowen::testing {
namespace {

// A one-in-N chance (draw(N) = 1) over many draws lies within five standard deviations of 1/N.
TEST(Draw, OneInNHappensAboutOnceInNDraws) {
  RandomSource random(20260101);
  constexpr int kDraws = 2'000'000;
  for (const double n : {2.0, 12.0, 150.0, 1000.0}) {
    int ones = 0;
    for (int i = 0; i < kDraws; ++i) ones += one_in(random, n) ? 1 : 0;
    const double p = 1 / n;
    const double sigma = std::sqrt(kDraws * p * (1 - p));
    EXPECT_NEAR(ones, kDraws * p, 5 * sigma) << "N = " << n;
  }
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(one_in(random, 1));
}

}  // namespace
}  // namespace marrowen::testing
