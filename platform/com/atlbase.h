// Holders of COM values, after the platform's class library: CComPtr and
// CComQIPtr own one interface reference, CComBSTR a BSTR, CComVariant a
// VARIANT. Each frees what it owns when it goes.
#pragma once

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "com/bstr.h"
#include "com/objbase.h"
#include "com/variant.h"

// Holds either null or one counted reference, which the destructor gives back. Since operator& is
// overloaded to release and expose p, code that needs the holder's own address must use
// std::addressof.
template <class T>
class CComPtr {
 public:
  CComPtr() noexcept = default;
  CComPtr(T* q) noexcept : p(q) {
    if (p) p->AddRef();
  }
  CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
  // A move hands over the reference without touching the count and leaves the source null.
  CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  ~CComPtr() { Release(); }

  CComPtr& operator=(T* q) noexcept {
    // The new reference is taken before the old one is dropped. Assigning the pointer already held
    // then takes a count of 1 to 2 and back to 1, where the opposite order would destroy the
    // object.
    if (q) q->AddRef();
    if (T* old = std::exchange(p, q)) old->Release();
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) {
      T* old = std::exchange(p, std::exchange(other.p, nullptr));
      if (old) old->Release();
    }
    return *this;
  }

  // Lends the pointer without AddRef, so it is valid only while some reference keeps the object
  // alive.
  operator T*() const noexcept { return p; }
  T* operator->() const noexcept { return p; }
  T& operator*() const noexcept { return *p; }
  // The address for an out parameter; a held reference is released first.
  T** operator&() noexcept {
    Release();
    return &p;
  }
  bool operator!() const noexcept { return p == nullptr; }

  // Releases the held reference (not the interface's own Release).
  void Release() noexcept {
    // The member is cleared before the call, so if the object's destruction leads back to this
    // holder, it finds null and does not release twice.
    if (T* old = std::exchange(p, nullptr)) old->Release();
  }
  // Takes over a reference without AddRef.
  void Attach(T* q) noexcept {
    if (T* old = std::exchange(p, q)) old->Release();
  }
  // The caller receives the reference and must release it.
  T* Detach() noexcept { return std::exchange(p, nullptr); }
  HRESULT CopyTo(T** pp) const noexcept {
    if (!pp) return E_POINTER;
    *pp = p;
    if (p) p->AddRef();
    return S_OK;
  }
  template <class Q>
  HRESULT QueryInterface(Q** pp) const noexcept {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    if (!p) return E_POINTER;
    return p->QueryInterface(iid_of<Q>(), reinterpret_cast<void**>(pp));
  }
  // Whether both pointers reach the same object (the same IUnknown).
  bool IsEqualObject(IUnknown* other) const noexcept {
    // Two nulls count as equal, and a null never equals an object.
    if (!p || !other) return p == nullptr && other == nullptr;
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    // Interfaces of one object may have different addresses, so p and other cannot be compared
    // directly. COM guarantees one fixed pointer only for IID_IUnknown. Both queries add a
    // reference, which is dropped below.
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    bool same = a != nullptr && a == b;
    if (a) a->Release();
    if (b) b->Release();
    return same;
  }
  HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) noexcept {
    Release();
    return ::CoCreateInstance(clsid, outer, context, iid_of<T>(), reinterpret_cast<void**>(&p));
  }

  T* p = nullptr;
};

// A CComPtr filled by QueryInterface from any interface pointer.
template <class T>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() noexcept = default;
  CComQIPtr(IUnknown* unknown) noexcept {
    if (unknown) unknown->QueryInterface(iid_of<T>(), reinterpret_cast<void**>(&this->p));
  }
  CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
  CComQIPtr& operator=(IUnknown* unknown) noexcept {
    T* q = nullptr;
    // The query runs before the old reference is released, because that reference may be what
    // keeps unknown alive. Attach then takes over the reference the query added; if the interface
    // is not supported, the holder ends up null.
    if (unknown) unknown->QueryInterface(iid_of<T>(), reinterpret_cast<void**>(&q));
    this->Attach(q);
    return *this;
  }
  CComQIPtr& operator=(const CComQIPtr& other) noexcept { return *this = static_cast<IUnknown*>(other.p); }
};

// Sole owner of one BSTR or of NULL. The length is stored with the string, so text may contain
// zero characters; members that take a bare LPCOLESTR stop at the first zero.
class CComBSTR {
 public:
  CComBSTR() noexcept = default;
  CComBSTR(LPCOLESTR text) : m_str(SysAllocString(text)) {}
  CComBSTR(int length, LPCOLESTR text) : m_str(SysAllocStringLen(text, static_cast<UINT>(length))) {}
  CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
  CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
  ~CComBSTR() { SysFreeString(m_str); }

