// The check component's test double: a class object registered with the
// COM stand-in, handing out instances that share the double's state.
#include "bundler/testing/testing_checkcomponent.h"

#include <atomic>
#include <mutex>

#include "com/bstr.h"
#include "com/objbase.h"
#include "standin/com/testing.h"
#include "standin/common/text.h"

namespace bundler::test {
namespace {

// Paths are kept and looked up without case.
std::u16string folded(const std::u16string& path) { return standin::upper(path); }

// A null BSTR becomes an empty string, so null and empty paths are recorded and looked up alike.
std::u16string textOf(BSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

}  // namespace

// Held through shared_ptr by the double, its factory and every instance, so an instance that
// outlives the double still has a valid mutex and maps. Map keys are folded paths, while the call
// lists keep each path as it was passed. What setData supplies and what WriteCheckData stores are
// separate maps: a write does not change what a later read returns.
struct CheckComponentDouble::State {
  struct Data {
    std::u16string text;
    // Owns one reference whenever it is not null; keep() and the destructor of State balance it.
    IUnknown* object = nullptr;
  };
  mutable std::mutex mutex;
  std::map<std::u16string, bool> flagged;
  std::map<std::u16string, Data> readable;
  std::map<std::u16string, Data> writtenData;
  bool failCreation = false, failQuery = false, failRead = false, failWrite = false;
  int created = 0, alive = 0;
  std::vector<std::u16string> queried, read, written;

