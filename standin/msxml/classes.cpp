// The class objects of the two document classes, registered with COM when
// the library is loaded.
#include "standin/com/classes.h"

#include "com/objbase.h"
#include "standin/msxml/node.h"
#include "standin/msxml/tree.h"

// A const at namespace scope is private to its file unless extern is given, so this makes the name
// visible to others.
extern const int hfMsxmlClassesRegistered = 1;

namespace standin::msxml {
namespace {

// One factory type serves both classes; its two instances differ only in the version passed to new
// documents.
class DocumentFactory final : public IClassFactory {
 public:
  explicit DocumentFactory(Document::Version version) : version_(version) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The class objects live as long as the library.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  // The counts are fixed and nothing is deleted here, because the factories are static objects and
  // not heap ones.
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Document* document = newDocument(version_);
    // Holds a reference while the interface is requested. On success the caller's own reference
    // outlasts the release below; on failure that release gives up the one taken here.
    document->addRef();
    HRESULT hr = document->com()->QueryInterface(riid, ppv);
    document->release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  Document::Version version_;
};

// The factories stand before the registration object on purpose: statics of one file are built in
// order and destroyed in reverse, so both factories exist for as long as they are registered.
DocumentFactory v60Factory(Document::Version::V60);
DocumentFactory independentFactory(Document::Version::Independent);

// Its constructor runs when the library loads and its destructor when it unloads, so no explicit
// setup call is needed.
struct Registration {
  Registration() {
    standin::com::registerClassObject(CLSID_DOMDocument60, u"Msxml2.DOMDocument.6.0", &v60Factory);
    standin::com::registerClassObject(CLSID_DOMDocument, u"Msxml2.DOMDocument", &independentFactory);
  }
  ~Registration() {
    standin::com::unregisterClass(CLSID_DOMDocument60);
    standin::com::unregisterClass(CLSID_DOMDocument);
  }
} registration;

}  // namespace
}  // namespace standin::msxml
