/*
 * Runs the loader through its Win32 calls against real test modules beside the test program and in
 * its en-US and system32 folders. Expected load addresses come from dladdr and expected paths from
 * /proc/self/exe, so the answers are not checked against the API under test. The test module and
 * the tests talk through environment variables: one collects the entry point's calls, the other
 * makes it refuse the attach. The fixture clears these and the loader's test settings around each
 * test but releases no modules, so a test has to free every reference it takes or the next one
 * finds the module still loaded.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing.h"
#include "win/windows.h"

namespace sw = standin::win;
using standin::toUtf8;

namespace {

// readlink writes no terminator, so the string is built from the returned length; a failure gives
// an empty string.
std::string exePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Taken from the executable and not from the current folder, so it stays right after
// enterFolder().
std::string binFolder() { return std::filesystem::path(exePath()).parent_path().string(); }
std::u16string winBin() { return sw::toWindowsPath(binFolder()); }

// The module's file name as GetModuleFileNameW gives it, in UTF-8 for messages.
std::string fileName(HMODULE module) {
  // The returned length leaves out the terminator, and it is 0 for a refused handle, which gives
  // an empty string here.
  WCHAR buf[1024];
  DWORD n = GetModuleFileNameW(module, buf, 1024);
  return toUtf8(std::u16string(buf, n));
}

// The separator is added here, so the relative part starts without one, as in
// "en-US\hftestsub.dll".
std::string winBinFile(std::u16string_view relative) { return toUtf8(winBin() + u"\\" + std::u16string(relative)); }

// What the test module's entry point has been told, in order.
std::string entryLog() {
  // An unset variable reads as an empty log, which is how the tests see that the entry point was
  // not run.
  const char* log = std::getenv("HF_TESTMOD_LOG");
  return log ? log : "";
}

// Gives 0 for an address outside any mapped module; the case tables use the same 0 for "not
// found".
uintptr_t baseOf(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) ? reinterpret_cast<uintptr_t>(info.dli_fbase) : 0;
}

// A template, so that functions of any signature can be handed to dladdr, which wants an object
// pointer.
template <typename F>
const void* addressOf(F* function) {
  return reinterpret_cast<const void*>(function);
}

// The integer form lets a handle be compared with a dladdr base and its low bits be tested.
uintptr_t value(HMODULE module) { return reinterpret_cast<uintptr_t>(module); }

}  // namespace

// Shared fixture. The aliases below only give the groups of tests their own suite names; they all
// run this set-up and tear-down.
class ModuleTest : public ::testing::Test {
 protected:
  // Also reset before the test, so that variables inherited from the environment cannot change the
  // entry point's log or its answer.
  void SetUp() override { reset(); }
  void TearDown() override {
    // Empty means that enterFolder() was not called and there is nothing to restore.
    if (!savedCwd.empty()) {
      EXPECT_EQ(chdir(savedCwd.c_str()), 0);
    }
    reset();
  }
  // Module references survive this: resetModules() clears records, injected failures and folders
  // but not the table of loads.
  void reset() {
    sw::test::resetPaths();
    sw::test::resetModules();
    unsetenv("HF_TESTMOD_LOG");
    unsetenv("HF_TESTMOD_FAIL_ATTACH");
  }
  // Makes a folder the current one, for the stand-in and the process alike.
  void enterFolder(const std::string& host) {
    // Saved before the change, so TearDown() can go back even when a later step fails. A second
    // call in one test would overwrite the folder to return to.
    savedCwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(host.c_str()), 0);
    DWORD error = 0;
    ASSERT_TRUE(sw::setCurrentDirectory(sw::toWindowsPath(host), error)) << error;
  }
  std::string savedCwd;
};

using ModuleLoading = ModuleTest;
using ModuleHandles = ModuleTest;
using ModuleReferences = ModuleTest;
using ModuleExports = ModuleTest;
using ModuleFileNames = ModuleTest;
using ModuleErrors = ModuleTest;
using ModuleDataFiles = ModuleTest;
using ModuleTestInterface = ModuleTest;

TEST_F(ModuleLoading, AbsolutePathGivesTheModulesLoadAddress) {
  std::u16string path = winBin() + u"\\hftestmod.dll";
  HMODULE h = LoadLibraryW(path.c_str());
  ASSERT_NE(h, nullptr) << GetLastError();
  auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(h, "hftest_add"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  // The handle has to be the module's load address itself, as dladdr reports it for a function
  // inside the module.
  EXPECT_EQ(value(h), baseOf(addressOf(add)));
  EXPECT_EQ(GetModuleHandleW(u"hftestmod.dll"), h);
  EXPECT_EQ(fileName(h), toUtf8(path));
  EXPECT_TRUE(FreeLibrary(h));
  // The only reference is gone, so a module still found here would mean that the load took one too
  // many.
  EXPECT_EQ(GetModuleHandleW(u"hftestmod.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleLoading, RelativeNamesResolveAgainstTheCallersFolderNotTheCurrentOne) {
  // en-US holds hftestsub.dll, so a search of the current folder would wrongly find the bare
  // "hftestsub.dll" that has to fail below.
  enterFolder(binFolder() + "/en-US");
  struct Case {
    std::u16string name;
    std::u16string file;  // below the test program's folder; empty: not found
  } cases[] = {
      {u"hftestmod.dll", u"hftestmod.dll"},
      {u"HFTESTMOD", u"hftestmod.dll"},
      {u".\\hftestmod.dll", u"hftestmod.dll"},
      {u"en-US\\hftestsub.dll", u"en-US\\hftestsub.dll"},
      {u"EN-us/HfTestSub", u"en-US\\hftestsub.dll"},
      {u"en-US\\..\\hftestmod.dll", u"hftestmod.dll"},
      {u"hftestsub.dll", u""},
      {u"hftestmod.", u""},  // a trailing dot: no ".dll" appended
      {u".\\hftestsub.dll", u""},
      {u"en-US\\hftestmod.dll", u""},
      {u"nothere.dll", u""},
  };
  // For example, "EN-us/HfTestSub" gets ".dll" appended, then matches en-US\hftestsub.dll despite
  // its case and slash. ".\hftestsub.dll" is looked for beside the program, where there is none,
  // although the current folder has one.
  for (const auto& c : cases) {
    // A value no call here reports, so a failing load that forgot to set its error would show.
    SetLastError(0xdeadbeef);
    HMODULE h = LoadLibraryW(c.name.c_str());
    if (c.file.empty()) {
      EXPECT_EQ(h, nullptr) << toUtf8(c.name) << " loaded " << fileName(h);
      EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << toUtf8(c.name);
      continue;
    }
    ASSERT_NE(h, nullptr) << toUtf8(c.name) << ": error " << GetLastError();
    EXPECT_EQ(fileName(h), winBinFile(c.file)) << toUtf8(c.name);
    // Freed within the loop, so that the next name is searched for on disk and not matched to a
    // module that is still loaded.
    EXPECT_TRUE(FreeLibrary(h));
  }
}

TEST_F(ModuleLoading, AModuleInASubfolderLoadsBareNamesFromItsOwnFolder) {
  HMODULE sub = LoadLibraryW(u"en-US\\hftestsub.dll");
  ASSERT_NE(sub, nullptr) << GetLastError();
  // The load is then made by code inside hftestsub.dll, which makes en-US the caller's folder.
  auto loadFromSub = reinterpret_cast<HMODULE (*)(LPCWSTR)>(GetProcAddress(sub, "hftestsub_load"));
  ASSERT_NE(loadFromSub, nullptr);

  HMODULE fromSub = loadFromSub(u"hftestres.dll");
  ASSERT_NE(fromSub, nullptr) << GetLastError();
  EXPECT_EQ(fileName(fromSub), winBinFile(u"en-US\\hftestres.dll"));
  // Has to come before the next load: while this copy is loaded, the bare name would match it
  // instead of the one beside the program.
  EXPECT_TRUE(FreeLibrary(fromSub));

  HMODULE fromTests = LoadLibraryW(u"hftestres.dll");
  ASSERT_NE(fromTests, nullptr) << GetLastError();
  EXPECT_EQ(fileName(fromTests), winBinFile(u"hftestres.dll"));
  EXPECT_TRUE(FreeLibrary(fromTests));
  // Freed last, because loadFromSub points into this module's code.
  EXPECT_TRUE(FreeLibrary(sub));
}

TEST_F(ModuleLoading, ABareNameFirstMatchesAModuleAlreadyLoaded) {
  // A file of the same name lies beside the program, so the second load shows that a loaded module
  // wins over the folder search.
  HMODULE other = LoadLibraryW(u"en-US\\hftestres.dll");
  ASSERT_NE(other, nullptr) << GetLastError();
  HMODULE byName = LoadLibraryW(u"HFTESTRES.DLL");
  EXPECT_EQ(byName, other) << fileName(byName);
  // A trailing dot means no extension: that names another module.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"hftestres."), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // Both loads returned the same handle, but each took a reference and needs its own free.
  EXPECT_TRUE(FreeLibrary(byName));
  EXPECT_TRUE(FreeLibrary(other));
}

TEST_F(ModuleLoading, BareNamesAlsoSearchTheDllDirectoryAndTheSystemFolder) {
  // The file is found in system32 below the program's folder, which the bare name itself does not
  // mention.
  HMODULE system = LoadLibraryW(u"hftestsys.dll");
  ASSERT_NE(system, nullptr) << GetLastError();
  EXPECT_EQ(fileName(system), winBinFile(u"system32\\hftestsys.dll"));
  EXPECT_TRUE(FreeLibrary(system));

  // Fails before the folder is set, so the success below can only come from SetDllDirectoryW.
  EXPECT_EQ(LoadLibraryW(u"hftestsub.dll"), nullptr);
  // Given as "EN-US", yet the module's file name comes back with the folder's real spelling,
  // "en-US".
  ASSERT_TRUE(SetDllDirectoryW((winBin() + u"\\EN-US").c_str()));
  HMODULE sub = LoadLibraryW(u"hftestsub.dll");
  ASSERT_NE(sub, nullptr) << GetLastError();
  EXPECT_EQ(fileName(sub), winBinFile(u"en-US\\hftestsub.dll"));
  EXPECT_TRUE(FreeLibrary(sub));

  // Null removes the folder again, and the same bare name has to fail as it did at first.
  ASSERT_TRUE(SetDllDirectoryW(nullptr));
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"hftestsub.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleHandles, LinkTimeModulesAreFoundByNameAsWindowsMatchesNames) {
  Dl_info info{};
  ASSERT_NE(dladdr(addressOf(&GetLastError), &info), 0);
  uintptr_t win = reinterpret_cast<uintptr_t>(info.dli_fbase);
  std::u16string winPath = sw::toWindowsPath(info.dli_fname);
  std::u16string otherSpelling = standin::upper(winPath);
  // With the upper case above, this gives a path that differs from the real one in letter case and
  // slashes but has to match it.
  for (auto& c : otherSpelling)
    if (c == u'\\') c = u'/';
  uintptr_t self = baseOf(addressOf(&exePath));
  std::u16string exe = standin::fromUtf8(std::filesystem::path(exePath()).filename().string());

  struct Case {
    std::u16string name;
    uintptr_t base;  // 0: not found
  } cases[] = {
      {u"libstandin_win.so", win},
      {u"LIBSTANDIN_WIN.SO", win},
      {winPath, win},
      {otherSpelling, win},
      {exe + u".", self},  // a trailing dot: no ".dll" appended
      {exe, 0},            // looked for as exe + ".dll"
      {u"libstandin_win", 0},
      {u"hftestmod.dll", 0},  // not loaded
      {u"C:\\nowhere\\libstandin_win.so", 0},
  };
  // "libstandin_win" fails because it becomes "libstandin_win.dll". The C:\nowhere name fails
  // because a name with a folder is compared as a full path, so an equal file name is not enough.
  for (const auto& c : cases) {
    SetLastError(0);
    HMODULE h = GetModuleHandleW(c.name.c_str());
    EXPECT_EQ(value(h), c.base) << toUtf8(c.name);
    if (c.base == 0) {
      EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << toUtf8(c.name);
    }
  }
  EXPECT_EQ(value(GetModuleHandleW(nullptr)), self);
}

TEST_F(ModuleHandles, AnAddressFindsTheModuleThatHoldsIt) {
  // A stack variable: a valid address that belongs to no module.
  int local = 0;
  struct Case {
    const void* address;
    uintptr_t base;
  } cases[] = {
      {addressOf(&GetLastError), baseOf(addressOf(&GetLastError))},
      {addressOf(&exePath), baseOf(addressOf(&exePath))},
      {&local, 0},
      {nullptr, 0},
  };
  for (const auto& c : cases) {
    // Starts non-null, so the check below proves that a failed call clears the handle.
    HMODULE h = reinterpret_cast<HMODULE>(1);
    SetLastError(0);
    // The address travels in the name parameter. The reference count is left alone, so nothing has
    // to be freed.
    BOOL ok = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 static_cast<LPCWSTR>(c.address), &h);
    if (c.address == nullptr) {
      // No name at all means the main program.
      EXPECT_TRUE(ok);
      EXPECT_EQ(h, GetModuleHandleW(nullptr));
    } else if (c.base == 0) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(h, nullptr);
      EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    } else {
      EXPECT_TRUE(ok);
      EXPECT_EQ(value(h), c.base);
    }
  }
}

TEST_F(ModuleHandles, BadGetModuleHandleExArgumentsAreRejected) {
  struct Case {
    DWORD flags;
    bool withOut;
  } cases[] = {
      {GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, true},
      {0x8, true},
      {GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, false},
  };
  for (const auto& c : cases) {
    HMODULE h = reinterpret_cast<HMODULE>(1);
    SetLastError(0);
    // The named module is mapped, so the refusal can only be due to the flags or the missing out
    // pointer.
    EXPECT_FALSE(GetModuleHandleExW(c.flags, u"libstandin_win.so", c.withOut ? &h : nullptr)) << c.flags;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.flags;
    // Refused arguments still clear the handle when there is somewhere to write it.
    if (c.withOut) {
      EXPECT_EQ(h, nullptr);
    }
  }
}

TEST_F(ModuleReferences, EntryPointSeesTheFirstLoadAndTheLastFree) {
  HMODULE first = LoadLibraryW(u"hftestmod.dll");
  ASSERT_NE(first, nullptr) << GetLastError();
  // A full path in another letter case reaches the same module: the count goes from 1 to 2 and the
  // entry point is not called again.
  HMODULE second = LoadLibraryW((winBin() + u"\\HFTESTMOD.DLL").c_str());
  EXPECT_EQ(second, first);
  EXPECT_EQ(entryLog(), "attach;");
  auto instance = reinterpret_cast<HINSTANCE (*)()>(GetProcAddress(first, "hftest_instance"));
  auto disabled = reinterpret_cast<BOOL (*)()>(GetProcAddress(first, "hftest_thread_calls_disabled"));
  ASSERT_TRUE(instance && disabled);
  // The instance the module reports has to be the handle the loader gave its caller.
  EXPECT_EQ(instance(), first);
  EXPECT_TRUE(disabled());

  // Takes the count from 2 to 1, so the module stays and no detach is sent; the free of second
  // takes it to 0.
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleW(u"hftestmod.dll"), first);
  EXPECT_EQ(entryLog(), "attach;");
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(GetModuleHandleW(u"hftestmod.dll"), nullptr);
  EXPECT_EQ(entryLog(), "attach;detach;");
}

TEST_F(ModuleReferences, GetModuleHandleExAddsAReferenceUnlessToldNotTo) {
  HMODULE h = LoadLibraryW(u"hftestmod.dll");
  ASSERT_NE(h, nullptr) << GetLastError();
  HMODULE counted = nullptr, uncounted = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(0, u"hftestmod", &counted));
  // Adds no reference: the count is 1 from the load plus 1 for counted, so the two frees below
  // have to unload the module.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, u"hftestmod", &uncounted));
  EXPECT_EQ(counted, h);
  EXPECT_EQ(uncounted, h);

  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(GetModuleHandleW(u"hftestmod.dll"), h);
  EXPECT_TRUE(FreeLibrary(counted));
  EXPECT_EQ(GetModuleHandleW(u"hftestmod.dll"), nullptr);
  EXPECT_EQ(entryLog(), "attach;detach;");
}

TEST_F(ModuleReferences, AnEntryPointRefusingTheAttachFailsTheLoad) {
  // Has to be set before the load, since the entry point runs inside LoadLibraryW.
  setenv("HF_TESTMOD_FAIL_ATTACH", "1", 1);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"hftestmod.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  // A refused attach is followed by a detach call before the load reports its failure.
  EXPECT_EQ(entryLog(), "attach;detach;");
  EXPECT_EQ(GetModuleHandleW(u"hftestmod.dll"), nullptr);

  // The same module has to load normally afterwards, which shows that the failed attempt left
  // nothing behind. The log is not cleared in between, so it ends with both pairs.
  unsetenv("HF_TESTMOD_FAIL_ATTACH");
  HMODULE h = LoadLibraryW(u"hftestmod.dll");
  ASSERT_NE(h, nullptr) << GetLastError();
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(entryLog(), "attach;detach;attach;detach;");
}

TEST_F(ModuleExports, ExportsAreFoundByExactNameAndByOrdinal) {
  HMODULE h = LoadLibraryW(u"hftestmod.dll");
  ASSERT_NE(h, nullptr) << GetLastError();
  struct Case {
    LPCSTR name;
    // Printed in place of name, which for an ordinal is a small number in a pointer and cannot be
    // read as a string.
    const char* label;
    bool found;
  } cases[] = {
      {"hftest_add", "hftest_add", true},
      {MAKEINTRESOURCEA(7), "ordinal 7", true},
      {"HFTEST_ADD", "HFTEST_ADD", false},  // export names are case-sensitive
      {"missing", "missing", false},
      {"malloc", "malloc (a dependency's)", false},
      {MAKEINTRESOURCEA(8), "ordinal 8", false},
      {nullptr, "null", false},
  };
  // "malloc" can be reached through the module's dependencies, so the lookup has to accept only
  // what the module itself exports. A null name is the same value as ordinal 0.
  for (const auto& c : cases) {
    SetLastError(0);
    FARPROC f = GetProcAddress(h, c.name);
    EXPECT_EQ(f != nullptr, c.found) << c.label;
    if (!c.found) {
      EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND) << c.label;
    }
  }
  // Calling it proves that ordinal 7 leads to the right function and not merely to some address: 3
  // times 4 gives 12.
  auto multiply = reinterpret_cast<int (*)(int, int)>(GetProcAddress(h, MAKEINTRESOURCEA(7)));
  ASSERT_NE(multiply, nullptr);
  EXPECT_EQ(multiply(3, 4), 12);
  EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ModuleExports, ANullModuleMeansTheProgramAndABadOneIsNotFound) {
  // The error tells the two cases apart: for null the program was searched and lacks the export,
  // while 0x10 is no module at all.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(nullptr, "no_such_export"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x10), "hftest_add"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleFileNames, ShortBuffersAreTruncatedAndTerminated) {
  HMODULE h = LoadLibraryW(u"hftestmod.dll");
  ASSERT_NE(h, nullptr) << GetLastError();
  std::u16string full = winBin() + u"\\hftestmod.dll";
  // Length without the terminator, so n + 1 is the smallest buffer that holds the whole path.
  auto n = static_cast<DWORD>(full.size());
  struct Case {
    DWORD size;
    DWORD result;
    std::u16string text;
    DWORD error;
  } cases[] = {
      {n + 10, n, full, ERROR_SUCCESS},
      {n + 1, n, full, ERROR_SUCCESS},
      {n, n, full.substr(0, n - 1), ERROR_INSUFFICIENT_BUFFER},
      {1, 1, u"", ERROR_INSUFFICIENT_BUFFER},
      {0, 0, u"#", ERROR_INSUFFICIENT_BUFFER},  // nothing written
  };
  // At size n the call writes n - 1 characters and a terminator and returns n, the buffer size. At
  // size 1 only the terminator fits. The full-path rows expect ERROR_SUCCESS, so success has to
  // overwrite the earlier error.
  for (const auto& c : cases) {
    // Larger than the biggest size passed, and filled with '#' so that untouched characters can be
    // recognised.
    std::u16string buf(n + 16, u'#');
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetModuleFileNameW(h, buf.data(), c.size), c.result) << "size " << c.size;
    EXPECT_EQ(GetLastError(), c.error) << "size " << c.size;
    EXPECT_EQ(toUtf8(buf.substr(0, c.text.size())), toUtf8(c.text)) << "size " << c.size;
    // With size 0 not even a terminator may be written; the comparison above then expects the
    // first '#' to be intact.
    if (c.size > 0) {
      EXPECT_EQ(buf[c.text.size()], 0) << "size " << c.size;
    }
  }
  EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ModuleFileNames, TheProgramForNullAndNothingForABadHandle) {
  EXPECT_EQ(fileName(nullptr), toUtf8(sw::toWindowsPath(exePath())));
  // The marker shows that a refused handle leaves the caller's buffer as it was.
  WCHAR buf[16] = {u'#'};
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x10), buf, 16), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(buf[0], u'#');
}

TEST_F(ModuleFileNames, AHostExecutablePathSetByATestNamesTheProgram) {
  const std::u16string hostExe = u"C:\\Program Files\\Host\\host.exe";
  sw::test::setHostExecutablePath(hostExe);
  EXPECT_EQ(fileName(nullptr), toUtf8(hostExe));
  // The set path applies to the program's real handle as well as to null.
  EXPECT_EQ(fileName(GetModuleHandleW(nullptr)), toUtf8(hostExe));
  // Other modules keep their own names; a reset gives the program's own back.
  HMODULE other = LoadLibraryW((winBin() + u"\\hftestmod.dll").c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(fileName(other), winBinFile(u"hftestmod.dll"));
  EXPECT_TRUE(FreeLibrary(other));
  sw::test::resetModules();
  EXPECT_EQ(fileName(nullptr), toUtf8(sw::toWindowsPath(exePath())));
}

TEST_F(ModuleErrors, BadNamesArgumentsAndFilesFailWithWindowsErrors) {
  // The process id keeps test programs running at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("modules_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the text is in the file before any
  // load reads it.
  std::ofstream(folder / "notamodule.dll") << "not a module";
  std::ofstream(folder / "empty.dll");
  std::u16string text = sw::toWindowsPath((folder / "notamodule.dll").string());
  std::u16string empty = sw::toWindowsPath((folder / "empty.dll").string());
  std::u16string good = winBin() + u"\\hftestmod.dll";
  // 3 + 300 + 4 = 307 characters, beyond the 260 of MAX_PATH, so the length is reported and not a
  // missing file.
  std::u16string tooLong = u"C:\\" + std::u16string(300, u'a') + u".dll";
  struct Case {
    const WCHAR* name;
    HANDLE file;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {nullptr, nullptr, 0, ERROR_INVALID_PARAMETER},
      {good.c_str(), reinterpret_cast<HANDLE>(1), 0, ERROR_INVALID_PARAMETER},
      {good.c_str(), nullptr, 0x10000000, ERROR_INVALID_PARAMETER},
      {u"C:\\no\\such\\folder\\x.dll", nullptr, 0, ERROR_MOD_NOT_FOUND},
      {u"C:\\no\\such\\folder\\x.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE, ERROR_MOD_NOT_FOUND},
      {u"", nullptr, 0, ERROR_MOD_NOT_FOUND},
      {tooLong.c_str(), nullptr, 0, ERROR_FILENAME_EXCED_RANGE},
      {text.c_str(), nullptr, 0, ERROR_BAD_EXE_FORMAT},
      {text.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE, ERROR_BAD_EXE_FORMAT},
      {empty.c_str(), nullptr, 0, ERROR_BAD_EXE_FORMAT},
      {empty.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE, ERROR_BAD_EXE_FORMAT},
  };
  // The rows with the good path vary one argument at a time, so the error has to come from that
  // argument. The names point into the strings above, which have to outlive the table.
  for (const auto& c : cases) {
    std::string label = c.name ? toUtf8(c.name) : "null";
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(c.name, c.file, c.flags), nullptr) << label;
    EXPECT_EQ(GetLastError(), c.error) << label << " flags " << c.flags;
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ModuleErrors, BadHandlesAreRefused) {
  SetLastError(0);
  // Null stands for the program in other calls, but here it is refused, with an error of its own.
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // 0x1001 has the low bit set like a data-file handle, but no load is held under that value.
  for (HMODULE bad : {reinterpret_cast<HMODULE>(0x10), reinterpret_cast<HMODULE>(0x1001)}) {
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(bad));
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    SetLastError(0);
    EXPECT_FALSE(DisableThreadLibraryCalls(bad));
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  // Accepted for a module mapped at link time, without any load made through this API.
  EXPECT_TRUE(DisableThreadLibraryCalls(GetModuleHandleW(u"libstandin_win.so")));
  // A module loaded at link time stays loaded.
  EXPECT_TRUE(FreeLibrary(GetModuleHandleW(u"libstandin_win.so")));
  EXPECT_NE(GetModuleHandleW(u"libstandin_win.so"), nullptr);
}

TEST_F(ModuleDataFiles, ADataFileRunsNoCodeAndHasATaggedHandle) {
  struct Case {
    DWORD flags;
    uintptr_t tag;
  } cases[] = {
      {LOAD_LIBRARY_AS_DATAFILE, 1},
      {LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE, 1},
      {LOAD_LIBRARY_AS_IMAGE_RESOURCE, 2},
      {LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE, 2},
  };
  // With both flags in the last row, the image-resource tag wins.
  for (const auto& c : cases) {
    HMODULE h = LoadLibraryExW(u"hftestmod.dll", nullptr, c.flags);
    ASSERT_NE(h, nullptr) << "flags " << c.flags << ": error " << GetLastError();
    // The low two bits carry the tag: 1 for a data file, 2 for an image resource.
    EXPECT_EQ(value(h) & 3, c.tag) << "flags " << c.flags;
    EXPECT_EQ(entryLog(), "") << "flags " << c.flags;
    // A data-file load does not count as a loaded module, so name, export and file name lookups
    // all fail for it.
    EXPECT_EQ(GetModuleHandleW(u"hftestmod.dll"), nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(h, "hftest_add"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    WCHAR buf[8];
    EXPECT_EQ(GetModuleFileNameW(h, buf, 8), 0u);
    EXPECT_TRUE(FreeLibrary(h));
    SetLastError(0);
    // The last free removes the handle, so a second one finds nothing to release.
    EXPECT_FALSE(FreeLibrary(h)) << "freed twice";
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
}

TEST_F(ModuleDataFiles, ADataFileLoadOfALoadedModuleGivesItsImage) {
  HMODULE image = LoadLibraryW(u"hftestmod.dll");
  ASSERT_NE(image, nullptr) << GetLastError();
  HMODULE data = LoadLibraryExW((winBin() + u"\\hftestmod.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // The module is already mapped as code, so its untagged handle comes back with one more
  // reference instead of a second mapping.
  EXPECT_EQ(data, image);
  EXPECT_TRUE(FreeLibrary(image));
  // The data-file reference keeps the count at 1, so the detach has to wait for the free of data.
  EXPECT_EQ(entryLog(), "attach;");
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_EQ(entryLog(), "attach;detach;");
}

TEST_F(ModuleTestInterface, HeldFilesListLoadsUntilTheirLastFree) {
  const std::u16string code = winBin() + u"\\hftestmod.dll", data = winBin() + u"\\hftestres.dll";
  // Counts entries equal to the path, so that a file listed twice would show as 2.
  auto held = [](const std::u16string& path) {
    std::vector<std::u16string> files = sw::test::heldModuleFiles();
    return std::count(files.begin(), files.end(), path);
  };
  HMODULE module = LoadLibraryW(code.c_str());
  HMODULE again = LoadLibraryW(code.c_str());
  HMODULE table = LoadLibraryExW(data.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(module != nullptr && again == module && table != nullptr);
  // Two loads share one handle, and the list has one entry for each handle, not for each
  // reference.
  EXPECT_EQ(held(code), 1);
  EXPECT_EQ(held(data), 1);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(held(code), 1);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_TRUE(FreeLibrary(table));
  EXPECT_EQ(held(code), 0);
  EXPECT_EQ(held(data), 0);
}

TEST_F(ModuleTestInterface, InjectedFailuresComeFirstAndEveryCallIsRecorded) {
  // Given without extension and in upper case, it still has to match both the full path and the
  // bare name below. The two failures are used up by the first two loads, and the third goes
  // through.
  sw::test::failNextLoad(u"HFTESTMOD", ERROR_ACCESS_DENIED, 2);
  std::u16string path = winBin() + u"\\hftestmod.dll";
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(LoadLibraryExW(u"hftestmod.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The injected failure comes before the module is attached, so its entry point has not run.
  EXPECT_EQ(entryLog(), "");
  HMODULE h = LoadLibraryW(u"hftestmod.dll");
  ASSERT_NE(h, nullptr) << GetLastError();
  EXPECT_TRUE(FreeLibrary(h));

  auto loads = sw::test::moduleLoads();
  // Two failed loads and one that worked; the free adds no record.
  ASSERT_EQ(loads.size(), 3u);
  // The record keeps the name as the caller passed it, while path is the file found and stays
  // empty after a failure.
  EXPECT_EQ(toUtf8(loads[0].name), toUtf8(path));
  EXPECT_EQ(loads[0].error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(loads[0].path, u"");
  EXPECT_EQ(loads[1].flags, static_cast<DWORD>(LOAD_LIBRARY_AS_DATAFILE));
  EXPECT_EQ(loads[2].error, 0u);
  EXPECT_EQ(toUtf8(loads[2].path), toUtf8(path));

  sw::test::resetModules();
  EXPECT_TRUE(sw::test::moduleLoads().empty());
}
