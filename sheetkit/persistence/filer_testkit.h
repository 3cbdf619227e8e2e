// Test helpers for the data-file stream and the XML filer: memory streams,
// the module's filer, saving and loading a tree through it, and the checks
// every written file passes (the format's rules and xmllint).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "com/streams.h"
#include "sheetkit/persistence/persist_testkit.h"
#include "sheetkit/persistence/xmlfiler.h"
#include "sheetkit/server/module.h"
#include "sheetkit/tools/datafile_rules.h"
#include "standin/common/text.h"

namespace testkit {

inline CComPtr<IStream> memoryStream(const std::string& bytes = "") {
  CComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  if (!bytes.empty()) {
    ULONG written = 0;
    EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
  }
  return stream;
}

// Every byte of the stream, read from its start; the position is kept.
inline std::string storedBytes(IStream* stream) {
  LARGE_INTEGER none{};
  ULARGE_INTEGER position{};
  stream->Seek(none, STREAM_SEEK_CUR, &position);
  stream->Seek(none, STREAM_SEEK_SET, nullptr);
  std::string bytes;
  char buffer[4096];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) bytes.append(buffer, got);
  LARGE_INTEGER back{};
  back.QuadPart = static_cast<LONGLONG>(position.QuadPart);
  stream->Seek(back, STREAM_SEEK_SET, nullptr);
  return bytes;
}

