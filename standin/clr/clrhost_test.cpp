// The runtime started once per process, and every refusal a status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "clr/clrhost.h"
#include "standin/common/text.h"

namespace {

namespace fs = std::filesystem;

// An assembly of the shared framework, to load by path.
std::u16string frameworkAssembly(const char* name) {
  // Looks through the version folders in whatever order the file system lists them and takes the
  // first that has the file. With several versions installed, which one is used is therefore open.
  for (const auto& dir : fs::directory_iterator(std::string(HF_DOTNET_ROOT) + "/shared/Microsoft.NETCore.App")) {
    fs::path candidate = dir.path() / name;
    if (fs::exists(candidate)) return standin::fromUtf8(candidate.string());
  }
  // Empty when no version has the file; the tests assert against that before they load it.
  return u"";
}

class ClrRuntime : public ::testing::Test {
 protected:
  // Starts the runtime before the first test runs. The tests share it and none of them stops it,
  // so they do not depend on their order.
  static void SetUpTestSuite() { ASSERT_EQ(Clr::clrStart(), Clr::eOk); }
};

TEST_F(ClrRuntime, StartsOnceAndReusesTheRunningRuntime) {
  EXPECT_TRUE(Clr::clrIsStarted());
  EXPECT_EQ(Clr::clrStart(), Clr::eOk);
  EXPECT_EQ(Clr::clrStart(), Clr::eOk);
}

TEST_F(ClrRuntime, LoadsAssembliesByPathIntoTheDefaultContext) {
  std::u16string path = frameworkAssembly("System.Collections.dll");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(Clr::clrLoadAssembly(path.c_str()), Clr::eOk);
  // Loading the same path again succeeds as well, since the default context already holds that
  // assembly.
  EXPECT_EQ(Clr::clrLoadAssembly(path.c_str()), Clr::eOk);
}

TEST_F(ClrRuntime, FilesThatAreNotAssembliesGiveAStatus) {
  // The process id keeps runs that overlap from sharing a folder.
  fs::path dir = fs::temp_directory_path() / ("clrhost_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the load reads it.
  std::ofstream(dir / "notes.dll") << "not an assembly, just text";
  EXPECT_EQ(Clr::clrLoadAssembly(standin::fromUtf8((dir / "notes.dll").string()).c_str()), Clr::eNotAnAssembly);
  // Opening the stream is enough to create a file of zero bytes.
  std::ofstream(dir / "empty.dll");
  EXPECT_EQ(Clr::clrLoadAssembly(standin::fromUtf8((dir / "empty.dll").string()).c_str()), Clr::eNotAnAssembly);
  // A native library is no assembly either.
  std::u16string native = frameworkAssembly("libcoreclr.so");
  ASSERT_FALSE(native.empty());
  EXPECT_EQ(Clr::clrLoadAssembly(native.c_str()), Clr::eNotAnAssembly);
  // This path and the folder below both fail the check for a regular file, so the runtime is not
  // asked about them.
  EXPECT_EQ(Clr::clrLoadAssembly(standin::fromUtf8((dir / "missing.dll").string()).c_str()), Clr::eAssemblyNotFound);
  EXPECT_EQ(Clr::clrLoadAssembly(standin::fromUtf8(dir.string()).c_str()), Clr::eAssemblyNotFound);
  fs::remove_all(dir);
}

TEST_F(ClrRuntime, MissingEntryPointsGiveAStatus) {
  // A non-null start value shows that a refusal clears the result.
  void* fn = reinterpret_cast<void*>(1);
  EXPECT_EQ(Clr::clrGetEntryPoint(u"System.Object, System.Private.CoreLib", u"NoSuchMethod", &fn),
            Clr::eEntryPointNotFound);
  EXPECT_EQ(fn, nullptr);
  EXPECT_EQ(Clr::clrGetEntryPoint(u"No.Such.Type, System.Private.CoreLib", u"Run", &fn), Clr::eEntryPointNotFound);
  EXPECT_EQ(Clr::clrGetEntryPoint(u"Some.Type, NoSuchAssembly", u"Run", &fn), Clr::eEntryPointNotFound);
  // A static method that is not marked for native callers.
  EXPECT_EQ(Clr::clrGetEntryPoint(u"System.GC, System.Private.CoreLib", u"Collect", &fn), Clr::eEntryPointNotFound);
}

TEST_F(ClrRuntime, MissingArgumentsGiveAStatus) {
  void* fn = nullptr;
  // Arguments are checked before any lookup, so the made-up names below play no part in the
  // answer.
  EXPECT_EQ(Clr::clrLoadAssembly(nullptr), Clr::eInvalidArgument);
  EXPECT_EQ(Clr::clrLoadAssembly(u""), Clr::eInvalidArgument);
  EXPECT_EQ(Clr::clrGetEntryPoint(nullptr, u"Run", &fn), Clr::eInvalidArgument);
  EXPECT_EQ(Clr::clrGetEntryPoint(u"A, B", u"", &fn), Clr::eInvalidArgument);
  EXPECT_EQ(Clr::clrGetEntryPoint(u"A, B", u"Run", nullptr), Clr::eInvalidArgument);
}

}  // namespace
