// LoadFromFile and Save of a sheet set of 5,000 sheets in 50 subsets (each
// sheet with number, title, revision data, a layout reference and three
// custom properties), against pugixml's parse and serialisation of the same
// XML, unscrambled (goal: within 3x). The layout references are the
// module's own (their drawings do not exist). Also: inserting 5,000 sheets one
// by one into 50 subsets of a sheet set with two sheet properties, each
// insert copying them into every sheet, through the database's index of its
// sheets and (for comparison) walking every object of the database.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/sheetkit_bench_kit.h"
#include "sheetkit/model/sheetset.h"
#include "sheetkit/persistence/custompropertybag.h"

namespace {

constexpr int kSubsets = 50;
constexpr int kSheetsPerSubset = 100;

// The data file is written as text and read once (a plain file is read as
// well), then saved by the database, scrambled: inserting 5,000 sheets one
// by one would copy the sheet set's sheet properties into every sheet at
// every insert.
class Tree : public benchkit::SheetSetBench {
 public:
  Tree() : SheetSetBench("sheetkit_tree_bench") {
    {
      std::ofstream out(root + "/tree.dst", std::ios::binary);
      out << generated();
    }
    CComPtr<IOvSmDatabase> database = testkit::DatabaseFixture::createDatabase();
    database->SetFileName(CComBSTR(u"D:\\tree.dst"));
    if (database->LoadFromFile(nullptr) != S_OK) std::abort();
    CComQIPtr<IOvSmDatabase_Internal2> inside(database);
    if (inside->Save() != S_OK) std::abort();
    plain = ovsm::datafile::unscrambled(testkit::readFile(root + "/tree.dst"));
  }
  static std::string handle(int n) {
    char text[48];
    std::snprintf(text, sizeof text, "g00000000-0000-4000-8000-%012X", n);
    return text;
  }
  static std::string gText(const CLSID& clsid) {
    char text[48];
    std::snprintf(text, sizeof text, "g%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", clsid.Data1, clsid.Data2,
                  clsid.Data3, clsid.Data4[0], clsid.Data4[1], clsid.Data4[2], clsid.Data4[3], clsid.Data4[4],
                  clsid.Data4[5], clsid.Data4[6], clsid.Data4[7]);
    return text;
  }
  static std::string text(const char* name, const std::string& value) {
    return "<OvSmProp propname=\"" + std::string(name) + "\" vt=\"8\">" + value + "</OvSmProp>";
  }
  static std::string open(const char* element, const CLSID& clsid, int& next, const char* property = nullptr) {
    std::string tag = "<" + std::string(element) + " clsid=\"" + gText(clsid) + "\" ID=\"" + handle(++next) + "\"";
    if (property) tag += " propname=\"" + std::string(property) + "\" vt=\"13\"";
    return tag + ">";
  }
  // The sheet set of 50 subsets of 100 sheets, as the filer writes it.
  static std::string generated() {
    int next = 0;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    xml += open("OvSmDatabase", CLSID_OvSmDatabase, next) + text("DbFingerPrint", handle(0)) +
           text("DbVersion", "1.1") + open("OvSmSheetSet", CLSID_OvSmSheetSet, next, "SheetSet");
    for (int s = 0; s < kSubsets; ++s) {
      xml += open("OvSmSubset", CLSID_OvSmSubset, next) + text("Name", "Subset " + std::to_string(s));
      for (int i = 0; i < kSheetsPerSubset; ++i) {
        const std::string n = std::to_string(s * kSheetsPerSubset + i);
        xml += open("OvSmSheet", CLSID_OvSmSheet, next);
        xml += open("OvSmCustomPropertyBag", CLSID_OvSmCustomPropertyBag, next, "CustomPropertyBag");
        for (const char* name : {"Checked", "Drawn", "Scale"})
          xml += open("OvSmCustomPropertyValue", CLSID_OvSmCustomPropertyValue, next, name) +
                 text("Value", "value " + n) + "</OvSmCustomPropertyValue>";
        xml += "</OvSmCustomPropertyBag>";
        xml += open("OvSmOvDbLayoutReference", CLSID_OvSmOvDbLayoutReference, next, "Layout") +
               text("FileName", "D:\\Dwg\\Sheet" + n + ".dwg") + text("Name", "Layout1") +
               "</OvSmOvDbLayoutReference>";
        xml += text("Number", "A-" + n) + text("RevisionDate", "2026-12-17") + text("RevisionNumber", "4") +
               text("Title", "Floor plan level " + n) + "</OvSmSheet>";
      }
      xml += "</OvSmSubset>";
    }
    return xml + "</OvSmSheetSet></OvSmDatabase>";
  }