template <class I = IOvSmFiler>
CComPtr<I> newFiler() {
  CComPtr<IClassFactory> factory;
  EXPECT_EQ(DllGetClassObject(CLSID_OvSmDSTFiler, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  CComPtr<I> filer;
  if (factory) {
    EXPECT_EQ(factory->CreateInstance(nullptr, iid_of<I>(), reinterpret_cast<void**>(&filer)), S_OK);
  }
  return filer;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string fixturePath(const std::string& name) {
  return std::string(SHEETKIT_SOURCE_DIR) + "/persistence/testdata/" + name;
}

// xmllint's verdict on the text: well-formed, no network.
inline bool xmllintAccepts(const std::string& text) {
  std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                               ("sheetkit_xmllint_" + std::to_string(::getpid()) + ".xml");
  {
    std::ofstream out(file, std::ios::binary);
    out << text;
  }
  std::string command = "xmllint --noout --nonet '" + file.string() + "' 2>/dev/null";
  int status = std::system(command.c_str());
  std::filesystem::remove(file);
  return status == 0;
}

// A plain text the database wrote, as the test database writes it: the
// sheet-set database's fingerprint, version and sheet set are dropped and its
// element bears the test database's name and class id (the rest, its "ID"
// too, stays as written). The test database's texts are returned unchanged.
inline std::string asTestDatabaseWrites(const std::string& plain) {
  if (databaseKind() != DatabaseKind::Real) return plain;
  static const std::regex own("<OvSmProp propname=\"(DbFingerPrint|DbVersion)\" vt=\"8\">[^<]*</OvSmProp>");
  static const std::regex sheetSet("<OvSmSheetSet [^>]*propname=\"SheetSet\" vt=\"13\"(/>|>.*?</OvSmSheetSet>)");
  static const std::regex start("<OvSmDatabase clsid=\"[^\"]*\"");
  static const std::regex emptyRoot("(<TestDatabase [^>]*)></OvSmDatabase>");
  std::string out = std::regex_replace(plain, own, "");
  out = std::regex_replace(out, sheetSet, "");
  CComBSTR clsid;
  clsid.Attach(ovsm::guidToGText(CLSID_TestDatabase));
  out = std::regex_replace(out, start, "<TestDatabase clsid=\"" + standin::toUtf8(text(clsid)) + "\"");
  out = std::regex_replace(out, emptyRoot, "$1/>");
  const size_t end = out.rfind("</OvSmDatabase>");
  if (end != std::string::npos) out.replace(end, 15, "</TestDatabase>");
  return out;
}

// A file the system wrote: scrambled, and plain it keeps every rule.
inline void expectWrittenFile(const std::string& stored, const ovsm::datafile::CheckOptions& options = {}) {
  EXPECT_FALSE(ovsm::datafile::readsPlain(stored));
  std::string plain = ovsm::datafile::unscrambled(stored);
  for (const std::string& violation : ovsm::datafile::check(plain, options)) ADD_FAILURE() << violation;
  EXPECT_TRUE(xmllintAccepts(plain)) << plain;
}

// The tests' apartment with the test classes readable from data files.
class FilerFixture : public PersistFixture {
 protected:
  void SetUp() override {
    PersistFixture::SetUp();
    // The module's classes with their ProgIDs, as an installation registers them.
    std::string table = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sheetkit.comreg").string();
    ASSERT_EQ(standin::com::test::registerClassTable(table), 0u) << standin::com::test::classTableMessage();
    for (const CLSID* clsid : {&CLSID_TestPlain, &CLSID_TestComponent, &CLSID_TestDatabase})
      ovsm::test::allowClassForReading(*clsid);
  }
  void TearDown() override {
    for (const ovsm::ClassTableRow& row : ovsm::kClassTableRows) standin::com::test::unregisterClass(row.clsid);
    ovsm::test::resetClassesForReading();
    PersistFixture::TearDown();
  }

 public:
  // Saves the database's tree: the stored (scrambled) bytes.
  static std::string saveTree(IOvSmDatabase* database, HRESULT* result = nullptr) {
    CComPtr<IStream> stream = memoryStream();
    CComPtr<IOvSmFiler> filer = newFiler();
    HRESULT hr = filer->Init(stream, database, VARIANT_TRUE);
    if (SUCCEEDED(hr)) hr = filer->WriteObject(database);
    if (SUCCEEDED(hr)) hr = database->Save(filer);
    if (SUCCEEDED(hr)) hr = filer->EndWriteObject(VARIANT_TRUE);
    if (SUCCEEDED(hr)) hr = filer->Flush(VARIANT_TRUE);
    if (result)
      *result = hr;
    else
      EXPECT_EQ(hr, S_OK);
    return storedBytes(stream);
  }

  // Loads stored bytes into the database.
  static HRESULT loadTree(const std::string& stored, IOvSmDatabase* database) {
    CComPtr<IStream> stream = memoryStream(stored);
    CComPtr<IOvSmFiler> filer = newFiler();
    HRESULT hr = filer->Init(stream, database, VARIANT_FALSE);
    if (SUCCEEDED(hr)) hr = filer->BeginReadObject(database);
    if (SUCCEEDED(hr)) hr = database->Load(filer);
    if (SUCCEEDED(hr)) hr = filer->EndReadObject(VARIANT_FALSE);
    return hr;
  }

  // Loads stored bytes as another data file, `path` (Windows form), read into
  // the database: what it reads is anchored beside that file.
  static HRESULT loadAsAnotherFile(IOvSmDatabase* database, const std::string& stored, const std::u16string& path) {
    DatabaseSeam access(database);
    if (access.real()) {
      if (!writeWindowsFile(path, stored)) return E_FAIL;
      return database->LoadFromFile(CComBSTR(path.c_str()));
    }
    access.setSecondFileName(path);
    HRESULT hr = loadTree(stored, database);
    access.setSecondFileName(u"");
    return hr;
  }

  // A database holding a plain object under "Root".
  CComPtr<ITestPlain> withRoot(IOvSmDatabase* database) {
    CComPtr<ITestPlain> root = newPlain(database);
    IUnknown* object = root;
    VARIANT* slot = seam(database).propertyValue(CComBSTR(u"Root"), true, nullptr);
    EXPECT_EQ(seam(database).exchangeObject(true, &object, slot), S_OK);
    return root;
  }

  // Puts a value into the database's property map directly.
  static void put(IOvSmDatabase* database, const char16_t* name, const VARIANT& value) {
    VARIANT* slot = DatabaseSeam(database).propertyValue(CComBSTR(name), true, nullptr);
    ASSERT_TRUE(slot);
    ASSERT_EQ(VariantCopy(slot, &value), S_OK);
  }
  // Puts a value into an object's property map directly.
  template <class T>
  static void put(T* object, const char16_t* name, const VARIANT& value) {
    VARIANT* slot = object->propertyValue(CComBSTR(name), true, nullptr);
    ASSERT_TRUE(slot);
    ASSERT_EQ(VariantCopy(slot, &value), S_OK);
  }
};

}  // namespace testkit
