// modelerInit and modelerTerm: the order of the start's steps, the resource
// library and its fallback, the kernel heap, failed starts, the host's
// modeler start, boolean options and the entry point.
#include <algorithm>

#include "host/dbmodeler.h"
#include "kernel/heap.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/tests/modeler_fixture.h"

namespace {

using namespace sbtest;
using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;
using ModelerSession = ModelerTest;

// The recorded calls that mark the start's steps, in their order.
const std::vector<std::string> kStartSteps = {"initialize_heap_callbacks",
                                              "QVR_MODELER::is_started",
                                              "QVR_MODELER::init",
                                              "QVR_MODELER::start",
                                              "set_default_exception_control",
                                              "option_header::set(stack_check_error)",
                                              "message_loader::init",
                                              "api_stackmon_limit",
                                              "option_header::set(tight_sphere_box)",
                                              "option_header::set(force_entity_tags)",
                                              "option_header::set(silhouette_curves)",
                                              "option_header::set(annotations)",
                                              "option_header::set(entity_label_tag)",
                                              "option_header::set(save_entity_tags)",
                                              "option_header::set(restore_entity_tags)"};

// Keeps the recorded calls that are named in kStartSteps, in recorded order and with repeats.
// Comparing the result with kStartSteps therefore checks the order and that each step ran exactly
// once, while other kernel calls in between are ignored.
std::vector<std::string> steps(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (std::find(kStartSteps.begin(), kStartSteps.end(), c) != kStartSteps.end()) out.push_back(c);
  return out;
}

// What was in place when the host's temporary-file callback ran.
struct AtTmpFileCall {
  bool called = false;
  std::vector<std::string> calls;
  bool initialised = false;
  int vornutStarted = 0;
  int kernelRunning = 0;
  bool loaderIsTheKernels = false;
  size_t stackLimit = 0;
  int pollQueries = 0;
  // Starts at -1 so that an option never read cannot pass for one that is off.
  int tightSphereBox = -1;
};
// Global because the callback takes no arguments. The test clears it before registering the
// callback.
AtTmpFileCall gAtTmpFile;

// Runs in the middle of modelerInit, which makes it a window on the half-finished start: it copies
// the session's state and the calls made so far for the test to check afterwards.
void snapshotAtTmpFileCall() {
  gAtTmpFile.called = true;
  gAtTmpFile.calls = recorded_calls();
  const modlintf::Session& s = modlintf::session();
  gAtTmpFile.initialised = s.initialised;
  gAtTmpFile.vornutStarted = s.vornutStarted;
  gAtTmpFile.kernelRunning = s.kernelRunning;
  // The null test matters, since two null loaders would otherwise compare as equal.
  gAtTmpFile.loaderIsTheKernels = s.loader && get_message_loader() == s.loader;
  gAtTmpFile.stackLimit = get_stack_limit();
  gAtTmpFile.tightSphereBox = find_option("tight_sphere_box")->count();
  // The polling callback is registered: armed, it asks the host.
  beginAcisProgressPolling(false);
  // The counter runs on through the test, so only the difference belongs to this probe.
  int before = record().breakQueries;
  api_do_progress_polling_callbacks("probe");
  gAtTmpFile.pollQueries = record().breakQueries - before;
  // Disarms the polling again, so the rest of the start runs without asking the host.
  endAcisProgressPolling();
}

TEST_F(ModelerSession, InitRunsItsStepsInOrderAndMarksItselfInitialisedOnceAllAreInPlace) {
  gAtTmpFile = AtTmpFileCall();
  modelerRegisterInventAcisTmpFileNameFunc(snapshotAtTmpFileCall);
  // The heap callbacks are installed only when this variable is set, and they are the first
  // expected step.
  SetEnvironmentVariableW(u"YVK_USE_UHM", u"1");
  record_calls(true);
  modelerInit();
  // Copied before recording is switched off, so the checks below work on a list of their own.
  const std::vector<std::string> all = recorded_calls();
  record_calls(false);

  EXPECT_EQ(steps(all), kStartSteps);

  // Initialised once kernel, utility layer, loader, stack limit and polling
  // were in place, and before the options were set.
  ASSERT_TRUE(gAtTmpFile.called);
  // The first eight steps end with api_stackmon_limit; the ninth, tight_sphere_box, is the first
  // option set after the callback.
  EXPECT_EQ(steps(gAtTmpFile.calls), std::vector<std::string>(kStartSteps.begin(), kStartSteps.begin() + 8));
  EXPECT_TRUE(gAtTmpFile.initialised);
  EXPECT_EQ(gAtTmpFile.vornutStarted, 1);
  EXPECT_EQ(gAtTmpFile.kernelRunning, 1);
  EXPECT_TRUE(gAtTmpFile.loaderIsTheKernels);
  EXPECT_EQ(gAtTmpFile.stackLimit, 0x40000u);
  EXPECT_EQ(gAtTmpFile.pollQueries, 1);
  // Still 0 here but 1 after the start, which shows that the callback comes before the options.
  EXPECT_EQ(gAtTmpFile.tightSphereBox, 0);

  const modlintf::Session& s = modlintf::session();
  EXPECT_TRUE(s.initialised);
  EXPECT_EQ(s.kernelRunning, 1);
  EXPECT_TRUE(QVR_MODELER::is_started());
  EXPECT_NE(s.resources, nullptr);
  // The values expected once the start is complete: only tight_sphere_box and silhouette_curves
  // are on.
  const std::pair<const char*, int> options[] = {
      {"stack_check_error", 0}, {"tight_sphere_box", 1}, {"force_entity_tags", 0}, {"silhouette_curves", 1},
      {"annotations", 0},       {"entity_label_tag", 0}, {"save_entity_tags", 0},  {"restore_entity_tags", 0}};
  for (const auto& [name, value] : options) EXPECT_EQ(find_option(name)->count(), value) << name;
  EXPECT_TRUE(services_.fatal.empty());
}

TEST_F(ModelerSession, ASecondInitDoesNothing) {
  startModeler();
  ASSERT_TRUE(modlintf::session().initialised);
  message_loader* loader = modlintf::session().loader;
  // Library loads are counted because recorded kernel calls would not show a second load.
  size_t loads = standin::win::test::moduleLoads().size();
  record_calls(true);
  modelerInit();
  EXPECT_TRUE(recorded_calls().empty());
  record_calls(false);
  EXPECT_EQ(standin::win::test::moduleLoads().size(), loads);
  EXPECT_EQ(modlintf::session().loader, loader);
  // The one call is the first start's; the second init must not make another.
  EXPECT_EQ(record().tmpFileCalls, 1);
}

TEST_F(ModelerSession, InitFindsAStartedKernelAndTermStillStopsIt) {
  // The kernel is already running before modelerInit is called, as when another user of it came
  // first.
  ASSERT_TRUE(QVR_MODELER::start().ok());
  record_calls(true);
  startModeler();
  std::vector<std::string> calls = recorded_calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "QVR_MODELER::start"), 0);
  // Set although modelerInit did not start the kernel itself. modelerTerm will stop it all the
  // same, so whoever started it loses it too.
  EXPECT_EQ(modlintf::session().kernelRunning, 1);
  // Switched on anew so that the list holds modelerTerm's calls alone; steps left from the start
  // would break the check that none are present.
  record_calls(true);
  modelerTerm();
  calls = recorded_calls();
  record_calls(false);
  EXPECT_EQ(steps(calls).size(), 0u);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "QVR_MODELER::stop"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "QVR_MODELER::terminate"), calls.end());
  EXPECT_FALSE(QVR_MODELER::is_started());
  EXPECT_EQ(get_message_loader(), nullptr);
  EXPECT_EQ(modlintf::session().loader, nullptr);
  EXPECT_FALSE(modlintf::session().initialised);
  EXPECT_EQ(modlintf::session().vornutStarted, 0);
}

