// Drawing-object references: file references that also name one object of
// that drawing by its handle (COvSmOvDbObjectReference) and, for the named
// kinds, by its name in its owner (the generic named reference, and the
// layout, named-view and block-record references). A named reference finds
// its object by name first and by handle second, so it follows a layout that
// was recreated under its name and one whose name was changed. The whole
// state is the persistence base's property map; the work is in
// drawingreference.cpp.
#pragma once

#include "host/dbid.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/references/filereference.h"

class OvDbObject;
class OvRxClass;

namespace ovsm {

// The kind operations of a named reference.
class NamedReferenceKind {
 public:
  // Keeps the owner of the object pointed at (only the generic kind stores it).
  virtual HRESULT setOwnerFromObjectId(const OvDbObjectId& owner) = 0;
  // The table or dictionary in the drawing that owns objects of the kind.
  virtual HRESULT getOwnerId(OvDbDatabase* drawing, OvDbObjectId& owner) = 0;
  virtual bool acceptsObject(OvDbObject* object) = 0;
  virtual bool acceptsObjectId(const OvDbObjectId& id) = 0;

 protected:
  ~NamedReferenceKind() = default;
};

// The reference's steps on its COM interface.
HRESULT getReferencedDrawing(IOvSmOvDbObjectReference* reference, IOvSmOvDbDatabase** drawing);
HRESULT pointAtObject(IOvSmOvDbObjectReference* reference, IUnknown* object);
HRESULT pointNamedAtObject(IOvSmNamedOvDbObjectReference* reference, NamedReferenceKind& kind, IUnknown* object);
HRESULT findObject(IOvSmOvDbObjectReference* reference, IUnknown* drawing, BSTR* handle);
HRESULT findNamedObject(IOvSmNamedOvDbObjectReference* reference, NamedReferenceKind& kind, IUnknown* drawing,
                        BSTR* handle);

// The kind operations of the generic named reference, on its stored owner.
HRESULT setOwnerHandleFromId(IOvSmNamedOvDbObjectReference* reference, const OvDbObjectId& owner);
HRESULT ownerIdFromStoredHandle(IOvSmNamedOvDbObjectReference* reference, OvDbDatabase* drawing, OvDbObjectId& owner);
// The kind operations of the specific references: the owner the drawing keeps
// for the kind, and the class test.
enum class DrawingObjectKind { Layout, View, BlockRecord };
HRESULT kindOwnerId(DrawingObjectKind kind, OvDbDatabase* drawing, OvDbObjectId& owner);
bool isObjectOfKind(DrawingObjectKind kind, OvDbObject* object);
bool isIdOfKind(DrawingObjectKind kind, const OvDbObjectId& id);

}  // namespace ovsm

template <class I, CLSID Clsid>
class IOvSmOvDbObjectReferenceImpl : public IOvSmFileReferenceImpl<I, Clsid> {
 public:
  // IOvSmOvDbObjectReference.
  HRESULT STDMETHODCALLTYPE SetOvDbHandle(BSTR handle) override { return propOvDbHandle(true, &handle); }
  HRESULT STDMETHODCALLTYPE GetOvDbHandle(BSTR* handle) override {
    if (!handle) return E_POINTER;
    *handle = nullptr;
    return propOvDbHandle(false, handle);
  }
  HRESULT STDMETHODCALLTYPE GetOvDbDatabase(IOvSmOvDbDatabase** drawing) override {
    return ovsm::getReferencedDrawing(this, drawing);
  }
  HRESULT STDMETHODCALLTYPE SetOvDbObject(IUnknown* object) override { return ovsm::pointAtObject(this, object); }
  HRESULT STDMETHODCALLTYPE ResolveOvDbObject(IUnknown* drawing, BSTR* handle) override {
    return ovsm::findObject(this, drawing, handle);
  }

  virtual HRESULT propOvDbHandle(bool put, BSTR* value) {
    static LONG index = -1;
    return this->accessString(u"OvDbHandle", &index, put, value);
  }
};

template <class I, CLSID Clsid>
class IOvSmNamedOvDbObjectReferenceImpl : public IOvSmOvDbObjectReferenceImpl<I, Clsid>,
                                          protected ovsm::NamedReferenceKind {
  using Base = IOvSmOvDbObjectReferenceImpl<I, Clsid>;

 public:
  HRESULT STDMETHODCALLTYPE SetOvDbObject(IUnknown* object) override {
    return ovsm::pointNamedAtObject(this, *this, object);
  }
  HRESULT STDMETHODCALLTYPE ResolveOvDbObject(IUnknown* drawing, BSTR* handle) override {
    return ovsm::findNamedObject(this, *this, drawing, handle);
  }

  // IOvSmNamedOvDbObjectReference.
  HRESULT STDMETHODCALLTYPE SetName(BSTR name) override { return propName(true, &name); }
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    return propName(false, name);
  }
  HRESULT STDMETHODCALLTYPE SetOwnerOvDbHandle(BSTR handle) override { return propOwnerOvDbHandle(true, &handle); }
  HRESULT STDMETHODCALLTYPE GetOwnerOvDbHandle(BSTR* handle) override {
    if (!handle) return E_POINTER;
    *handle = nullptr;
    return propOwnerOvDbHandle(false, handle);
  }

  virtual HRESULT propName(bool put, BSTR* value) {
    static LONG index = -1;
    return this->accessString(u"Name", &index, put, value);
  }
  virtual HRESULT propOwnerOvDbHandle(bool put, BSTR* value) {
    static LONG index = -1;
    return this->accessString(u"OwnerOvDbHandle", &index, put, value);
  }

 protected:
  // The generic kind: the owner is stored, every object is taken.
  HRESULT setOwnerFromObjectId(const OvDbObjectId& owner) override { return ovsm::setOwnerHandleFromId(this, owner); }
  HRESULT getOwnerId(OvDbDatabase* drawing, OvDbObjectId& owner) override {
    return ovsm::ownerIdFromStoredHandle(this, drawing, owner);
  }
  bool acceptsObject(OvDbObject*) override { return true; }
  bool acceptsObjectId(const OvDbObjectId&) override { return true; }
};

