/*
 * Runs the edits of the configuration actions library while COM is not as they need it, and checks
 * the result, the log and that the files stay as they were. One fixture registers StandInFactory
 * for CLSID_DOMDocument, so that getting a document breaks at a chosen step; another test puts the
 * thread into the multithreaded apartment first; the last lets an edit succeed. The closing
 * CoInitialize checks read the COM state of the test's own thread, so whatever a fixture or test
 * initialises must be balanced before them.
 */
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "com/objbase.h"
#include "com/taskmem.h"
#include "msxml/msxml.h"
#include "setup/tests/action_fixture.h"
#include "setup/tests/config_fixture.h"
#include "standin/com/testing.h"

namespace mt = standin::msi::test;
using setuptest::expectLog;

namespace {

// The value begins with "..\", the pattern the edit replaces, so an edit that got past the failing
// step would change the file and show up in rewritten().
const std::string kLog4net = "<log4net>\n  <appender>\n    <file value=\"..\\x.log\"/>\n  </appender>\n</log4net>\n";

// An object in place of a document: it answers IUnknown and, when asked to,
// IRunnableObject with a Run that fails.
class StandInObject final : public IRunnableObject {
 public:
  // The counter belongs to the factory and is held by reference, because the object is deleted
  // before the test reads the number.
  explicit StandInObject(bool runnable, std::atomic<int>& runs) : runnable_(runnable), runs_(runs) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppv = static_cast<IUnknown*>(static_cast<IRunnableObject*>(this));
    } else if (runnable_ && IsEqualIID(riid, IRunnableObject::iid())) {
      *ppv = static_cast<IRunnableObject*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // The caller receives a counted reference with the pointer; a refused interface returns
    // earlier and leaves the count alone.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --count_;
    // The count is kept in a local variable because no member may be touched once the object has
    // deleted itself.
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Run(LPBINDCTX) override {
    // Counted before failing, so the test can tell a Run that failed from one that was not called.
    ++runs_;
    return E_FAIL;
  }
  BOOL STDMETHODCALLTYPE IsRunning() override { return FALSE; }
  HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override { return S_OK; }

 private:
  bool runnable_;
  std::atomic<int>& runs_;
  // Starts at zero, not one: whoever creates the object must call AddRef before anything that may
  // call Release.
  std::atomic<ULONG> count_{0};
};

// The step at which creation breaks: CreateInstance itself returns an error, or the object answers
// nothing but IUnknown, or it also answers IRunnableObject and its Run fails.
enum class Creation { Fails, NotADocument, DoesNotRun };

class StandInFactory final : public IClassFactory {
 public:
  explicit StandInFactory(Creation creation) : creation_(creation) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // Owned by the test; the registry's references need no counting.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
    if (creation_ == Creation::Fails) return E_OUTOFMEMORY;
    auto* object = new StandInObject(creation_ == Creation::DoesNotRun, runs);
    // A reference of the factory's own keeps the object alive across QueryInterface. If the
    // interface is granted the count goes 1, 2, 1 and the caller holds the last reference; if it
    // is refused the count goes 1, 0 and Release deletes the object, so nothing leaks.
    object->AddRef();
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  std::atomic<int> runs{0};

 private:
  Creation creation_;
};

struct CreationCase {
  const char* name;
  Creation creation;
  int runs;  // calls of Run that OleRun makes
};

void PrintTo(const CreationCase& c, std::ostream* os) { *os << c.name; }

// The document class is replaced for the test by a class object of its own.
class CfgActionDocumentClass : public setuptest::ConfigFixture, public ::testing::WithParamInterface<CreationCase> {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_EQ(CoGetClassObject(CLSID_DOMDocument, CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown,
                               reinterpret_cast<void**>(&original_)),
              S_OK);
    // Stays null when the lookup fails, which CoTaskMemFree accepts; progId_ is then left empty.
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(CLSID_DOMDocument, &progId))) progId_ = progId;
    CoTaskMemFree(progId);
    // Balanced here so that the action meets a thread without COM, and the S_OK expected at the
    // end of the test can hold.
    CoUninitialize();
  }
  void TearDown() override {
    // Null when SetUp stopped early, and then no class was replaced either. Otherwise the genuine
    // class object must be registered again here, because factory_ is destroyed with the fixture
    // after TearDown and the registration would be left pointing at it.
    if (original_) {
      standin::com::test::registerClassObject(CLSID_DOMDocument, progId_, original_);
      original_->Release();
    }
    ConfigFixture::TearDown();
  }

  // The class object answers for the document class until the test ends.
  StandInFactory& replaceClass(Creation creation) {
    factory_ = std::make_unique<StandInFactory>(creation);
    standin::com::test::registerClassObject(CLSID_DOMDocument, progId_, factory_.get());
    return *factory_;
  }

  std::unique_ptr<StandInFactory> factory_;
  IUnknown* original_ = nullptr;
  std::u16string progId_;
};