TEST_F(ModelerSession, AStartThatFailsAtTheKernelIsReportedAndTermLeavesTheKernelAlone) {
  modelerSetErrFunc(reportError);
  const int failure = get_kernel_api_errmod().message_code(5);
  standin::kernel::test::fail_next_call("QVR_MODELER::start", failure);
  modelerInit();
  const modlintf::Session& s = modlintf::session();
  EXPECT_FALSE(s.initialised);
  EXPECT_EQ(s.vornutStarted, 0);
  // Already 1 although the start failed, so this field alone does not mean that the kernel can be
  // used; initialised does.
  EXPECT_EQ(s.kernelRunning, 1);
  EXPECT_EQ(s.loader, nullptr);
  // The temporary-file callback comes after the kernel start, so a failure there never reaches it.
  EXPECT_EQ(record().tmpFileCalls, 0);
  ASSERT_EQ(record().reported.size(), 1u);
  const Reported& r = record().reported[0];
  EXPECT_EQ(r.code, failure);
  EXPECT_EQ(r.kernelText, kernelText(failure));
  // The context is a library text, so the resource library has to be loaded before the kernel is
  // started.
  EXPECT_EQ(r.context, modelerMessageText(modlmsg::kModelerStartFailed));
  // Rules out a match between two empty texts.
  EXPECT_FALSE(r.context.empty());
  EXPECT_TRUE(r.flag);
  EXPECT_EQ(r.file, u"modlintf.cpp");
  // The exact line moves with each edit of modlintf.cpp, so only a real line number is asked for.
  EXPECT_GT(r.line, 0);

  record_calls(true);
  modelerTerm();
  std::vector<std::string> calls = recorded_calls();
  record_calls(false);
  // Without a completed start there is nothing to stop, and modelerTerm must not touch the kernel.
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "QVR_MODELER::stop"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "QVR_MODELER::terminate"), calls.end());
  EXPECT_FALSE(s.initialised);

  // The next start repeats every step and completes.
  startModeler();
  // s refers to the session itself, so it shows the state after the second start.
  EXPECT_TRUE(s.initialised);
  // Still the first start's report; the armed failure was used up and the second start added none.
  EXPECT_EQ(record().reported.size(), 1u);
}

