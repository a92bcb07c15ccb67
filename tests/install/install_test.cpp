// `cmake --install` into a temporary prefix, then the installed program run from there: what a
// packager or a player who installs the game gets.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Single quotes for the shell; the paths here hold no quote of their own.
// Built by appending: g++ 12 at -O3 takes `"'" + std::string` for an overlapping copy.
std::string quoted(const fs::path& path) {
  std::string text(1, '\'');
  text += path.string();
  text += '\'';
  return text;
}

// Runs `command` with /bin/sh and returns its exit status (or -1 when it did not exit).
int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "marrowen-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    const fs::path build = fs::path(MARROWEN_BINARY).parent_path();
    install_status_ = shell("cmake --install " + quoted(build) + " --prefix " + quoted(prefix()) +
                            " > " + quoted(root_ / "install.log") + " 2>&1");
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void SetUp() override { ASSERT_EQ(install_status_, 0) << slurp(root_ / "install.log"); }

  static fs::path prefix() { return root_ / "prefix"; }

  // Runs the installed program in a directory of its own with `input` on standard input and
  // returns its exit status; its output is left in out and err.
  int run(const std::string& arguments, const std::string& input) {
    const fs::path here = root_ / ("run" + std::to_string(++runs_));
    fs::create_directories(here);
    std::ofstream(here / "in", std::ios::binary) << input;
    const int status =
        shell("cd " + quoted(here) + " && env -u NO_COLOR TERM=xterm " +
              quoted(prefix() / MARROWEN_INSTALL_BINDIR / "marrowen") + " " + arguments + " < in > out 2> err");
    out = slurp(here / "out");
    err = slurp(here / "err");
    left_behind.clear();
    for (const auto& entry : fs::directory_iterator(here)) {
      const std::string name = entry.path().filename().string();
      if (name != "in" && name != "out" && name != "err") left_behind.push_back(name);
    }
    return status;
  }

  std::string out;
  std::string err;
  std::vector<std::string> left_behind;

 private:
  static inline fs::path root_;
  static inline int install_status_ = -1;
  int runs_ = 0;
};

TEST_F(Installed, ProgramManualPageAndReadmeLandInTheirPlaces) {
  const fs::path program = prefix() / MARROWEN_INSTALL_BINDIR / "marrowen";
  ASSERT_TRUE(fs::exists(program));
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);

  const fs::path source = MARROWEN_SOURCE_DIR;
  const fs::path manual = prefix() / "share/man/man6/marrowen.6";
  ASSERT_TRUE(fs::exists(manual));
  EXPECT_EQ(slurp(manual), slurp(source / "docs/marrowen.6"));
  const fs::path readme = prefix() / "share/doc/marrowen/README.md";
  ASSERT_TRUE(fs::exists(readme));
  EXPECT_EQ(slurp(readme), slurp(source / "README.md"));
}

TEST_F(Installed, ManualPageFormatsWithoutWarnings) {
  if (shell("command -v groff > /dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
  const fs::path log = prefix() / "groff.log";
  EXPECT_EQ(shell("groff -ww -z -man " + quoted(prefix() / "share/man/man6/marrowen.6") + " 2> " +
                  quoted(log)),
            0);
  EXPECT_EQ(slurp(log), "");
}

TEST_F(Installed, InstalledProgramRuns) {
  EXPECT_EQ(run("--version", ""), 0);
  EXPECT_EQ(out, "marrowen 1.12\n");

  // Title screen, name, screen mode: the first room, then the input ends at the prompt.
  EXPECT_EQ(run("--seed 1", "\nAnn\nY\n"), 0) << err;
  EXPECT_NE(out.find("Enter your name:Ann\n"), std::string::npos) << out;
  EXPECT_NE(out.find("You are in the courtyard of a castle\n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(left_behind.empty()) << left_behind.front();  // no high-score file, no lock
}

}  // namespace