  std::string plain;
};

Tree& tree() {
  static Tree* instance = new Tree();
  return *instance;
}

CComPtr<IOvSmDatabase> loaded() {
  CComPtr<IOvSmDatabase> database = testkit::DatabaseFixture::createDatabase();
  database->SetFileName(CComBSTR(u"D:\\tree.dst"));
  if (database->LoadFromFile(nullptr) != S_OK) std::abort();
  return database;
}

void BM_LoadFromFile(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) benchmark::DoNotOptimize(loaded());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.plain.size()));
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(t.plain.data(), t.plain.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.plain.size()));
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  Tree& t = tree();
  CComPtr<IOvSmDatabase> database = loaded();
  CComQIPtr<IOvSmDatabase_Internal2> inside(database);
  for (auto _ : state)
    if (inside->Save() != S_OK) std::abort();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.plain.size()));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_PugixmlSerialise(benchmark::State& state) {
  Tree& t = tree();
  pugi::xml_document document;
  document.load_buffer(t.plain.data(), t.plain.size());
  for (auto _ : state) {
    struct Writer : pugi::xml_writer {
      std::string text;
      void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } writer;
    document.save(writer, "", pugi::format_raw);
    benchmark::DoNotOptimize(writer.text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.plain.size()));
}
BENCHMARK(BM_PugixmlSerialise)->Unit(benchmark::kMillisecond);

// A new locked database, its sheet set with two sheet properties and one
// other, and the 50 subsets; then the sheets, each inserted last.
void insertSheets(benchmark::State& state, bool everyObject) {
  Tree& t = tree();
  const int sheets = static_cast<int>(state.range(0));
  ovsm::test::walkEveryObjectForSheetProperties(everyObject);
  for (auto _ : state) {
    state.PauseTiming();
    CComPtr<IOvSmDatabase> database = testkit::DatabaseFixture::createDatabase();
    database->SetFileName(CComBSTR(u"D:\\insert.dst"));
    if (database->Lock(t.holder) != S_OK || database->InitNew(nullptr) != S_OK) std::abort();
    CComPtr<IOvSmSheetSet> set = testkit::DatabaseFixture::sheetSet(database);
    CComPtr<IOvSmCustomPropertyBag> bag;
    if (!set || set->GetCustomPropertyBag(&bag) != S_OK) std::abort();
    for (auto [name, flags] : {std::pair{u"Client", 2}, std::pair{u"Drawn", 2}, std::pair{u"Budget", 0}}) {
      CComPtr<IOvSmPersist> made;
      if (ovsm::createPersistObject(CLSID_OvSmCustomPropertyValue, &made) != S_OK) std::abort();
      CComQIPtr<IOvSmCustomPropertyValue> value(made);
      if (value->InitNew(bag) != S_OK || value->SetFlags(flags) != S_OK ||
          value->SetValue(CComVariant(u"value")) != S_OK || bag->SetProperty(CComBSTR(name), value) != S_OK)
        std::abort();
    }
    std::vector<CComPtr<IOvSmSubset>> subsets(kSubsets);
    for (auto& subset : subsets)
      if (set->CreateSubset(CComBSTR(u"Subset"), CComBSTR(u""), &subset) != S_OK) std::abort();
    state.ResumeTiming();
    for (int i = 0; i < sheets; ++i) {
      IOvSmSubset* node = subsets[static_cast<size_t>(i % kSubsets)];
      CComPtr<IOvSmPersist> made;
      if (ovsm::createPersistObject(CLSID_OvSmSheet, &made) != S_OK) std::abort();
      CComQIPtr<IOvSmSheet> sheet(made);
      if (sheet->InitNew(node) != S_OK || node->InsertComponentAfter(sheet, nullptr) != S_OK) std::abort();
    }
    state.PauseTiming();
    database->Unlock(t.holder, VARIANT_FALSE);
    database.Release();
    state.ResumeTiming();
  }
  ovsm::test::walkEveryObjectForSheetProperties(false);
  state.SetItemsProcessed(state.iterations() * sheets);
}

void BM_InsertSheets(benchmark::State& state) { insertSheets(state, false); }
BENCHMARK(BM_InsertSheets)->Arg(1000)->Arg(kSubsets * kSheetsPerSubset)->Unit(benchmark::kMillisecond);

void BM_InsertSheetsWalkingEveryObject(benchmark::State& state) { insertSheets(state, true); }
BENCHMARK(BM_InsertSheetsWalkingEveryObject)
    ->Arg(1000)
    ->Arg(kSubsets * kSheetsPerSubset)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