TEST_P(CfgActionDocumentClass, ADocumentThatCannotBeCreatedFailsTheEdit) {
  StandInFactory& factory = replaceClass(GetParam().creation);
  write("Host/config/log4net.conf", kLog4net);
  mt::Session session{{u"CustomActionData", u"H:\\Host\\"}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "AddLog4netPath"), std::optional<UINT>(ERROR_INSTALL_FAILURE));
  expectLog(session, {"H:\\Host\\", "H:\\Host\\config\\log4net.conf", "Failed to create DOMDocument instance."});
  // OleRun takes an object without IRunnableObject as already running, so NotADocument counts 0
  // calls and fails only for want of a document interface. DoesNotRun counts 1. All three end in
  // the same log line, so this number is what tells the cases apart.
  EXPECT_EQ(factory.runs, GetParam().runs);
  EXPECT_FALSE(rewritten("Host/config/log4net.conf"));
  // COM was uninitialised again: this is the thread's first initialisation.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

INSTANTIATE_TEST_SUITE_P(Creations, CfgActionDocumentClass,
                         ::testing::Values(CreationCase{"CreationFails", Creation::Fails, 0},
                                           CreationCase{"NoDocumentInterface", Creation::NotADocument, 0},
                                           CreationCase{"ObjectDoesNotRun", Creation::DoesNotRun, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ComStartCase {
  const char* name;
  const char* action;
  std::u16string data;
  std::vector<std::string> log;
};

void PrintTo(const ComStartCase& c, std::ostream* os) { *os << c.name; }

class CfgActionComStart : public setuptest::ConfigFixture, public ::testing::WithParamInterface<ComStartCase> {};

// A thread already in the multithreaded apartment cannot enter a
// single-threaded one: CoInitialize fails and the edit with it.
TEST_P(CfgActionComStart, ACoInitializeThatFailsFailsTheEdit) {
  const ComStartCase& c = GetParam();
  // The files of all three actions are written for each case, so a missing file cannot be the
  // cause of the failure.
  write("Host/config/log4net.conf", kLog4net);
  write("Host/vorn.exe.config", "<configuration><runtime/></configuration>\n");
  write("a.xml", "<p><x/></p>\n");
  write("b.xml", "<p/>\n");
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  mt::Session session{{u"CustomActionData", c.data}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), c.action), std::optional<UINT>(ERROR_INSTALL_FAILURE));
  // Balances the one successful CoInitializeEx above; the action's failed CoInitialize adds
  // nothing to undo.
  CoUninitialize();
  expectLog(session, c.log);
  EXPECT_FALSE(rewritten("Host/config/log4net.conf"));
  EXPECT_FALSE(rewritten("Host/vorn.exe.config"));
  EXPECT_FALSE(rewritten("b.xml"));
}

// The expected lines show that the parameters are split and logged before COM is started:
// "H:\Host\;bin" gives the whole value, then "H:\Host\", then "bin", and only then the failure.
INSTANTIATE_TEST_SUITE_P(
    Actions, CfgActionComStart,
    ::testing::Values(ComStartCase{"LogPath",
                                   "AddLog4netPath",
                                   u"H:\\Host\\",
                                   {"H:\\Host\\", "H:\\Host\\config\\log4net.conf", "Failed to CoInitialize"}},
                      ComStartCase{"VornConfig",
                                   "ModifyVornCfgPath",
                                   u"H:\\Host\\;bin",
                                   {"H:\\Host\\;bin", "H:\\Host\\", "bin", "Failed to CoInitialize"}},
                      ComStartCase{"Merge",
                                   "MergeProvidersXml",
                                   u"H:\\a.xml;H:\\b.xml",
                                   {"H:\\a.xml;H:\\b.xml", "H:\\a.xml", "H:\\b.xml", "MergeXmls begins.",
                                    "Failed to CoInitialize"}}),
    [](const auto& info) { return std::string(info.param.name); });

class CfgActionComBalance : public setuptest::ConfigFixture {};

TEST_F(CfgActionComBalance, EachEditLeavesComAsItFoundIt) {
  write("Host/vorn.exe.config", "<configuration><runtime/></configuration>\n");
  mt::Session session{{u"CustomActionData", u"H:\\Host\\;bin"}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "ModifyVornCfgPath"), std::optional<UINT>(0));
  // CoInitialize returns S_FALSE on a thread that is still initialised, so S_OK shows that the
  // successful edit undid its own call.
  EXPECT_EQ(CoInitialize(nullptr), S_OK) << "no initialisation is left over";
  CoUninitialize();
}

}  // namespace