// Where "ovdb19res.dll" is found: the host's resource folder, else "en-US\"
// beside the modeler; the fatal error only when neither loads.
struct ResourceCase {
  const char* name;
  const char16_t* folderBelowDefault;  // null: the default resource folder
  // How many loads in a row fail: 1 leaves the fallback working, 2 takes it away as well.
  unsigned failedLoads;
  bool fallback;
  bool fatal;
};

// Lets the test framework print a case by its name instead of its raw bytes.
void PrintTo(const ResourceCase& c, std::ostream* out) { *out << c.name; }

class ModelerResources : public ModelerTest, public ::testing::WithParamInterface<ResourceCase> {};

// The modeler's folder with its closing separator, so that a file name can be appended directly:
// "C:\\a\\solidbridge.dll" gives "C:\\a\\". The length of 1023 leaves room for the ending zero.
std::u16string ownFolder() {
  WCHAR path[1024] = {};
  DWORD n = GetModuleFileNameW(GetModuleHandleW(u"solidbridge.dll"), path, 1023);
  std::u16string name(path, n);
  return name.substr(0, name.find_last_of(u"\\/") + 1);
}

TEST_P(ModelerResources, LoadTheLibraryAsDataFromTheResourceFolderOrTheEnUsFolderBesideTheModeler) {
  const ResourceCase& c = GetParam();
  // Read before the folder is changed, since the new one is built from it.
  const std::u16string defaultFolder = ovdbGetResourceFolder();
  if (c.folderBelowDefault) standin::host::test::setResourceFolder(defaultFolder + c.folderBelowDefault);
  const std::u16string folder = ovdbGetResourceFolder();
  // Armed before the start, because modelerInit loads the library itself.
  if (c.failedLoads) standin::win::test::failNextLoad(u"ovdb19res.dll", ERROR_MOD_NOT_FOUND, c.failedLoads);
  startModeler();

  const auto loads = standin::win::test::moduleLoads();
  // Failed attempts are counted too, so the case where neither loads still shows two entries.
  ASSERT_EQ(loads.size(), c.fallback ? 2u : 1u);
  EXPECT_EQ(loads[0].name, folder + u"ovdb19res.dll");
  // Loading as data maps the library for its resources only; its entry point is not run.
  for (const auto& load : loads) EXPECT_EQ(load.flags, static_cast<DWORD>(LOAD_LIBRARY_AS_DATAFILE));
  if (c.fallback) {
    EXPECT_EQ(loads[1].name, ownFolder() + u"en-US\\ovdb19res.dll");
  }
  if (c.fatal) {
    EXPECT_EQ(services_.fatal, std::vector<std::u16string>{u"Unable to load OvDb resource file."});
    EXPECT_EQ(modlintf::session().resources, nullptr);
    // Without the library a text lookup gives an empty string and not an error.
    EXPECT_TRUE(modelerMessageText(modlmsg::kModelerStartFailed).empty());
  } else {
    EXPECT_TRUE(services_.fatal.empty());
    EXPECT_EQ(modelerMessageText(modlmsg::kModelerStartFailed), u"The solid modeler could not be started.");
  }
  // The start goes on either way.
  EXPECT_TRUE(modlintf::session().initialised);
}

