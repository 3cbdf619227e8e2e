// The package callback double: one COM object answering the callback's
// dispatch interface and, when offered, IDrawingAccess; it shares its state
// with the double, which may be destroyed first.
#include "bundler/testing/testing_packagecallback.h"

#include <atomic>
#include <deque>
#include <set>

#include "bundler/operation/transmittaloperation.h"
#include "com/atlcom.h"
#include "com/safearray.h"
#include "host/dbdatabase.h"

namespace bundler::test {
namespace {

// Plays the package callback from scripted answers and keeps a record of the calls. The double and
// its COM object hold one shared state: the double's setters fill it, the object's methods read it
// and append to it, and the double's getters copy the results out. Drawings opened here are real
// databases, owned by the state until CloseDrawing deletes them or the state itself goes. Nothing
// locks the state, so calls must not overlap between threads. Array counts in the record use -1
// for a null or unreadable array, which keeps it apart from an empty one with 0.
LONG countOf(SAFEARRAY* array) {
  if (array == nullptr) return -1;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) return -1;
  return upper - lower + 1;
}

}  // namespace

struct PackageCallbackDouble::State {
  bool offerAccess = true;
  std::deque<LONG> answers;
  LONG thereafter = 1;
  LONG packageAnswer = 0;
  // mode -> failing paths (an empty path fails all).
  std::vector<std::u16string> failing[2];
  std::vector<std::u16string> overwriteTargets;
  std::vector<OpenCall> opens;
  // Databases opened and not yet closed. The state owns them, so an entry must leave the set
  // before its database is deleted elsewhere.
  std::set<OvDbDatabase*> handedOut;
  int closes = 0, unknownCloses = 0;
  std::vector<PackageConfirmation> confirmations;

  bool fails(LONG mode, const std::u16string& path) const {
    // Refuses other modes outright, which also keeps the index into the two lists in range.
    if (mode < 0 || mode > 1) return true;
    for (const auto& failingPath : failing[mode]) {
      if (failingPath.empty() || sameNameNoCase(failingPath, path)) return true;
    }
    return false;
  }
  // Runs when both the double and the last reference to the COM object are gone, so open databases
  // stay valid after the double alone is destroyed.
  ~State() {
    // Databases the code under test never gave back.
    for (OvDbDatabase* database : handedOut) delete database;
  }
};

namespace {

// Both bases derive from IUnknown, so the class has two of them. QueryInterface gives out the one
// on the callback side for IUnknown, which keeps the object's COM identity the same, and a single
// count serves both interfaces.
class CallbackObject final : public hf::atl::IDispatchImpl<ITransmittalPackageCallback>, public IDrawingAccess {
 public:
  explicit CallbackObject(std::shared_ptr<PackageCallbackDouble::State> state) : mState(std::move(state)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == iid_of<ITransmittalPackageCallback>()) {
      *object = static_cast<ITransmittalPackageCallback*>(this);
    } else if (riid == iid_of<IDrawingAccess>() && mState->offerAccess) {
      *object = static_cast<IDrawingAccess*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++mRefs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --mRefs;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE ConfirmOverwrite(ITransmittalFile*, BSTR targetPath, LONG* answer) override {
    if (answer == nullptr) return E_POINTER;
    // A null target path is recorded as an empty string.
    mState->overwriteTargets.emplace_back(targetPath != nullptr ? targetPath : u"");
    // With answers 0 and 2 scripted and 1 thereafter, four calls give 0, 2, 1, 1.
    if (!mState->answers.empty()) {
      *answer = mState->answers.front();
      mState->answers.pop_front();
    } else {
      *answer = mState->thereafter;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE OpenDrawing(BSTR path, LONG mode, OvDbDatabase** database) override {
    if (database == nullptr) return E_POINTER;
    *database = nullptr;
    const std::u16string name = path != nullptr ? path : u"";
    PackageCallbackDouble::OpenCall call{name, mode, false};
    HRESULT result = E_FAIL;
    // A requested failure is decided before the file is touched, so it works for paths that do not
    // exist too.
    if (!mState->fails(mode, name)) {
      // The unique_ptr frees the database if reading fails; ownership moves to the caller's
      // pointer and the set only on success.
      auto opened = std::make_unique<OvDbDatabase>(false, true);
      if (opened->readDwgFile(name.c_str(), 0x40, false, nullptr) == Vorn::eOK) {
        *database = opened.release();
        mState->handedOut.insert(*database);
        call.opened = true;
        result = S_OK;
      }
    }
    // Recorded after the attempt, so opened holds the final outcome and failed opens are listed as
    // well.
    mState->opens.push_back(call);
    return result;
  }

  HRESULT STDMETHODCALLTYPE CloseDrawing(OvDbDatabase* database) override {
    ++mState->closes;
    // Looked up by address without being dereferenced, so a foreign or already closed database is
    // counted and refused instead of deleted. Such calls are included in closes too.
    auto found = mState->handedOut.find(database);
    if (found == mState->handedOut.end()) {
      ++mState->unknownCloses;
      return E_INVALIDARG;
    }
    // Removed before the delete, or the state's destructor would delete the database a second
    // time.
    mState->handedOut.erase(found);
    delete database;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE ConfirmPackage(SAFEARRAY* emrDrawings, SAFEARRAY* flaggedDrawings,
                                           LONG* answer) override {
    if (answer == nullptr) return E_POINTER;
    mState->confirmations.push_back({countOf(emrDrawings), countOf(flaggedDrawings)});
    *answer = mState->packageAnswer;
    return S_OK;
  }

 private:
  ~CallbackObject() = default;
  std::shared_ptr<PackageCallbackDouble::State> mState;
  // Starts at one; that first reference is the double's, released in its destructor.
  std::atomic<ULONG> mRefs{1};
};

}  // namespace

PackageCallbackDouble::PackageCallbackDouble(bool offerDrawingAccess) : mState(std::make_shared<State>()) {
  mState->offerAccess = offerDrawingAccess;
  // The cast picks one of the two IUnknown bases; a direct conversion to IUnknown would be
  // ambiguous.
  mObject = static_cast<ITransmittalPackageCallback*>(new CallbackObject(mState));
}

PackageCallbackDouble::~PackageCallbackDouble() { mObject->Release(); }

IUnknown* PackageCallbackDouble::object() const { return mObject; }

void PackageCallbackDouble::scriptOverwriteAnswers(std::vector<LONG> answers, LONG thereafter) {
  // Replaces whatever is left of an earlier script.
  mState->answers.assign(answers.begin(), answers.end());
  mState->thereafter = thereafter;
}
void PackageCallbackDouble::setConfirmPackageAnswer(LONG answer) { mState->packageAnswer = answer; }
void PackageCallbackDouble::failOpen(LONG mode, const std::u16string& path) {
  // Other modes are ignored here because opening in them fails anyway.
  if (mode == 0 || mode == 1) mState->failing[mode].push_back(path);
}

std::vector<std::u16string> PackageCallbackDouble::overwriteTargets() const { return mState->overwriteTargets; }
std::vector<PackageCallbackDouble::OpenCall> PackageCallbackDouble::openCalls() const { return mState->opens; }
int PackageCallbackDouble::openDatabases() const { return static_cast<int>(mState->handedOut.size()); }
int PackageCallbackDouble::closeCalls() const { return mState->closes; }
int PackageCallbackDouble::unknownCloses() const { return mState->unknownCloses; }
std::vector<PackageCallbackDouble::PackageConfirmation> PackageCallbackDouble::packageConfirmations() const {
  return mState->confirmations;
}

}  // namespace bundler::test