  // Takes the new reference before dropping the old one. If the slot holds the last reference to
  // an object and the same object is stored again, its count goes from 1 to 2 and back to 1; the
  // other order would destroy it first.
  static void keep(Data& slot, const std::u16string& text, IUnknown* object) {
    if (object != nullptr) object->AddRef();
    if (slot.object != nullptr) slot.object->Release();
    slot.text = text;
    slot.object = object;
  }
  ~State() {
    for (auto* map : {&readable, &writtenData}) {
      for (auto& [path, data] : *map) {
        if (data.object != nullptr) data.object->Release();
      }
    }
  }
};

namespace {

class Component final : public IDrawingCheckComponent {
 public:
  // Counts every constructed instance, including one whose QueryInterface then fails: created
  // stays raised, while alive drops again on the final Release.
  explicit Component(std::shared_ptr<CheckComponentDouble::State> state) : mState(state) {
    std::lock_guard lock(mState->mutex);
    ++mState->created;
    ++mState->alive;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != iid_of<IDrawingCheckComponent>()) return E_NOINTERFACE;
    *object = static_cast<IDrawingCheckComponent*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++mRefs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --mRefs;
    if (left == 0) {
      {
        // The lock must end before the delete below. This instance may hold the last reference to
        // the state, and destroying the state would destroy the mutex while the guard still had to
        // unlock it.
        std::lock_guard lock(mState->mutex);
        --mState->alive;
      }
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE IsFlagged(BSTR path, LONG, LONG* flagged) override {
    if (flagged == nullptr) return E_POINTER;
    std::lock_guard lock(mState->mutex);
    // Recorded before the failure check, so a query made to fail still shows in queried(); one
    // with a null answer pointer does not.
    mState->queried.push_back(textOf(path));
    *flagged = 0;
    if (mState->failQuery) return E_FAIL;
    *flagged = mState->flagged.count(folded(textOf(path))) != 0 ? 1 : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE WriteCheckData(BSTR path, BSTR text, IUnknown* data) override {
    std::lock_guard lock(mState->mutex);
    mState->written.push_back(textOf(path));
    if (mState->failWrite) return E_FAIL;
    // The first write to a path creates its slot and a later one replaces text and object. A write
    // made to fail returns earlier and leaves the kept data as it was.
    CheckComponentDouble::State::keep(mState->writtenData[folded(textOf(path))], textOf(text), data);
    return S_OK;
  }
  // Not called by the engine: a call is a fault the tests should see.
  HRESULT STDMETHODCALLTYPE Reserved() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadCheckData(BSTR path, LONG, BSTR* text, IUnknown** data) override {
    if (text == nullptr || data == nullptr) return E_POINTER;
    *text = nullptr;
    *data = nullptr;
    std::lock_guard lock(mState->mutex);
    mState->read.push_back(textOf(path));
    if (mState->failRead) return E_FAIL;
    auto found = mState->readable.find(folded(textOf(path)));
    // A path without data gives the same E_FAIL as a forced failure, with both out parameters
    // already null.
    if (found == mState->readable.end()) return E_FAIL;
    *text = SysAllocString(found->second.text.c_str());
    // The object is handed out only after this check, so running out of memory leaves the caller
    // no reference to release.
    if (*text == nullptr) return E_OUTOFMEMORY;
    *data = found->second.object;
    // The slot keeps its own reference; this one belongs to the caller.
    if (*data != nullptr) (*data)->AddRef();
    return S_OK;
  }

 private:
  ~Component() = default;
  std::shared_ptr<CheckComponentDouble::State> mState;
  // Starts at zero, so whoever creates the object must call AddRef before anything can call
  // Release.
  std::atomic<ULONG> mRefs{0};
};

class Factory final : public IClassFactory {
 public:
  explicit Factory(std::shared_ptr<CheckComponentDouble::State> state) : mState(state) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++mRefs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --mRefs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    {
      // The scope ends before the component is constructed, because its constructor locks this
      // same non-recursive mutex.
      std::lock_guard lock(mState->mutex);
      if (mState->failCreation) return CLASS_E_CLASSNOTAVAILABLE;
    }
    auto* component = new Component(mState);
    // Holds the new object through the query. On success the count goes 1, 2, 1 and the caller
    // owns what is left; on failure it goes from 1 to 0 and Release deletes the object.
    component->AddRef();
    const HRESULT result = component->QueryInterface(riid, object);
    component->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  ~Factory() = default;
  std::shared_ptr<CheckComponentDouble::State> mState;
  std::atomic<ULONG> mRefs{0};
};

}  // namespace

CheckComponentDouble::CheckComponentDouble() : mState(std::make_shared<State>()), mFactory(new Factory(mState)) {
  // The factory starts with a count of zero; this is the double's own reference, given back in the
  // destructor.
  mFactory->AddRef();
  standin::com::test::registerClassObject(CLSID_DrawingCheckComponent, u"", mFactory);
}

CheckComponentDouble::~CheckComponentDouble() {
  // Later creations no longer find the class, while instances already handed out go on working
  // through their share of the state.
  standin::com::test::unregisterClass(CLSID_DrawingCheckComponent);
  mFactory->Release();
}

void CheckComponentDouble::flag(const std::u16string& path) {
  std::lock_guard lock(mState->mutex);
  mState->flagged[folded(path)] = true;
}

void CheckComponentDouble::setData(const std::u16string& path, const std::u16string& text, IUnknown* data) {
  std::lock_guard lock(mState->mutex);
  State::keep(mState->readable[folded(path)], text, data);
}

bool CheckComponentDouble::dataOf(const std::u16string& path, std::u16string& text, IUnknown** data) const {
  std::lock_guard lock(mState->mutex);
  auto found = mState->writtenData.find(folded(path));
  // When nothing was written for the path, text and data are left untouched.
  if (found == mState->writtenData.end()) return false;
  text = found->second.text;
  if (data != nullptr) {
    *data = found->second.object;
    // The caller receives a reference of its own and must release it.
    if (*data != nullptr) (*data)->AddRef();
  }
  return true;
}

void CheckComponentDouble::failCreation(bool fail) {
  // The flag is read at each creation, so it can be switched while instances exist, and those are
  // not affected.
  std::lock_guard lock(mState->mutex);
  mState->failCreation = fail;
}
void CheckComponentDouble::failQuery(bool fail) {
  std::lock_guard lock(mState->mutex);
  mState->failQuery = fail;
}
void CheckComponentDouble::failRead(bool fail) {
  std::lock_guard lock(mState->mutex);
  mState->failRead = fail;
}
void CheckComponentDouble::failWrite(bool fail) {
  std::lock_guard lock(mState->mutex);
  mState->failWrite = fail;
}

int CheckComponentDouble::instancesCreated() const {
  std::lock_guard lock(mState->mutex);
  return mState->created;
}
int CheckComponentDouble::instancesAlive() const {
  std::lock_guard lock(mState->mutex);
  return mState->alive;
}
std::vector<std::u16string> CheckComponentDouble::queried() const {
  // The list is copied under the lock, so the result does not change with later calls.
  std::lock_guard lock(mState->mutex);
  return mState->queried;
}
std::vector<std::u16string> CheckComponentDouble::read() const {
  std::lock_guard lock(mState->mutex);
  return mState->read;
}
std::vector<std::u16string> CheckComponentDouble::written() const {
  std::lock_guard lock(mState->mutex);
  return mState->written;
}

}  // namespace bundler::test
