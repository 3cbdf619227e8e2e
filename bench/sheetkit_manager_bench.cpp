// Opening a sheet set of 1,000 sheets in 10 subsets through the manager and
// then reading each sheet's drawing (each layout in a drawing of its own,
// with a current link to the set) and refreshing its link as the editor
// does when it opens the drawing, against LoadFromFile of the same data file
// alone. The ratio and the time per drawing are the numbers to watch: each
// refresh looks the drawing up in the loaded sheet sets.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/sheetkit_bench_kit.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "sheetkit/database/sheetlink.h"
#include "sheetkit/server/interfaces.h"
#include "standin/host/db/files/testing_drawing.h"

namespace {

constexpr int kSubsets = 10;
constexpr int kSheetsPerSubset = 100;
const std::u16string kDataFile = u"D:\\Sets\\Big.dst";

using benchkit::number;
using benchkit::require;
std::u16string drawingPath(int n) { return u"D:\\Dwg\\Sheet" + number(n) + u".dwg"; }
std::u16string layoutName(int n) { return u"Layout " + number(n); }

class Sheets : public benchkit::SheetSetBench {
 public:
  Sheets() : SheetSetBench("sheetkit_manager_bench") {
    std::filesystem::create_directories(root + "/Sets");
    std::filesystem::create_directories(root + "/Dwg");
    require(manager.CoCreateInstance(CLSID_OvSmSheetSetMgr, nullptr, CLSCTX_INPROC_SERVER) == S_OK);
    CComPtr<IOvSmDatabase> database;
    require(manager->CreateDatabase(CComBSTR(kDataFile.c_str()), CComBSTR(u""), VARIANT_FALSE, &database) == S_OK);
    require(database->Lock(holder) == S_OK);
    CComPtr<IOvSmSheetSet> set;
    require(database->GetSheetSet(&set) == S_OK);
    for (int s = 0; s < kSubsets; ++s) {
      CComPtr<IOvSmSubset> subset;
      require(set->CreateSubset(CComBSTR((u"Subset " + number(s)).c_str()), CComBSTR(u""),
                                &subset) == S_OK);
      for (int i = 0; i < kSheetsPerSubset; ++i) addSheet(subset, s * kSheetsPerSubset + i);
    }
    require(database->Unlock(holder, VARIANT_TRUE) == S_OK);
    manager->CloseAll();
  }

  // A drawing of its own with a current link, and the sheet of its layout.
  void addSheet(IOvSmSubset* subset, int n) {
    const std::u16string file = drawingPath(n), layout = layoutName(n);
    require(standin::host::test::writeDrawing(file.c_str(), {layout}) == Vorn::eOK);
    OvDbDatabase drawing(false, true);
    require(drawing.readDwgFile(file.c_str()) == Vorn::eOK);
    OvDbObjectId id;
    require(ovdbDictionaryGetAt(drawing.layoutDictionaryId(), layout.c_str(), id) == Vorn::eOK);
    const OvDbHandle handle = id.handle();
    require(ovsm::writeSheetSetLink(&drawing, kDataFile.c_str(), layout.c_str(), &handle));
    require(drawing.saveAs(file.c_str()) == Vorn::eOK);

    CComPtr<IOvSmPersist> made;
    require(ovsm::createPersistObject(CLSID_OvSmSheet, &made) == S_OK);
    CComQIPtr<IOvSmSheet> sheet(made);
    require(sheet && sheet->InitNew(subset) == S_OK && sheet->SetTitle(CComBSTR(layout.c_str())) == S_OK);
    CComPtr<IOvSmOvDbLayoutReference> reference;
    require(sheet->GetLayout(&reference) == S_OK);
    require(reference->SetFileName(CComBSTR(file.c_str())) == S_OK);
    WCHAR text[20] = {};
    handle.getIntoAsciiBuffer(text, 20);
    require(reference->SetName(CComBSTR(layout.c_str())) == S_OK);
    require(reference->SetOvDbHandle(CComBSTR(text)) == S_OK);
    require(subset->InsertComponentAfter(sheet, nullptr) == S_OK);
  }

  CComPtr<IOvSmSheetSetMgr> manager;
};

Sheets& sheets() {
  static Sheets* instance = new Sheets();
  return *instance;
}

void BM_OpenAndRefreshEveryDrawing(benchmark::State& state) {
  Sheets& s = sheets();
  const int drawings = kSubsets * kSheetsPerSubset;
  for (auto _ : state) {
    CComPtr<IOvSmDatabase> database;
    require(s.manager->OpenDatabase(CComBSTR(kDataFile.c_str()), VARIANT_FALSE, &database) == S_OK);
    for (int n = 0; n < drawings; ++n) {
      OvDbDatabase drawing(false, true);
      require(drawing.readDwgFile(drawingPath(n).c_str()) == Vorn::eOK);
      // The link is current: found in the loaded set, nothing rewritten.
      require(notifyDwgOpenInEditor(&drawing, 1, 0, nullptr) == 0);
    }
    s.manager->CloseAll();
  }
  state.counters["per_drawing_us"] = benchmark::Counter(static_cast<double>(state.iterations() * drawings),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenAndRefreshEveryDrawing)->Unit(benchmark::kMillisecond);

void BM_ReadEveryDrawing(benchmark::State& state) {
  sheets();
  for (auto _ : state)
    for (int n = 0; n < kSubsets * kSheetsPerSubset; ++n) {
      OvDbDatabase drawing(false, true);
      require(drawing.readDwgFile(drawingPath(n).c_str()) == Vorn::eOK);
    }
}
BENCHMARK(BM_ReadEveryDrawing)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& state) {
  sheets();
  for (auto _ : state) {
    CComPtr<IOvSmDatabase> database = testkit::DatabaseFixture::createDatabase();
    database->SetFileName(CComBSTR(kDataFile.c_str()));
    require(database->LoadFromFile(nullptr) == S_OK);
  }
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