// A named reference of one kind of drawing object: the owner is the
// drawing's own table or dictionary, never stored.
template <class I, CLSID Clsid, ovsm::DrawingObjectKind Kind>
class IOvSmKindReferenceImpl : public IOvSmNamedOvDbObjectReferenceImpl<I, Clsid> {
 public:
  HRESULT STDMETHODCALLTYPE SetOwnerOvDbHandle(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOwnerOvDbHandle(BSTR* handle) override {
    if (handle) *handle = nullptr;
    return E_NOTIMPL;
  }

 protected:
  HRESULT setOwnerFromObjectId(const OvDbObjectId&) override { return S_OK; }
  HRESULT getOwnerId(OvDbDatabase* drawing, OvDbObjectId& owner) override {
    return ovsm::kindOwnerId(Kind, drawing, owner);
  }
  bool acceptsObject(OvDbObject* object) override { return ovsm::isObjectOfKind(Kind, object); }
  bool acceptsObjectId(const OvDbObjectId& id) override { return ovsm::isIdOfKind(Kind, id); }
};

// Interface maps: the class's own interface, then the ones it derives from.
template <class I>
using DrawingReferenceComMap = ::ComMap<I, ComEntryIid<IOvSmFileReference::iid(), I>, IOvSmFileReference_Internal,
                                        PersistEntry<I>, IOvSmPersistImpl_Internal>;
template <class I>
using NamedReferenceComMap =
    ::ComMap<I, ComEntryIid<IOvSmOvDbObjectReference::iid(), I>, ComEntryIid<IOvSmFileReference::iid(), I>,
             IOvSmFileReference_Internal, PersistEntry<I>, IOvSmPersistImpl_Internal>;
template <class I>
using KindReferenceComMap =
    ::ComMap<I, ComEntryIid<IOvSmNamedOvDbObjectReference::iid(), I>, ComEntryIid<IOvSmOvDbObjectReference::iid(), I>,
             ComEntryIid<IOvSmFileReference::iid(), I>, IOvSmFileReference_Internal, PersistEntry<I>,
             IOvSmPersistImpl_Internal>;

class COvSmOvDbObjectReference
    : public IOvSmOvDbObjectReferenceImpl<IOvSmOvDbObjectReference, CLSID_OvSmOvDbObjectReference>,
      public CComCoClass<COvSmOvDbObjectReference, CLSID_OvSmOvDbObjectReference> {
 public:
  using ComMap = DrawingReferenceComMap<IOvSmOvDbObjectReference>;
};

class COvSmNamedOvDbObjectReference
    : public IOvSmNamedOvDbObjectReferenceImpl<IOvSmNamedOvDbObjectReference, CLSID_OvSmNamedOvDbObjectReference>,
      public CComCoClass<COvSmNamedOvDbObjectReference, CLSID_OvSmNamedOvDbObjectReference> {
 public:
  using ComMap = NamedReferenceComMap<IOvSmNamedOvDbObjectReference>;
};

class COvSmOvDbLayoutReference : public IOvSmKindReferenceImpl<IOvSmOvDbLayoutReference, CLSID_OvSmOvDbLayoutReference,
                                                               ovsm::DrawingObjectKind::Layout>,
                                 public CComCoClass<COvSmOvDbLayoutReference, CLSID_OvSmOvDbLayoutReference> {
 public:
  using ComMap = KindReferenceComMap<IOvSmOvDbLayoutReference>;
};

class COvSmOvDbViewReference
    : public IOvSmKindReferenceImpl<IOvSmOvDbViewReference, CLSID_OvSmOvDbViewReference, ovsm::DrawingObjectKind::View>,
      public CComCoClass<COvSmOvDbViewReference, CLSID_OvSmOvDbViewReference> {
 public:
  using ComMap = KindReferenceComMap<IOvSmOvDbViewReference>;
};

class COvSmOvDbBlockRecordReference
    : public IOvSmKindReferenceImpl<IOvSmOvDbBlockRecordReference, CLSID_OvSmOvDbBlockRecordReference,
                                    ovsm::DrawingObjectKind::BlockRecord>,
      public CComCoClass<COvSmOvDbBlockRecordReference, CLSID_OvSmOvDbBlockRecordReference> {
 public:
  using ComMap = KindReferenceComMap<IOvSmOvDbBlockRecordReference>;
};
