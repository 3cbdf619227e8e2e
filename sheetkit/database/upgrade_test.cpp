// The upgrade of data files written before the format had a version: named
// drawing-object references without a handle are looked up in their
// drawings, each drawing opened once, "0" where nothing is found. The
// references are scripted test classes registered under the classes of the
// named and the layout reference.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "sheetkit/database/database_testkit.h"
#include "sheetkit/model/sheetset.h"
#include "sheetkit/references/drawingobjects.h"

namespace {

using testkit::text;

// What the scripted drawings hold: file (lower case) to name to handle; a
// file not listed cannot be opened. Every open is counted by file.
struct Drawings {
  std::map<std::u16string, std::map<std::u16string, std::u16string>> objects;
  std::map<std::u16string, int> opens;
};
Drawings& drawings() {
  static Drawings held;
  return held;
}

class CScriptedDrawing : public CComObjectRootEx<CComSingleThreadModel>, public IOvSmOvDbDatabase {
 public:
  using ComMap = ::ComMap<IOvSmOvDbDatabase>;
  std::u16string file;
  HRESULT STDMETHODCALLTYPE GetAutomationDatabase(IUnknown** database) override {
    if (!database) return E_POINTER;
    *database = static_cast<IOvSmOvDbDatabase*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOvDbDatabase(OvDbDatabase** drawing) override {
    if (drawing) *drawing = nullptr;
    return E_NOTIMPL;
  }
};

template <const CLSID& Clsid>
class CScriptedReference : public IOvSmPersistImpl<IOvSmNamedOvDbObjectReference, Clsid>,
                           public CComCoClass<CScriptedReference<Clsid>, Clsid> {
  using Base = IOvSmPersistImpl<IOvSmNamedOvDbObjectReference, Clsid>;

 public:
  using ComMap = ::ComMap<IOvSmNamedOvDbObjectReference,
                          ComEntryIid<IOvSmOvDbObjectReference::iid(), IOvSmNamedOvDbObjectReference>,
                          ComEntryIid<IOvSmFileReference::iid(), IOvSmNamedOvDbObjectReference>,
                          PersistEntry<IOvSmNamedOvDbObjectReference>, IOvSmPersistImpl_Internal>;

  HRESULT text(const char16_t* name, bool write, BSTR* value) {
    static LONG indexes[3] = {-1, -1, -1};
    LONG* index = &indexes[name[0] == u'F' ? 0 : name[0] == u'N' ? 1 : 2];
    return this->accessString(name, index, write, value);
  }
  HRESULT STDMETHODCALLTYPE SetFileName(BSTR path) override { return text(u"FileName", true, &path); }
  HRESULT STDMETHODCALLTYPE GetFileName(BSTR* path) override { return text(u"FileName", false, path); }
  HRESULT STDMETHODCALLTYPE ResolveFileName(BSTR* path) override { return GetFileName(path); }
  HRESULT STDMETHODCALLTYPE SetOvDbHandle(BSTR handle) override { return text(u"OvDbHandle", true, &handle); }
  HRESULT STDMETHODCALLTYPE GetOvDbHandle(BSTR* handle) override { return text(u"OvDbHandle", false, handle); }
  HRESULT STDMETHODCALLTYPE SetName(BSTR name) override { return text(u"Name", true, &name); }
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override { return text(u"Name", false, name); }
  HRESULT STDMETHODCALLTYPE GetOvDbDatabase(IOvSmOvDbDatabase** drawing) override {
    if (!drawing) return E_POINTER;
    *drawing = nullptr;
    std::u16string file = lowerFile();
    ++drawings().opens[file];
    if (!drawings().objects.count(file)) return OvSmHResult::E_DRAWING_NOT_FOUND;
    CComObject<CScriptedDrawing>* made = nullptr;
    CComObject<CScriptedDrawing>::CreateInstance(&made);
    made->file = file;
    *drawing = made;
    made->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ResolveOvDbObject(IUnknown* drawing, BSTR* handle) override {
    if (!handle) return E_POINTER;
    *handle = nullptr;
    auto* held = static_cast<CScriptedDrawing*>(static_cast<IOvSmOvDbDatabase*>(drawing));
    CComBSTR name;
    GetName(&name);
    auto& names = drawings().objects[held->file];
    auto found = names.find(testkit::text(name));
    if (found == names.end()) return OvSmHResult::E_DRAWING_OBJECT_MISSING;
    *handle = SysAllocString(found->second.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetOvDbObject(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetOwnerOvDbHandle(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOwnerOvDbHandle(BSTR*) override { return E_NOTIMPL; }

 private:
  std::u16string lowerFile() {
    CComBSTR file;
    GetFileName(&file);
    std::u16string lower = testkit::text(file);
    for (auto& c : lower) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
    return lower;
  }
};
using CScriptedNamed = CScriptedReference<CLSID_OvSmNamedOvDbObjectReference>;
using CScriptedLayout = CScriptedReference<CLSID_OvSmOvDbLayoutReference>;

class Upgrade : public testkit::DatabaseFixture {
 protected:
  void SetUp() override {
    DatabaseFixture::SetUp();
    registerClass<CScriptedNamed>(CLSID_OvSmNamedOvDbObjectReference, u"Sheetkit.OvSmNamedOvDbObjectReference.1");
    registerClass<CScriptedLayout>(CLSID_OvSmOvDbLayoutReference, u"Sheetkit.OvSmOvDbLayoutReference.1");
    ovsm::test::allowClassForReading(CLSID_OvSmNamedOvDbObjectReference);
    ovsm::test::allowClassForReading(CLSID_OvSmOvDbLayoutReference);
    drawings() = {};
  }

  template <class C>
  static void addReference(IOvSmDatabase* database, const char16_t* property, const char16_t* file,
                           const char16_t* name, const char16_t* handle) {
    CComPtr<IOvSmSheetSet> root = sheetSet(database);
    CComPtr<IOvSmNamedOvDbObjectReference> reference;
    ASSERT_EQ(C::CreateInstance(&reference), S_OK);
    ASSERT_EQ(reference->InitNew(root), S_OK);
    ASSERT_EQ(reference->SetFileName(CComBSTR(file)), S_OK);
    ASSERT_EQ(reference->SetName(CComBSTR(name)), S_OK);
    if (handle) { ASSERT_EQ(reference->SetOvDbHandle(CComBSTR(handle)), S_OK); }
    auto* set = static_cast<COvSmSheetSet*>(root.p);
    IUnknown* object = reference;
    ASSERT_EQ(set->exchangeObject(true, &object, set->propertyValue(CComBSTR(property), true, nullptr)), S_OK);
  }
  static std::u16string handleAt(IOvSmDatabase* database, const char16_t* property) {
    auto* set = static_cast<COvSmSheetSet*>(sheetSet(database).p);
    VARIANT* slot = set->propertyValue(CComBSTR(property), false, nullptr);
    CComQIPtr<IOvSmNamedOvDbObjectReference> reference(slot ? ovsm::heldObject(slot) : nullptr);
    CComBSTR handle;
    if (reference) reference->GetOvDbHandle(&handle);
    return text(handle);
  }
};

TEST_F(Upgrade, NamedReferencesWithoutHandlesGetThemFromTheirDrawings) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> source = named(u"old.dst");
  ASSERT_EQ(source->Lock(me), S_OK);
  ASSERT_EQ(source->InitNew(nullptr), S_OK);
  addReference<CScriptedNamed>(source, u"A", u"D:\\Dwg\\One.dwg", u"Title", nullptr);
  addReference<CScriptedLayout>(source, u"B", u"d:\\dwg\\one.DWG", u"Layout1", nullptr);
  addReference<CScriptedNamed>(source, u"C", u"D:\\Dwg\\One.dwg", u"Gone", nullptr);
  addReference<CScriptedNamed>(source, u"D", u"D:\\Dwg\\Missing.dwg", u"Title", nullptr);
  addReference<CScriptedNamed>(source, u"E", u"D:\\Dwg\\One.dwg", u"Title", u"7F");
  ASSERT_EQ(source->Unlock(me, VARIANT_TRUE), S_OK);
  // As an older writer left it: no version.
  std::string plain = ovsm::datafile::unscrambled(testkit::readFile(host("old.dst")));
  plain = std::regex_replace(plain, std::regex("<OvSmProp propname=\"DbVersion\"[^>]*>[^<]*</OvSmProp>"), "");
  ASSERT_EQ(plain.find("DbVersion"), std::string::npos);
  std::ofstream(host("old.dst"), std::ios::binary | std::ios::trunc) << plain;

  drawings().objects[u"d:\\dwg\\one.dwg"] = {{u"Title", u"2A"}, {u"Layout1", u"3B"}};
  CComPtr<IOvSmDatabase> database = opened(u"old.dst");
  EXPECT_EQ(handleAt(database, u"A"), u"2A");
  EXPECT_EQ(handleAt(database, u"B"), u"3B");
  EXPECT_EQ(handleAt(database, u"C"), u"0");
  EXPECT_EQ(handleAt(database, u"D"), u"0");
  EXPECT_EQ(handleAt(database, u"E"), u"7F");  // had one: left alone
  EXPECT_EQ(drawings().opens[u"d:\\dwg\\one.dwg"], 1);
  EXPECT_EQ(drawings().opens[u"d:\\dwg\\missing.dwg"], 1);
  EXPECT_EQ(version(database), u"");

  // A file with a version is not upgraded.
  drawings().opens.clear();
  CComPtr<IOvSmDatabase> again = written(u"new.dst", me);
  ASSERT_EQ(again->Lock(me), S_OK);
  addReference<CScriptedNamed>(again, u"A", u"D:\\Dwg\\One.dwg", u"Title", nullptr);
  ASSERT_EQ(again->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(handleAt(opened(u"new.dst"), u"A"), u"");
  EXPECT_TRUE(drawings().opens.empty());
}

TEST_F(Upgrade, TheDrawingHandlesOfADrawingObjectAreNotAnsweredYet) {
  CComPtr<IOvSmDatabase> database = named(u"h.dst");
  SAFEARRAY* references = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(database->GetDrawingObjectHandles(database, &references), E_NOTIMPL);
  EXPECT_EQ(references, nullptr);
}

}  // namespace