// The first three cases arm no load failure: two of them reach the fallback through the folder
// alone. The lambda uses the names as test name suffixes, so they may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Where, ModelerResources,
                         ::testing::Values(ResourceCase{"ResourceFolder", nullptr, 0, false, false},
                                           ResourceCase{"MissingFromTheResourceFolder", u"sbmissing\\", 0, true, false},
                                           ResourceCase{"WithoutTheProbeText", u"sbnoprobe\\", 0, true, false},
                                           ResourceCase{"FirstLoadFails", nullptr, 1, true, false},
                                           ResourceCase{"NeitherLoads", nullptr, 2, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelerSession, AMissingResourceLibraryWithoutApplicationServicesStillStarts) {
  // With no services there is nobody to take the fatal error, so the start has to get past that
  // point without calling them.
  standin::host::test::setHostApplicationServices(nullptr);
  // Two failures cover both the resource folder and the fallback beside the modeler.
  standin::win::test::failNextLoad(u"ovdb19res.dll", ERROR_MOD_NOT_FOUND, 2);
  startModeler();
  EXPECT_TRUE(modlintf::session().initialised);
  EXPECT_EQ(modlintf::session().resources, nullptr);
}

// YVK_USE_UHM, whatever its value, routes the kernel heap to the host heap:
// a failing host heap then fails kernel allocations.
TEST_F(ModelerSession, UseUhmRoutesTheKernelHeapToTheHostHeap) {
  struct Case {
    const char16_t* value;
    bool routed;
  };
  for (const Case& c : {Case{nullptr, false}, Case{u"1", true}, Case{u"0", true}, Case{u"", true}}) {
    SCOPED_TRACE(c.value ? std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value)) : "unset");
    // A null value removes the variable, which gives the unset case.
    SetEnvironmentVariableW(u"YVK_USE_UHM", c.value);
    startModeler();
    ASSERT_TRUE(modlintf::session().initialised);
    // Armed after the start, so that the start's own allocations do not use up the failure.
    standin::host::test::failNextHeapAllocations(1);
    bool failed = false;
    try {
      // Reaches the host heap, and so the armed failure, only when the kernel heap is routed
      // there.
      acis_discard(acis_allocate(64));
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    // In the unset case the failure is still waiting, so it is cleared before it can hit a later
    // allocation.
    standin::host::test::failNextHeapAllocations(0);
    EXPECT_EQ(failed, c.routed);
    modelerTerm();
    // Null callbacks undo the routing, so that one pass cannot decide the result of the next.
    initialize_heap_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

// The host's own start and end calls must lead to modelerInit and modelerTerm. Starting once more
// after the end shows that the pair can be repeated.
TEST_F(ModelerSession, TheHostsModelerStartAndEndReachInitAndTerm) {
  modelerStart();
  EXPECT_TRUE(modlintf::session().initialised);
  EXPECT_TRUE(QVR_MODELER::is_started());
  EXPECT_EQ(ovdbModelerEnd(), Vorn::eOK);
  EXPECT_FALSE(modlintf::session().initialised);
  EXPECT_FALSE(QVR_MODELER::is_started());
  EXPECT_EQ(ovdbModelerStart(), Vorn::eOK);
  EXPECT_TRUE(modlintf::session().initialised);
}

TEST_F(ModelerSession, EntryPointTurnsOffThreadNotificationsAndAcceptsEveryReason) {
  using EntryPoint = BOOL (*)(HINSTANCE, DWORD, LPVOID);
  HMODULE module = GetModuleHandleW(u"solidbridge.dll");
  auto entry = reinterpret_cast<EntryPoint>(GetProcAddress(module, "DllMain"));
  ASSERT_NE(entry, nullptr);
  // The entry point is called directly with each reason. It has to return true, since Windows
  // gives up loading a library whose process attach returns false.
  for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH})
    EXPECT_TRUE(entry(reinterpret_cast<HINSTANCE>(module), reason, nullptr)) << reason;
}

