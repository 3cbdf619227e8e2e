// A sheet-set data file over any bytes, plain or scrambled: the XML filer
// reads it into a database of the test classes through the data-file stream.
// A file that loads saves again, and what was saved loads again. The saved
// file is also read as another data file, which re-anchors the file
// references it holds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "com/streams.h"
#include "sheetkit/persistence/persist_testkit.h"
#include "sheetkit/server/classids.h"
#include "sheetkit/server/module.h"

namespace {

CComPtr<IStream> memoryStream(const std::string& bytes) {
  CComPtr<IStream> stream;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) std::abort();
  ULONG written = 0;
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return stream;
}

std::string storedBytes(IStream* stream) {
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  std::string bytes;
  char buffer[4096];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) bytes.append(buffer, got);
  return bytes;
}

CComPtr<IOvSmFiler> newFiler() {
  CComPtr<IClassFactory> factory;
  if (DllGetClassObject(CLSID_OvSmDSTFiler, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK)
    std::abort();
  CComPtr<IOvSmFiler> filer;
  if (factory->CreateInstance(nullptr, iid_of<IOvSmFiler>(), reinterpret_cast<void**>(&filer)) != S_OK) std::abort();
  return filer;
}

CComPtr<IOvSmDatabase> newDatabase(const char16_t* secondFile = u"") {
  CComPtr<IOvSmDatabase> database;
  if (testkit::CTestDatabase::CreateInstance(&database) != S_OK || database->InitNew(nullptr) != S_OK) std::abort();
  auto* impl = static_cast<testkit::CTestDatabase*>(database.p);
  impl->fileName = u"C:\\sheetkit_fuzz\\set.dst";
  impl->secondFileName = secondFile;
  return database;
}

HRESULT load(const std::string& bytes, IOvSmDatabase* database) {
  CComPtr<IOvSmFiler> filer = newFiler();
  HRESULT hr = filer->Init(memoryStream(bytes), database, VARIANT_FALSE);
  if (SUCCEEDED(hr)) hr = filer->BeginReadObject(database);
  if (SUCCEEDED(hr)) hr = database->Load(filer);
  if (SUCCEEDED(hr)) hr = filer->EndReadObject(VARIANT_FALSE);
  return hr;
}

HRESULT save(IOvSmDatabase* database, std::string& bytes) {
  CComPtr<IStream> stream = memoryStream("");
  CComPtr<IOvSmFiler> filer = newFiler();
  HRESULT hr = filer->Init(stream, database, VARIANT_TRUE);
  if (SUCCEEDED(hr)) hr = filer->WriteObject(database);
  if (SUCCEEDED(hr)) hr = database->Save(filer);
  if (SUCCEEDED(hr)) hr = filer->EndWriteObject(VARIANT_TRUE);
  if (SUCCEEDED(hr)) hr = filer->Flush(VARIANT_TRUE);
  bytes = storedBytes(stream);
  return hr;
}

template <class T>
void registerClass(const CLSID& clsid, const char16_t* progId) {
  IUnknown* classObject = nullptr;
  if (hf::atl::CreateClassObject<T>(&classObject) != S_OK) std::abort();
  standin::com::test::registerClassObject(clsid, progId, classObject);
  classObject->Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) std::abort();
  // The module's classes with their ProgIDs, as an installation registers them
  // (an element is named after its class's ProgID).
  const std::string table =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sheetkit.comreg").string();
  if (standin::com::test::registerClassTable(table) != 0) std::abort();
  registerClass<testkit::CTestPlain>(testkit::CLSID_TestPlain, u"Sheetkit.TestPlain.1");
  registerClass<testkit::CTestComponent>(testkit::CLSID_TestComponent, u"Sheetkit.TestComponent.1");
  registerClass<testkit::CTestDatabase>(testkit::CLSID_TestDatabase, u"Sheetkit.TestDatabase.1");
  for (const CLSID* clsid : {&testkit::CLSID_TestPlain, &testkit::CLSID_TestComponent, &testkit::CLSID_TestDatabase})
    ovsm::test::allowClassForReading(*clsid);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  if (load(std::string(reinterpret_cast<const char*>(data), size), database) != S_OK) return 0;
  std::string saved;
  if (save(database, saved) != S_OK) __builtin_trap();
  // What the filer wrote is a data file it reads back.
  CComPtr<IOvSmDatabase> again = newDatabase();
  if (load(saved, again) != S_OK) __builtin_trap();
  CComPtr<IOvSmDatabase> other = newDatabase(u"C:\\sheetkit_fuzz\\other\\tpl.dst");
  load(saved, other);
  return 0;
}
