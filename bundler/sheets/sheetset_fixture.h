// Fixture of the sheet-set inclusion tests: the real sheet-set manager of
// the sheet-set component, created by class id as an installation registers
// it; data files written through it; drawings of the host stand-in; and an
// operation that records what it is asked to add.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bundler/depends/discovery_fixture.h"
#include "bundler/objects/countedunknown.h"
#include "bundler/sheets/sheetsetinclusion.h"
#include "sheetkit/server/classids.h"
#include "standin/com/testing.h"

namespace sheets_test {

using discovery_test::u8;

inline std::u16string text(BSTR value) { return value != nullptr ? std::u16string(value) : std::u16string(); }

// A files-graph record as the inclusion sees it: an object with a name.
class Record final : public bundler::CountedUnknown {
 public:
  static CComPtr<IUnknown> make(const std::u16string& name) { return CComPtr<IUnknown>(new Record(name)); }
  static std::u16string nameOf(IUnknown* record) {
    return record != nullptr ? static_cast<Record*>(record)->mName : std::u16string();
  }

 private:
  explicit Record(std::u16string name) : mName(std::move(name)) {}
  std::u16string mName;
};

struct Added {
  std::string path;
  int kind;  // 0 sheet-set drawing, 18 data file, -1 a sheet's drawing
  std::string referencing;
  bool operator==(const Added& other) const {
    return path == other.path && kind == other.kind && referencing == other.referencing;
  }
};
inline std::ostream& operator<<(std::ostream& out, const Added& a) {
  return out << "{" << a.path << ", " << a.kind << ", " << a.referencing << "}";
}

// Records every add; a name is recorded once (later adds of it hand out
// no record), as the operation's names map does.
class RecordingOperation : public bundler::SheetSetOperation {
 public:
  HRESULT addDrawing(const std::u16string& path, IUnknown** record) override {
    return add(path, -1, nullptr, record);
  }
  HRESULT addSheetSetDrawing(const std::u16string& path, IUnknown* referencing, IUnknown** record) override {
    return add(path, 0, referencing, record);
  }
  HRESULT addDataFile(const std::u16string& path, IUnknown** record) override {
    *record = Record::make(path).Detach();
    added.push_back({u8(path), 18, ""});
    return S_OK;
  }
  HRESULT findFileByName(const std::u16string& path, IUnknown** record) override {
    *record = nullptr;
    for (const Added& a : added) {
      if (a.path == u8(path)) {
        *record = Record::make(path).Detach();
        return S_OK;
      }
    }
    return S_FALSE;
  }
  void resetGraph() override {
    ++resets;
    added.clear();
  }
  void addNotCopiedPath(const std::u16string& path) override { notCopied.push_back(u8(path)); }
  // The file name alone: the walk makes it full against the destination
  // folder it makes current.
  std::u16string packagePath(IUnknown* record) override {
    const std::u16string name = Record::nameOf(record);
    return name.substr(name.rfind(u'\\') + 1);
  }
  std::u16string destinationFolder() override { return destination; }
  bool suppressNotifications() override { return suppress; }
  void notifySheetSetHandlers(bool after, IOvSmSheetSet*, IUnknown* dataFileRecord) override {
    notices.push_back((after ? "After " : "Before ") + u8(Record::nameOf(dataFileRecord)));
    WCHAR current[2048] = {};
    GetCurrentDirectoryW(2048, current);
    directoriesAtNotice.push_back(u8(current));
  }

  std::vector<Added> added;
  std::vector<std::string> seen;
  std::vector<std::string> notCopied;
  std::vector<std::string> notices;
  std::vector<std::string> directoriesAtNotice;
  std::u16string destination = u"T:\\pkg";
  bool suppress = false;
  int resets = 0;

 private:
  HRESULT add(const std::u16string& path, int kind, IUnknown* referencing, IUnknown** record) {
    *record = nullptr;
    const std::string name = u8(path);
    const bool known = std::find(seen.begin(), seen.end(), name) != seen.end();
    added.push_back({name, kind, u8(Record::nameOf(referencing))});
    if (known) return S_OK;
    seen.push_back(name);
    *record = Record::make(path).Detach();
    return S_OK;
  }
};

// Over the discovery fixture, or over one derived from it (the operation's).
template <class Base>
class SheetSetTestOf : public Base {
 protected:
  using Base::makeFolder;
  using Base::saveDrawing;