  CComBSTR& operator=(const CComBSTR& other) {
    if (this != std::addressof(other)) Attach(other.Copy());
    return *this;
  }
  CComBSTR& operator=(CComBSTR&& other) noexcept {
    if (this != std::addressof(other)) Attach(std::exchange(other.m_str, nullptr));
    return *this;
  }
  CComBSTR& operator=(LPCOLESTR text) {
    // Assigning the holder's own string changes nothing, so text after an embedded zero is not cut
    // off.
    if (text != m_str) Attach(SysAllocString(text));
    return *this;
  }

  operator BSTR() const noexcept { return m_str; }
  // The address for an out parameter; a held string is freed first.
  BSTR* operator&() noexcept {
    Empty();
    return &m_str;
  }
  bool operator!() const noexcept { return m_str == nullptr; }
  // Equal text; NULL equals "".
  bool operator==(const CComBSTR& other) const noexcept {
    return VarBstrCmp(m_str, other.m_str, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
  }
  bool operator==(LPCOLESTR text) const noexcept {
    UINT length = 0;
    if (text)
      while (text[length]) ++length;
    // The lengths are compared first, so a stored "a", zero, "b" of length 3 differs from the text
    // "a" of length 1. With length 0 memcmp is skipped, as either pointer may be NULL.
    return length == Length() && (length == 0 || std::memcmp(m_str, text, length * sizeof(OLECHAR)) == 0);
  }

  UINT Length() const noexcept { return SysStringLen(m_str); }
  UINT ByteLength() const noexcept { return SysStringByteLen(m_str); }
  // A new BSTR with the same bytes; NULL for NULL.
  BSTR Copy() const {
    // Copies by byte count, which keeps embedded zeros and an odd number of bytes.
    return m_str ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(m_str), SysStringByteLen(m_str)) : nullptr;
  }
  HRESULT CopyTo(BSTR* out) const {
    if (!out) return E_POINTER;
    *out = Copy();
    // A NULL result is an error only if there was a string to copy; copying NULL gives NULL and
    // S_OK.
    return (*out == nullptr && m_str != nullptr) ? E_OUTOFMEMORY : S_OK;
  }
  void Attach(BSTR text) noexcept {
    // Without this test, attaching the string already held would free it and keep a dangling
    // pointer.
    if (text != m_str) {
      SysFreeString(m_str);
      m_str = text;
    }
  }
  BSTR Detach() noexcept { return std::exchange(m_str, nullptr); }
  void Empty() noexcept {
    SysFreeString(m_str);
    m_str = nullptr;
  }
  HRESULT Append(LPCOLESTR text, int length) {
    if (length < 0) return E_INVALIDARG;
    if (length == 0) return S_OK;
    UINT old = Length();
    // Reserves room without filling it: 3 old characters plus 2 new ones give 5, and the new ones
    // are copied to offset 3. If the allocation fails, the held string is unchanged.
    BSTR joined = SysAllocStringLen(nullptr, old + static_cast<UINT>(length));
    if (!joined) return E_OUTOFMEMORY;
    if (old) std::memcpy(joined, m_str, old * sizeof(OLECHAR));
    std::memcpy(joined + old, text, static_cast<size_t>(length) * sizeof(OLECHAR));
    // The old string is freed only after both copies, so text may point into this very string, as
    // when a string is appended to itself.
    Attach(joined);
    return S_OK;
  }
  HRESULT Append(LPCOLESTR text) {
    int length = 0;
    if (text)
      while (text[length]) ++length;
    return Append(text, length);
  }
  HRESULT Append(const CComBSTR& other) { return Append(other.m_str, static_cast<int>(other.Length())); }
  HRESULT Append(OLECHAR c) { return Append(&c, 1); }
  CComBSTR& operator+=(LPCOLESTR text) {
    Append(text);
    return *this;
  }
  CComBSTR& operator+=(const CComBSTR& other) {
    Append(other);
    return *this;
  }

  BSTR m_str = nullptr;
};

