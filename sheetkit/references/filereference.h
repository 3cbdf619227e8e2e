// File references: persisted objects that name one file by up to six stored
// forms and find it again when the sheet set and its files move.
// COvSmFileReference takes paths only; COvSmSimpleFileReference also keeps
// web addresses as given. Both are instances of IOvSmFileReferenceImpl, which
// the drawing-object references derive from in turn. The whole state is the
// persistence base's property map.
#pragma once

#include "sheetkit/persistence/persistimpl.h"
#include "sheetkit/references/fileforms.h"
#include "sheetkit/references/interfaces.h"

template <class I, CLSID Clsid>
class IOvSmFileReferenceImpl : public IOvSmPersistImpl<I, Clsid>,
                               public IOvSmFileReference_Internal,
                               protected ovsm::FileReferenceForms {
  using Base = IOvSmPersistImpl<I, Clsid>;

 public:
  // IOvSmFileReference.
  HRESULT STDMETHODCALLTYPE SetFileName(BSTR path) override { return ovsm::setFileName(*this, path); }
  HRESULT STDMETHODCALLTYPE GetFileName(BSTR* path) override { return ovsm::getFileName(*this, path); }
  HRESULT STDMETHODCALLTYPE ResolveFileName(BSTR* path) override { return ovsm::resolveFileName(*this, path); }

  // IOvSmFileReference_Internal.
  HRESULT STDMETHODCALLTYPE SetRelativeFileName(BSTR relative) override {
    return ovsm::setRelativeFileName(*this, relative);
  }
  HRESULT STDMETHODCALLTYPE GetRelativeFileName(BSTR* relative) override {
    return Base::getter(relative, [&] { return propRelativeFileName(false, relative); });
  }
  HRESULT STDMETHODCALLTYPE GetStoredFileName(BSTR* path) override {
    return Base::getter(path, [&] { return propFileName(false, path); });
  }

  // IOvSmPersist: loading from another data file re-anchors the reference.
  HRESULT STDMETHODCALLTYPE Load(IOvSmFiler* filer) override {
    return ovsm::reanchorAfterLoad(*this, filer, Base::Load(filer));
  }

  // The forms' accessors, in slot order.
  virtual HRESULT propFileName(bool put, BSTR* value) {
    static LONG index = -1;
    return this->accessString(u"FileName", &index, put, value);
  }
  virtual HRESULT propUncFileName(bool put, BSTR* value) {
    static LONG index = -1;
    return this->accessString(u"Unc_FileName", &index, put, value);
  }
  virtual HRESULT propLocalFileName(bool put, BSTR* value) {
    static LONG index = -1;
    return this->accessString(u"Local_FileName", &index, put, value);
  }
  virtual HRESULT propRelativeFileName(bool put, BSTR* value) {
    static LONG index = -1;
    return this->accessString(u"Relative_FileName", &index, put, value);
  }
  virtual HRESULT propSpecialFolderFileName(bool put, BSTR* value) {
    static LONG index = -1;
    return this->accessString(u"SpecialFolder_FileName", &index, put, value);
  }
  virtual HRESULT propEnvironFileName(bool put, BSTR* value) {
    static LONG index = -1;
    return this->accessString(u"Environ_FileName", &index, put, value);
  }

 protected:
  // FileReferenceForms.
  HRESULT exchangeForm(ovsm::FileForm form, bool put, BSTR* value) override {
    switch (form) {
      case ovsm::FileForm::Full:
        return propFileName(put, value);
      case ovsm::FileForm::Unc:
        return propUncFileName(put, value);
      case ovsm::FileForm::Local:
        return propLocalFileName(put, value);
      case ovsm::FileForm::Relative:
        return propRelativeFileName(put, value);
      case ovsm::FileForm::SpecialFolder:
        return propSpecialFolderFileName(put, value);
      case ovsm::FileForm::Environ:
        return propEnvironFileName(put, value);
    }
    return E_INVALIDARG;
  }
  IOvSmPersist* referenceObject() override { return this->self(); }
  bool keepsUrls() override { return false; }
  HRESULT setFileNameOfClass(BSTR path) override { return SetFileName(path); }
};

// Interface map of a file-reference class.
template <class I>
using FileReferenceComMap = ::ComMap<I, PersistEntry<I>, IOvSmFileReference_Internal, IOvSmPersistImpl_Internal>;

class COvSmFileReference : public IOvSmFileReferenceImpl<IOvSmFileReference, CLSID_OvSmFileReference>,
                           public CComCoClass<COvSmFileReference, CLSID_OvSmFileReference> {
 public:
  using ComMap = FileReferenceComMap<IOvSmFileReference>;
};

class COvSmSimpleFileReference : public IOvSmFileReferenceImpl<IOvSmFileReference, CLSID_OvSmSimpleFileReference>,
                                 public CComCoClass<COvSmSimpleFileReference, CLSID_OvSmSimpleFileReference> {
 public:
  using ComMap = FileReferenceComMap<IOvSmFileReference>;

 protected:
  bool keepsUrls() override { return true; }
};