  void SetUp() override {
    Base::SetUp();
    makeFolder("dwg");
    makeFolder("sets");
    makeFolder("pkg");
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    initialized = true;
    const std::string table =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sheetkit.comreg").string();
    ASSERT_EQ(standin::com::test::registerClassTable(table), 0u) << standin::com::test::classTableMessage();
    ASSERT_EQ(manager.CoCreateInstance(CLSID_OvSmSheetSetMgr, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    manager->CloseAll();
  }
  void TearDown() override {
    databases.clear();
    if (manager) manager->CloseAll();
    manager.Release();
    if (initialized) CoUninitialize();
    Base::TearDown();
  }

  // A new data file, locked by the test, with its sheet set.
  CComPtr<IOvSmDatabase> createDataFile(const std::u16string& path, CComPtr<IOvSmSheetSet>& root) {
    CComPtr<IOvSmDatabase> database;
    EXPECT_EQ(manager->CreateDatabase(CComBSTR(path.c_str()), CComBSTR(u""), VARIANT_TRUE, &database), S_OK);
    if (!database) return database;
    LONG status = 0;
    database->GetLockStatus(&status);
    if (status != 1) {
      EXPECT_EQ(database->Lock(holder()), S_OK);
    }
    EXPECT_EQ(database->GetSheetSet(&root), S_OK);
    // The caller's databases stay alive while the test runs, as the host's do.
    databases.push_back(database);
    return database;
  }
  void commit(IOvSmDatabase* database) {
    LONG status = 0;
    database->GetLockStatus(&status);
    if (status == 1) {
      EXPECT_EQ(database->Unlock(holder(), VARIANT_TRUE), S_OK);
    }
  }
  template <class I>
  static CComPtr<I> create(const CLSID& clsid, IOvSmPersist* owner) {
    CComPtr<I> made;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid_of<I>(), reinterpret_cast<void**>(&made)),
              S_OK);
    if (made) {
      EXPECT_EQ(made->InitNew(owner), S_OK);
    }
    return made;
  }
  // A sheet listed last under the node, its layout in the drawing (none
  // for null).
  static CComPtr<IOvSmSheet> addSheet(IOvSmSubset* node, const char16_t* title, const char16_t* drawing) {
    CComPtr<IOvSmSheet> sheet = create<IOvSmSheet>(CLSID_OvSmSheet, node);
    if (!sheet) return sheet;
    sheet->SetTitle(CComBSTR(title));
    if (drawing != nullptr) {
      CComPtr<IOvSmOvDbLayoutReference> layout;
      EXPECT_EQ(sheet->GetLayout(&layout), S_OK);
      if (layout) {
        EXPECT_EQ(layout->SetFileName(CComBSTR(drawing)), S_OK);
        EXPECT_EQ(layout->SetName(CComBSTR(u"Layout1")), S_OK);
      }
    }
    EXPECT_EQ(node->InsertComponentAfter(sheet, nullptr), S_OK);
    return sheet;
  }
  static CComPtr<IOvSmSubset> addSubset(IOvSmSubset* node, const char16_t* name) {
    CComPtr<IOvSmSubset> subset;
    EXPECT_EQ(node->CreateSubset(CComBSTR(name), CComBSTR(u""), &subset), S_OK);
    return subset;
  }
  static CComPtr<IOvSmOvDbLayoutReference> layoutIn(IOvSmPersist* owner, const char16_t* drawing) {
    auto layout = create<IOvSmOvDbLayoutReference>(CLSID_OvSmOvDbLayoutReference, owner);
    layout->SetFileName(CComBSTR(drawing));
    layout->SetName(CComBSTR(u"Layout1"));
    return layout;
  }
  static CComPtr<IOvSmOvDbBlockRecordReference> blockIn(IOvSmPersist* owner, const char16_t* drawing) {
    auto block = create<IOvSmOvDbBlockRecordReference>(CLSID_OvSmOvDbBlockRecordReference, owner);
    block->SetFileName(CComBSTR(drawing));
    block->SetName(CComBSTR(u"Blk"));
    return block;
  }
  // The data file of a sheet set's database.
  static std::u16string fileOf(IOvSmSheetSet* sheetSet) {
    CComPtr<IOvSmDatabase> database;
    CComBSTR name;
    if (SUCCEEDED(sheetSet->GetDatabase(&database)) && database) database->GetFileName(&name);
    return text(name);
  }
  // T:\sets\Plan.dst: sheet A (a.dwg), a subset S with one sheet of the
  // drawing `inSubset`, the label block label.dwg; the drawings saved.
  CComPtr<IOvSmSheetSet> smallPlan(const char16_t* inSubset) {
    drawings({u"T:\\dwg\\a.dwg", inSubset, u"T:\\dwg\\label.dwg"});
    CComPtr<IOvSmSheetSet> root;
    CComPtr<IOvSmDatabase> database = createDataFile(u"T:\\sets\\Plan.dst", root);
    if (!root) return root;
    addSheet(root, u"A", u"T:\\dwg\\a.dwg");
    addSheet(addSubset(root, u"S"), u"S1", inSubset);
    root->SetDefLabelBlk(blockIn(root, u"T:\\dwg\\label.dwg"));
    commit(database);
    return root;
  }
  // Saves an empty drawing of the host at each path.
  void drawings(std::initializer_list<const char16_t*> paths) {
    for (const char16_t* path : paths) saveDrawing(path);
  }
  IUnknown* holder() { return static_cast<IUnknown*>(&mHolder); }

  CComPtr<IOvSmSheetSetMgr> manager;
  bool initialized = false;
  std::vector<CComPtr<IOvSmDatabase>> databases;

 private:
  // The test's lock identity.
  class Holder : public IUnknown {
   public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
      if (out == nullptr) return E_POINTER;
      *out = iid == iid_of<IUnknown>() ? this : nullptr;
      return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  } mHolder;
};

using SheetSetTest = SheetSetTestOf<discovery_test::DiscoveryTest>;

}  // namespace sheets_test