// Adds no data members to VARIANT, so it can be passed wherever a VARIANT pointer is expected. The
// destructor clears the value, which frees a string or releases an interface.
class CComVariant : public tagVARIANT {
 public:
  CComVariant() noexcept { VariantInit(this); }
  CComVariant(const VARIANT& other) {
    // VariantCopy clears its destination first, so the type must be valid before it runs;
    // otherwise leftover memory could be taken for a string or interface to free.
    VariantInit(this);
    copyFrom(&other);
  }
  CComVariant(const CComVariant& other) : CComVariant(static_cast<const VARIANT&>(other)) {}
  CComVariant(LPCOLESTR text) { setString(SysAllocString(text), text != nullptr); }
  CComVariant(const CComBSTR& text) { setString(text.Copy(), text.m_str != nullptr); }
  CComVariant(bool value) noexcept { setType(VT_BOOL)->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }
  CComVariant(char value) noexcept { setType(VT_I1)->cVal = value; }
  CComVariant(BYTE value) noexcept { setType(VT_UI1)->bVal = value; }
  CComVariant(short value) noexcept { setType(VT_I2)->iVal = value; }
  CComVariant(unsigned short value) noexcept { setType(VT_UI2)->uiVal = value; }
  // VT_I4 unless another 32-bit integer type (VT_INT, VT_ERROR) is named.
  CComVariant(int value, VARTYPE type = VT_I4) noexcept {
    // A type outside the permitted ones falls back to VT_I4, so asking for VT_BOOL with the value
    // 5 stores a VT_I4 of 5.
    setType(type == VT_INT || type == VT_ERROR ? type : static_cast<VARTYPE>(VT_I4))->lVal = value;
  }
  CComVariant(unsigned int value, VARTYPE type = VT_UI4) noexcept {
    setType(type == VT_UINT ? type : static_cast<VARTYPE>(VT_UI4))->ulVal = value;
  }
  CComVariant(long long value) noexcept { setType(VT_I8)->llVal = value; }
  CComVariant(unsigned long long value) noexcept { setType(VT_UI8)->ullVal = value; }
  CComVariant(float value) noexcept { setType(VT_R4)->fltVal = value; }
  // VT_R8, or VT_DATE when named.
  CComVariant(double value, VARTYPE type = VT_R8) noexcept {
    setType(static_cast<VARTYPE>(type == VT_DATE ? VT_DATE : VT_R8))->dblVal = value;
  }
  CComVariant(IUnknown* object) noexcept {
    setType(VT_UNKNOWN)->punkVal = object;
    if (object) object->AddRef();
  }
  CComVariant(IDispatch* object) noexcept {
    setType(VT_DISPATCH)->pdispVal = object;
    if (object) object->AddRef();
  }
  ~CComVariant() { VariantClear(this); }

  CComVariant& operator=(const CComVariant& other) {
    if (this != &other) copyFrom(&other);
    return *this;
  }
  CComVariant& operator=(const VARIANT& other) {
    if (&other != this) copyFrom(&other);
    return *this;
  }

  HRESULT Clear() { return VariantClear(this); }
  HRESULT Copy(const VARIANT* source) { return VariantCopy(this, source); }
  HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr) {
    return VariantChangeType(this, source ? source : this, 0, type);
  }
  // Takes the value over from source, which becomes VT_EMPTY.
  HRESULT Attach(VARIANT* source) {
    if (!source) return E_INVALIDARG;
    HRESULT hr = VariantClear(this);
    if (FAILED(hr)) return hr;
    // Moves the raw bytes, so no string is copied and no reference added. Both variants name the
    // same resource until the source is marked empty, which stops it from being freed twice.
    std::memcpy(static_cast<VARIANT*>(this), source, sizeof(VARIANT));
    source->vt = VT_EMPTY;
    return S_OK;
  }
  // Hands the value over to dest (cleared first); this becomes VT_EMPTY.
  HRESULT Detach(VARIANT* dest) {
    if (!dest) return E_POINTER;
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) return hr;
    std::memcpy(dest, static_cast<VARIANT*>(this), sizeof(VARIANT));
    vt = VT_EMPTY;
    return S_OK;
  }

 private:
  // Starts from VariantInit, which frees nothing, so this suits only an object that holds no value
  // yet, as in the constructors.
  VARIANT* setType(VARTYPE type) noexcept {
    VariantInit(this);
    vt = type;
    return this;
  }
  // Takes ownership of text. wanted tells a failed allocation from a NULL source: NULL with wanted
  // set becomes VT_ERROR with E_OUTOFMEMORY, while NULL without it stays a valid empty VT_BSTR.
  void setString(BSTR text, bool wanted) noexcept {
    setType(VT_BSTR)->bstrVal = text;
    if (!text && wanted) {
      vt = VT_ERROR;
      scode = E_OUTOFMEMORY;
    }
  }
  void copyFrom(const VARIANT* source) {
    HRESULT hr = VariantCopy(this, source);
    // Constructors and assignments return no HRESULT, so a failed copy is left in the value itself
    // as VT_ERROR with the code in scode.
    if (FAILED(hr)) {
      vt = VT_ERROR;
      scode = hr;
    }
  }
};
