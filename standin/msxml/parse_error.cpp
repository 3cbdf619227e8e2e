// The parseError object: a copy of a load's outcome.
#include <atomic>

#include "standin/msxml/dom_util.h"
#include "standin/msxml/parse.h"

namespace standin::msxml {
namespace {

// Owns a copy of the failure, so the object can outlive whatever it was made from. It deletes
// itself on the last Release and must therefore be created with new, as newParseError does.
class ParseErrorObject final : public DispatchStub<IXMLDOMParseError> {
 public:
  explicit ParseErrorObject(const ParseFailure& failure) : failure_(failure) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IXMLDOMParseError)) {
      *ppv = static_cast<IXMLDOMParseError*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The result of the atomic decrement is kept, because reading refs_ again could see another
    // thread's change or memory already freed.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_errorCode(LONG* errorCode) override {
    if (!errorCode) return E_INVALIDARG;
    *errorCode = failure_.code;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_reason(BSTR* reason) override {
    if (!reason) return E_INVALIDARG;
    *reason = nullptr;
    // Without a reason the caller gets S_FALSE and a null string, so it must allow for null.
    if (failure_.reason.empty()) return S_FALSE;
    return handOutText(failure_.reason, reason);
  }
  HRESULT STDMETHODCALLTYPE get_line(LONG* line) override {
    if (!line) return E_INVALIDARG;
    *line = failure_.line;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_linepos(LONG* linepos) override {
    if (!linepos) return E_INVALIDARG;
    *linepos = failure_.linepos;
    return S_OK;
  }

 private:
  ParseFailure failure_;
  // Starts at one: this is the reference newParseError hands to its caller, which is why no AddRef
  // is made there.
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT newParseError(const ParseFailure& failure, IXMLDOMParseError** error) {
  if (!error) return E_INVALIDARG;
  *error = new ParseErrorObject(failure);
  return S_OK;
}

}  // namespace standin::msxml
