// A fresh modeler session per test: host callbacks that record what they are
// given, application services that record fatal errors and return, and a
// tear-down that ends the session and puts the kernel, host and Windows
// stand-ins back as a new process has them.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/appservices.h"
#include "kernel/api.h"
#include "kernelshim/callbacks.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/testing_db.h"
#include "standin/kernel/model/testing.h"
#include "standin/win/kernel32/modules/testing_modules.h"
#include "standin/win/testing_system.h"
#include "win/libloader.h"
#include "win/system.h"
#include "win/wstring.h"

namespace sbtest {

// What the host's callbacks and the error function received.
struct Printed {
  std::u16string format;
  std::u16string text;  // the format applied to its arguments
};
struct Reported {
  int code;
  const WCHAR* kernelTextPointer;
  std::u16string kernelText;
  const WCHAR* contextPointer;
  std::u16string context;
  bool flag;
  std::u16string file;
  int line;
};
struct Record {
  std::vector<Printed> printed;
  std::vector<std::u16string> aborts;
  std::vector<Reported> reported;
  int breakQueries = 0;
  int breakAnswer = 0;
  int tmpFileCalls = 0;
};
inline Record& record() {
  static Record r;
  return r;
}

inline std::u16string formatted(const WCHAR* format, va_list args) {
  WCHAR buffer[4096] = {};
  int n = vswprintf_s(buffer, 4096, format, args);
  return n >= 0 ? std::u16string(buffer, static_cast<size_t>(n)) : u"<bad format>";
}
inline int print(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  record().printed.push_back({format, formatted(format, args)});
  va_end(args);
  return 0;
}
inline void abortHost(const WCHAR* text, ...) { record().aborts.emplace_back(text); }
inline int userBreak() {
  ++record().breakQueries;
  return record().breakAnswer;
}
inline void inventTmpFileName() { ++record().tmpFileCalls; }
inline void reportError(int code, const WCHAR* kernelText, const WCHAR* context, bool flag, const WCHAR* file,
                        int line) {
  record().reported.push_back({code, kernelText, kernelText ? kernelText : u"", context, context ? context : u"", flag,
                               file ? file : u"", line});
}

// All that the printer printed, in one text.
inline std::u16string printedText() {
  std::u16string all;
  for (const Printed& p : record().printed) all += p.text;
  return all;
}

class RecordingServices : public OvDbHostApplicationServices {
 public:
  void fatalError(const WCHAR* format, ...) override {
    va_list args;
    va_start(args, format);
    fatal.push_back(formatted(format, args));
    va_end(args);
  }
  std::vector<std::u16string> fatal;
};

inline int code(message_module& module, int i) { return module.message_code(i); }
// The kernel's text of an error number, as the reporter hands it on.
inline std::u16string kernelText(int number) {
  const char* text = find_err_mess(number);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}
inline int userBreakCode() { return code(get_baseutil_errorbase_errmod(), 12); }
inline int outOfMemoryCode() { return code(get_baseutil_mmgr_errmod(), 0); }

// A box centred on the origin; the caller deletes it.
inline BODY* cuboid(double x, double y, double z) {
  BODY* body = nullptr;
  EXPECT_TRUE(api_make_cuboid(x, y, z, body).ok());
  return body;
}
// A polyline wire body, closed when the last point is the first; the caller
// deletes it.
inline BODY* polyline(std::initializer_list<position> points) {
  BODY* wire = nullptr;
  EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(points.size()), points.begin(), wire).ok());
  return wire;
}
inline double volume(BODY* body) {
  mass_props props;
  outcome r = api_body_mass_pr(body, props, 1e-9);
  EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
  return props.volume;
}

// The options modelerInit sets.
inline const char* const kSessionOptions[] = {"stack_check_error", "tight_sphere_box",   "force_entity_tags",
                                              "silhouette_curves", "annotations",        "entity_label_tag",
                                              "save_entity_tags",  "restore_entity_tags"};

class ModelerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetStandIns();
    record() = Record();
    standin::host::test::setHostApplicationServices(&services_);
    modelerRegisterAprintfFunc(print);
    modelerRegisterErabtFunc(abortHost);
    modelerRegisterQusrbrkFunc(userBreak);
    modelerRegisterInventAcisTmpFileNameFunc(inventTmpFileName);
    modelerRegisterVornVariables(&skipDeletion_, &interrupted_);
  }

  void TearDown() override {
    modelerTerm();
    modelerRegisterAprintfFunc(nullptr);
    modelerRegisterErabtFunc(nullptr);
    modelerRegisterQusrbrkFunc(nullptr);
    modelerRegisterInventAcisTmpFileNameFunc(nullptr);
    modelerRegisterOvdbAcisSaveEntitiesToDwgFilerFunc(nullptr);
    modelerRegisterOvdbAcisRestoreEntitiesFromDwgFilerFunc(nullptr);
    modelerRegisterVornVariables(nullptr, nullptr);
    modelerInitMemoryHooks(nullptr, nullptr, nullptr);
    modelerSetErrFunc(nullptr);
    modelerOutputErrorString(true);
    modelerSetMouseInterrupts(false);
    endAcisProgressPolling();
    ovdbAcisSetDeleteBulletins(1);
    modlintf::Session& s = modlintf::session();
    if (s.resources) FreeLibrary(s.resources);
    s = modlintf::Session();
    // The kernel as a new process has it.
    QVR_MODELER::terminate();
    api_logging(true);
    api_clear_progress_polling_callbacks();
    set_acis_interrupt_checker(nullptr);
    set_stack_limit(0);
    for (const char* name : kSessionOptions) find_option(name)->reset();
    delete_all_delta_states(get_default_stream(true), 0);
    initialize_heap_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    SetEnvironmentVariableW(u"YVK_USE_UHM", nullptr);
    resetStandIns();
  }

  // modelerInit as the host calls it. The adapter installs the kernel's
  // interrupt checker on its first start in a process only (each case runs in
  // a process of its own under CTest); a later case in the same process gets
  // it back here as that first start gave it.
  static void startModeler() {
    modelerInit();
    if (!modlintf::session().initialised) return;
    acis_interrupt_checker checker = set_acis_interrupt_checker(nullptr);
    set_acis_interrupt_checker(checker ? checker : api_do_progress_polling_callbacks);
  }

  // The tests' name for cuboid: outside the fixture the kernel's box class has it.
  static BODY* box(double x, double y, double z) { return cuboid(x, y, z); }

  RecordingServices services_;
  int skipDeletion_ = 0;
  int interrupted_ = 0;

 private:
  static void resetStandIns() {
    standin::kernel::test::reset();
    standin::host::test::reset();
    standin::host::test::setModelerHooks(nullptr, nullptr);
    standin::win::test::resetModules();
    standin::win::test::resetUserInterface();
  }
};

}  // namespace sbtest