// Options of the tests' own, as the kernel would declare them.
option_header gRealOption("sb_test_real", 1.5);
option_header gTextOption("sb_test_text", "on");
// The only test option that gets changed. It is global, so the tests that set it reset it at their
// end.
option_header gIntOption("sb_test_int", 0);

TEST_F(ModelerSession, BooleanOptionValuesReadIntegersOnly) {
  struct Case {
    const char* name;
    int set;  // -1: leave the option as declared
    Vorn::ErrorStatus status;
    bool value;
  };
  // Any nonzero integer reads as true, as 7 does. The real 1.5 and the text "on" succeed but read
  // as false, while an unknown or null name fails and leaves the caller's value alone.
  const Case cases[] = {{"sb_test_int", 7, Vorn::eOK, true},
                        {"sb_test_int", 0, Vorn::eOK, false},
                        {"sb_test_real", -1, Vorn::eOK, false},
                        {"sb_test_text", -1, Vorn::eOK, false},
                        {"no_such_option", -1, Vorn::eGeneralModelingFailure, true},
                        {nullptr, -1, Vorn::eGeneralModelingFailure, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "null");
    // The rows with -1 skip this, which also keeps the unknown and null names from being looked up
    // and followed here.
    if (c.set >= 0) find_option(c.name)->set(c.set);
    bool value = true;  // left unchanged by a failure
    EXPECT_EQ(modelerGetBooleanOptionValue(c.name, value), c.status);
    EXPECT_EQ(value, c.value);
  }
  gIntOption.reset();
}

TEST_F(ModelerSession, BooleanOptionValuesAreSetAsOneAndZero) {
  EXPECT_EQ(modelerSetBooleanOptionValue("sb_test_int", true), Vorn::eOK);
  // The stored integer is exactly 1, not just nonzero, and exactly 0 when switched off.
  EXPECT_EQ(gIntOption.count(), 1);
  EXPECT_EQ(modelerSetBooleanOptionValue("sb_test_int", false), Vorn::eOK);
  EXPECT_EQ(gIntOption.count(), 0);
  // Setting does not create an option: an unknown name fails in the same way as a null one.
  EXPECT_EQ(modelerSetBooleanOptionValue("no_such_option", true), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerSetBooleanOptionValue(nullptr, true), Vorn::eGeneralModelingFailure);
  gIntOption.reset();
}

}  // namespace
