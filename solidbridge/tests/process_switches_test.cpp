// Process-wide switches, through a second process (solidbridge_switch_peer):
// performance-log events around drawing solids and their face polygons,
// with and without OVPERFLOG (read once, when the modeler loads), and the
// QVX switch's faceting of standard displays (once on, it stays on).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The peer's lines that start with the prefix (which is cut off), from its
// one test; exitCode gets its exit status (-1 when it did not run).
std::vector<std::string> peerLines(const std::string& test, const std::string& prefix, bool perfLog, int& exitCode) {
  exitCode = -1;
  const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::string program = (bin / "solidbridge_switch_peer").string();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "OVPERFLOG=", 10) != 0 && std::strncmp(*e, "GTEST_", 6) != 0) env.emplace_back(*e);
  if (perfLog) env.emplace_back("OVPERFLOG=1");
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string filter = "--gtest_filter=SwitchPeer." + test;
  char* args[] = {const_cast<char*>(program.c_str()), filter.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::vector<std::string> lines;
  FILE* output = fdopen(out[0], "r");
  char line[512];
  while (output && std::fgets(line, sizeof line, output)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    if (s.rfind(prefix, 0) == 0) lines.push_back(s.substr(prefix.size()));
  }
  if (output) fclose(output);
  int status = 0;
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  return lines;
}

std::vector<std::string> peerEvents(bool perfLog, int& exitCode) {
  return peerLines("DrawsABoxShaded", "event ", perfLog, exitCode);
}

TEST(PerfLogEvents, ArePairedWithOvperflogAtLoadAndAbsentWithout) {
  int exitCode = -1;
  EXPECT_TRUE(peerEvents(false, exitCode).empty());
  EXPECT_EQ(exitCode, 0);

  const std::vector<std::string> events = peerEvents(true, exitCode);
  EXPECT_EQ(exitCode, 0);
  // Every start is ended by the next end of its kind, nested properly.
  std::vector<std::string> open;
  int facePolygons = 0, shells = 0;
  for (const std::string& e : events) {
    const size_t space = e.rfind(' ');
    ASSERT_NE(space, std::string::npos) << e;
    const std::string name = e.substr(0, space), what = e.substr(space + 1);
    if (what == "start") {
      open.push_back(name);
      facePolygons += name == "GetFacePolygons";
      shells += name == "SolidShell";
    } else {
      ASSERT_EQ(what, "end") << e;
      ASSERT_FALSE(open.empty()) << e;
      EXPECT_EQ(open.back(), name);
      open.pop_back();
    }
  }
  EXPECT_TRUE(open.empty());
  EXPECT_EQ(facePolygons, 6) << "one per face of the box";
  EXPECT_GE(shells, 1);
}

TEST(QvxSwitch, FacetsAStandardDisplayOnlyWhileSilhouettesShow) {
  int exitCode = -1;
  const std::vector<std::string> runs =
      peerLines("UpdatesStandardDisplaysBeforeAndAfterTheQvxSwitch", "facets ", false, exitCode);
  EXPECT_EQ(exitCode, 0);
  // qvx, dispSilh, faceting runs
  EXPECT_EQ(runs, (std::vector<std::string>{"0 0 0", "0 1 0", "1 0 0", "1 1 1"}));
}

}  // namespace
