// The reporter, the installed error function, the default printer and the
// host's abort callback.
#include <thread>

#include "solidbridge/modlintf_report.h"
#include "solidbridge/modlintf_resources.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/tests/modeler_fixture.h"

namespace {

using namespace sbtest;

// Checks how modelerReportOutcome turns a kernel outcome into its return value and, for a failure,
// into a call of the installed error function or into output of the default printer. Each case
// builds an outcome from a code, reports it, and reads what the callbacks left in the shared
// record(). That record keeps growing until it is cleared, so the loops reset it before each pass.
class ModelerReport : public ModelerTest {
 protected:
  void SetUp() override {
    ModelerTest::SetUp();
    // The message texts come from this library. It is loaded directly because these cases read
    // headings without starting the modeler.
    modlintf::loadResourceLibrary();
  }
  // An ordinary error with a kernel text of its own. Out of memory and user break take separate
  // paths and have their own codes.
  static int kernelError() { return get_kernel_api_errmod().message_code(5); }
};

TEST_F(ModelerReport, ASuccessGivesTrueAndCallsNothing) {
  modelerSetErrFunc(reportError);
  outcome ok;
  EXPECT_TRUE(modelerReportOutcome(ok, u"context", true, u"modlintf.cpp", 10));
  EXPECT_TRUE(record().reported.empty());
  EXPECT_TRUE(record().printed.empty());
  EXPECT_TRUE(record().aborts.empty());
}

TEST_F(ModelerReport, AFailureReachesTheErrorFunctionOnceWithEverythingTheCallerGave) {
  modelerSetErrFunc(reportError);
  for (bool flag : {true, false}) {
    // Without this the second pass would see the first pass's report as well, and the size check
    // would fail.
    record().reported.clear();
    outcome failed(kernelError());
    EXPECT_FALSE(modelerReportOutcome(failed, u"Context text", flag, u"modlBool.cpp", 123));
    ASSERT_EQ(record().reported.size(), 1u);
    const Reported& r = record().reported[0];
    EXPECT_EQ(r.code, kernelError());
    EXPECT_EQ(r.kernelText, kernelText(kernelError()));
    EXPECT_EQ(r.context, u"Context text");
    EXPECT_EQ(r.flag, flag);
    EXPECT_EQ(r.file, u"modlBool.cpp");
    EXPECT_EQ(r.line, 123);
  }
  // The list still holds the last pass's report, so back() picks the new one. The pointer is
  // compared rather than the text, to show that a null context arrives as null and not as an empty
  // string.
  outcome failed(kernelError());
  EXPECT_FALSE(modelerReportOutcome(failed, nullptr, true, u"modlintf.cpp", 1));
  EXPECT_EQ(record().reported.back().contextPointer, nullptr);
  EXPECT_TRUE(record().aborts.empty());
  EXPECT_TRUE(record().printed.empty());  // the installed function replaces the printer
}

// The abort callback comes on top of the normal failure path and gets an empty text. The printing
// switch silences the printer only, so the callback is expected in both passes.
TEST_F(ModelerReport, OutOfMemoryAlsoCallsTheAbortCallbackWhateverThePrinting) {
  for (bool printing : {true, false}) {
    record() = Record();
    modelerOutputErrorString(printing);
    outcome failed(outOfMemoryCode());
    EXPECT_FALSE(modelerReportOutcome(failed, nullptr, false, u"modlintf.cpp", 1));
    EXPECT_EQ(record().aborts, std::vector<std::u16string>{u""});
    EXPECT_EQ(record().printed.empty(), !printing);
  }
  // With no abort callback registered, the report must still return false and not call through the
  // null pointer.
  modelerRegisterErabtFunc(nullptr);
  outcome failed(outOfMemoryCode());
  EXPECT_FALSE(modelerReportOutcome(failed, nullptr, false, u"modlintf.cpp", 1));
}

TEST_F(ModelerReport, TheDefaultPrinterPrintsContextHeadingAndKernelText) {
  outcome failed(kernelError());
  EXPECT_FALSE(modelerReportOutcome(failed, u"While testing", false, u"modlintf.cpp", 1));
  const std::u16string heading = modelerMessageText(modlmsg::kKernelMessageHeading);
  ASSERT_FALSE(heading.empty());
  // Five print calls make up this text: the context gives "\nWhile testing\n", the next two
  // together give "\n\n", the fourth gives the heading, and the fifth gives the indented kernel
  // text with its newline.
  EXPECT_EQ(printedText(), u"\nWhile testing\n\n\n" + heading + u"     " + kernelText(kernelError()) + u"\n");
  // Texts are arguments, never formats.
  ASSERT_EQ(record().printed.size(), 5u);
  EXPECT_EQ(record().printed[0].format, u"\n%s\n");
  EXPECT_EQ(record().printed[3].format, u"%s");
  EXPECT_EQ(record().printed[3].text, heading);
  EXPECT_EQ(record().printed[4].format, u"     %s\n");
}

TEST_F(ModelerReport, TheDefaultPrinterWithoutContextOrKernelText) {
  // The printer is called directly here, so that the kernel text can be null too. It then prints a
  // newline and one fallback message in place of heading and text.
  modlintf::printError(kernelError(), nullptr, nullptr, false, u"modlintf.cpp", 1);
  const std::u16string noText = modelerMessageText(modlmsg::kNoKernelMessage);
  ASSERT_FALSE(noText.empty());
  EXPECT_EQ(printedText(), u"\n" + noText);
  ASSERT_EQ(record().printed.size(), 2u);
  EXPECT_EQ(record().printed[1].format, u"%s");
}

TEST_F(ModelerReport, TheDefaultPrinterIsSilentForABreakOffTheMainThreadAndWhileSwitchedOff) {
  struct Case {
    const char* name;
    int code;
    bool printing;
    bool otherThread;
  };
  const Case cases[] = {{"user break", userBreakCode(), true, false},
                        {"printing off", kernelError(), false, false},
                        {"worker thread", kernelError(), true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record() = Record();
    // Set anew in each pass, as the switch outlasts a report. If it stayed off after the second
    // case, the worker thread case would pass without testing the thread.
    modelerOutputErrorString(c.printing);
    // One lambda serves both threads, so the cases differ only in where the report is made.
    auto report = [&] {
      outcome failed(c.code);
      EXPECT_FALSE(modelerReportOutcome(failed, u"context", true, u"modlintf.cpp", 1));
    };
    // The join ends the worker before record() is read, so the check cannot race with the report.
    if (c.otherThread)
      std::thread(report).join();
    else
      report();
    EXPECT_TRUE(record().printed.empty());
  }
  // A user break still reaches an installed error function.
  modelerSetErrFunc(reportError);
  outcome broken(userBreakCode());
  EXPECT_FALSE(modelerReportOutcome(broken, nullptr, false, u"modlintf.cpp", 1));
  // The last pass began with a fresh record, so this one report is the break's.
  EXPECT_EQ(record().reported.size(), 1u);
}

TEST_F(ModelerReport, WithoutAPrintCallbackOrLibraryNothingBreaks) {
  modelerRegisterAprintfFunc(nullptr);
  outcome failed(kernelError());
  EXPECT_FALSE(modelerReportOutcome(failed, u"context", true, u"modlintf.cpp", 1));
  modelerRegisterAprintfFunc(print);
  // The handle is cleared as well as freed, so later text lookups find no library instead of a
  // stale handle.
  FreeLibrary(modlintf::session().resources);
  modlintf::session().resources = nullptr;
  EXPECT_TRUE(modelerMessageText(modlmsg::kKernelMessageHeading).empty());
  EXPECT_FALSE(modelerReportOutcome(failed, nullptr, true, u"modlintf.cpp", 1));
  // Only the context line and the heading drop out: two newlines remain, the heading is empty, and
  // the kernel text still follows its five spaces.
  EXPECT_EQ(printedText(), u"\n\n     " + kernelText(kernelError()) + u"\n");
}

TEST_F(ModelerReport, NullErrorFunctionBringsBackTheDefaultPrinter) {
  modelerSetErrFunc(reportError);
  modelerSetErrFunc(nullptr);
  outcome failed(kernelError());
  EXPECT_FALSE(modelerReportOutcome(failed, nullptr, true, u"modlintf.cpp", 1));
  EXPECT_TRUE(record().reported.empty());
  EXPECT_FALSE(record().printed.empty());
}

// The setter returns the old value, so a caller can restore it later. Here false becomes true and
// returns false, then true becomes false and returns true, which leaves the switch as it was
// found.
TEST_F(ModelerReport, MouseInterruptsSwitchGivesBackItsPreviousValue) {
  EXPECT_FALSE(modelerMouseInterrupts());
  EXPECT_FALSE(modelerSetMouseInterrupts(true));
  EXPECT_TRUE(modelerMouseInterrupts());
  EXPECT_TRUE(modelerSetMouseInterrupts(false));
  EXPECT_FALSE(modelerMouseInterrupts());
}

}  // namespace
