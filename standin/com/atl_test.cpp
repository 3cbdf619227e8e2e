// The class library's object bases, interface maps and holders, on classes
// of the test program itself.
#include <gtest/gtest.h>

#include "com/atlbase.h"
#include "com/atlcom.h"
#include "standin/com/test_support.h"

namespace {

struct IShape : IUnknown {
  HF_COM_INTERFACE(IShape, "8E0A41C2-7D5B-4E19-A1F0-3B2C4D5E6F01")
  virtual HRESULT STDMETHODCALLTYPE Area(LONG* area) = 0;
};
struct INamed : IUnknown {
  HF_COM_INTERFACE(INamed, "8E0A41C2-7D5B-4E19-A1F0-3B2C4D5E6F02")
  virtual HRESULT STDMETHODCALLTYPE Name(BSTR* name) = 0;
};
// A second IID for IShape, which CSquare's map answers with the IShape pointer. IID_INotThere is
// in no map, so queries for it must fail.
constexpr IID IID_IOldShape = hf::guid("8E0A41C2-7D5B-4E19-A1F0-3B2C4D5E6F03");
constexpr IID IID_INotThere = hf::guid("8E0A41C2-7D5B-4E19-A1F0-3B2C4D5E6F04");
constexpr CLSID CLSID_Square = hf::guid("8E0A41C2-7D5B-4E19-A1F0-3B2C4D5E6F05");

// Shared by the tests below. Those that read destroyed reset it first, and whoever changes
// constructResult must put S_OK back, or later CreateInstance calls for CSquare fail.
int destroyed = 0;
HRESULT constructResult = S_OK;

// Has an interface map of its own but no reference counting or QueryInterface; the class deriving
// from it supplies those and chains to this map.
class NamedBase : public INamed {
 public:
  using ComMap = ::ComMap<INamed>;
  HRESULT STDMETHODCALLTYPE Name(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocString(u"square");
    return S_OK;
  }
};

// Reaches IUnknown along two base paths, through IShape and through NamedBase's INamed.
// QueryInterface therefore has to settle on one of them as the identity, whichever interface is
// asked.
class CSquare : public CComObjectRootEx<CComSingleThreadModel>,
                public CComCoClass<CSquare, CLSID_Square>,
                public IShape,
                public NamedBase {
 public:
  using ComMap = ::ComMap<IShape, ComEntryIid<IID_IOldShape, IShape>, ComChain<NamedBase>>;
  // Sets side even when the result is a failure. With side at 3, Area gives 9, which shows that
  // this ran before the object was handed out.
  HRESULT FinalConstruct() {
    side = 3;
    return constructResult;
  }
  // The tests take this count as their evidence that an object was destroyed.
  void FinalRelease() { ++destroyed; }
  HRESULT STDMETHODCALLTYPE Area(LONG* area) override {
    if (!area) return E_POINTER;
    *area = side * side;
    return S_OK;
  }
  LONG side = 0;
};

// The returned pointer carries no reference and is good only for comparing while the caller holds
// the object. COM defines two interface pointers as the same object when their IUnknown pointers
// are equal.
IUnknown* identityOf(IUnknown* p) {
  IUnknown* identity = nullptr;
  p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  if (identity) identity->Release();
  return identity;
}

TEST(ComObject, QueryInterfaceFollowsTheIdentityAndSymmetryRules) {
  CComPtr<IShape> shape;
  ASSERT_EQ(CSquare::CreateInstance(&shape), S_OK);
  CComPtr<INamed> named;
  ASSERT_EQ(shape.QueryInterface(&named), S_OK);
  CComPtr<IShape> old;
  ASSERT_EQ(shape->QueryInterface(IID_IOldShape, reinterpret_cast<void**>(&old)), S_OK);

  // One identity from every interface; the alias is the same table.
  EXPECT_EQ(identityOf(shape), identityOf(named));
  EXPECT_EQ(identityOf(named), identityOf(old));
  EXPECT_EQ(static_cast<IShape*>(old), static_cast<IShape*>(shape));
  // Symmetric and transitive: what one interface reaches, every interface reaches.
  CComPtr<IShape> back;
  EXPECT_EQ(named.QueryInterface(&back), S_OK);
  EXPECT_EQ(static_cast<IShape*>(back), static_cast<IShape*>(shape));

  // Starts non-null so that the check below sees the failed query clear it.
  void* missing = reinterpret_cast<void*>(1);
  EXPECT_EQ(shape->QueryInterface(IID_INotThere, &missing), E_NOINTERFACE);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(shape->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  LONG area = 0;
  EXPECT_EQ(shape->Area(&area), S_OK);
  EXPECT_EQ(area, 9);
}

TEST(ComObject, ReferencesCountAcrossInterfacesAndTheLastReleaseDestroys) {
  destroyed = 0;
  // Measured relative to the start, since other live objects in the process may hold module locks
  // too.
  LONG locksBefore = AtlModule().GetLockCount();
  IShape* shape = nullptr;
  ASSERT_EQ(CSquare::CreateInstance(&shape), S_OK);
  EXPECT_EQ(AtlModule().GetLockCount(), locksBefore + 1);
  INamed* named = nullptr;
  ASSERT_EQ(shape->QueryInterface(&named), S_OK);
  // CreateInstance gave 1 and QueryInterface 2, so this makes 3. The releases below alternate
  // between the interfaces and still count down one shared total.
  EXPECT_EQ(shape->AddRef(), 3u);
  EXPECT_EQ(named->Release(), 2u);
  EXPECT_EQ(shape->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(shape->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(AtlModule().GetLockCount(), locksBefore);
}

TEST(ComObject, FailedFinalConstructDestroysTheObject) {
  destroyed = 0;
  constructResult = E_OUTOFMEMORY;
  IShape* shape = reinterpret_cast<IShape*>(1);
  EXPECT_EQ(CSquare::CreateInstance(&shape), E_OUTOFMEMORY);
  EXPECT_EQ(shape, nullptr);
  // FinalRelease runs although FinalConstruct failed, so it has to cope with a partly constructed
  // object.
  EXPECT_EQ(destroyed, 1);
  constructResult = S_OK;

  // A failed QueryInterface after construction destroys it too.
  void* missing = nullptr;
  // Construction succeeds this time because constructResult is S_OK again; the failure comes from
  // the query alone.
  EXPECT_EQ(CSquare::CreateInstance(nullptr, IID_INotThere, &missing), E_NOINTERFACE);
  EXPECT_EQ(destroyed, 2);
}

TEST(ComObject, SmartPointersHoldOneReferenceEach) {
  standin::com::testing::CountedObject object;
  {
    CComPtr<IUnknown> a(&object);
    EXPECT_EQ(object.refs, 2u);
    CComPtr<IUnknown> b = a;
    EXPECT_EQ(object.refs, 3u);
    // A move hands over the reference, so the count stays at 3 and b ends up empty.
    CComPtr<IUnknown> c = std::move(b);
    EXPECT_EQ(object.refs, 3u);
    EXPECT_FALSE(b);
    IUnknown* copy = nullptr;
    EXPECT_EQ(c.CopyTo(&copy), S_OK);
    EXPECT_EQ(object.refs, 4u);
    // CopyTo filled a raw pointer with its own reference, which nothing else would release.
    copy->Release();
    // Detach gives up the pointer without Release and Attach takes it without AddRef, so the round
    // trip leaves the count at 3.
    c.Attach(c.Detach());
    EXPECT_EQ(object.refs, 3u);
    EXPECT_TRUE(a.IsEqualObject(c));
    // Construction queries for IShape; the object does not offer it, so the holder stays null and
    // adds no reference.
    CComQIPtr<IShape> notAShape(a);
    EXPECT_FALSE(notAShape);
  }
  EXPECT_EQ(object.refs, 1u);
}

TEST(ComObject, BstrHolderCopiesAppendsAndCompares) {
  CComBSTR empty;
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_TRUE(empty == CComBSTR(u""));  // NULL equals ""
  CComBSTR text(u"ab");
  text += u"cd";
  text.Append(u'e');
  EXPECT_TRUE(text == u"abcde");
  // Five UTF-16 units of two bytes each.
  EXPECT_EQ(text.ByteLength(), 10u);
  CComBSTR copy = text;
  // Different pointers show that the copy owns its own string, so each holder frees a separate
  // block.
  EXPECT_NE(static_cast<BSTR>(copy), static_cast<BSTR>(text));
  EXPECT_TRUE(copy == text);
  BSTR out = nullptr;
  EXPECT_EQ(copy.CopyTo(&out), S_OK);
  EXPECT_EQ(SysStringLen(out), 5u);
  SysFreeString(out);
  EXPECT_EQ(copy.CopyTo(nullptr), E_POINTER);
  // The explicit length keeps the embedded NUL; counting up to a terminator would stop at 1.
  CComBSTR withNul(3, u"a\0b");
  EXPECT_EQ(withNul.Length(), 3u);
}

TEST(ComObject, VariantHolderTakesTheTypeOfItsValue) {
  EXPECT_EQ(CComVariant().vt, VT_EMPTY);
  EXPECT_EQ(CComVariant(true).vt, VT_BOOL);
  // VARIANT_TRUE is -1, not 1, so a plain conversion from bool would not match.
  EXPECT_EQ(CComVariant(true).boolVal, VARIANT_TRUE);
  EXPECT_EQ(CComVariant(7).vt, VT_I4);
  EXPECT_EQ(CComVariant(2.5).vt, VT_R8);
  EXPECT_EQ(CComVariant(u"x").vt, VT_BSTR);
  CComVariant number(42);
  EXPECT_EQ(number.ChangeType(VT_BSTR), S_OK);
  EXPECT_EQ(std::u16string(number.bstrVal), u"42");
  standin::com::testing::CountedObject object;
  {
    CComVariant held(static_cast<IUnknown*>(&object));
    CComVariant copy = held;
    // One reference for the object's owner and one for each of the two variants.
    EXPECT_EQ(object.refs, 3u);
    VARIANT out;
    VariantInit(&out);
    // Detach moves the reference into out and leaves copy empty, so copy's destructor releases
    // nothing. VariantClear drops that reference, and held drops the last added one at the end of
    // the scope.
    EXPECT_EQ(copy.Detach(&out), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    VariantClear(&out);
  }
  EXPECT_EQ(object.refs, 1u);
}

}  // namespace
