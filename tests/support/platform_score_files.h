// The high-score file calls of the platform the tests are built for, so that the tests of the
// file run against the real calls on every platform.
#pragma once

#ifdef _WIN32
#include "windows/windows_score_files.h"
#else
#include "posix/posix_score_files.h"
#endif

namespace marrowen::testing {

#ifdef _WIN32
using PlatformScoreFiles = WindowsScoreFiles;
#else
using PlatformScoreFiles = PosixScoreFiles;
#endif

}  // namespace marrowen::testing
