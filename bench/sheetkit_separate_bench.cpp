// A sheet set of 1,000 sheets in 10 subsets kept in separate data files:
// Lock (which takes the snapshot of every sheet, subset and the sheet set),
// one sheet's title changed and Save (which compares every object with its
// snapshot and writes the one changed sheet's file), against Save of the
// same tree as one data file. The ratio is the number to watch.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/sheetkit_bench_kit.h"
#include "sheetkit/database/datafileexports.h"

namespace {

constexpr int kSubsets = 10;
constexpr int kSheetsPerSubset = 100;

using benchkit::number;
using benchkit::require;

class Sheets : public benchkit::SheetSetBench {
 public:
  Sheets() : SheetSetBench("sheetkit_separate_bench") {
    std::filesystem::create_directories(root + "/Sets");
    separate = tree(u"D:\\Sets\\Separate.dst");
    single = tree(u"D:\\Sets\\Single.dst");
    require(OvSmCompInterface::ConvertToSeparateDataFiles(setId(separate), OvString(u"D:\\Sets\\Separate.dst"), ids,
                                                          files, false));
  }

  // A written set of sheets with a title and a number each, in subsets; the
  // ids and file names of its sheets and subsets are kept for the
  // conversion of the first.
  CComPtr<IOvSmDatabase> tree(const std::u16string& file) {
    CComPtr<IOvSmDatabase> database = testkit::DatabaseFixture::createDatabase();
    require(database->SetFileName(CComBSTR(file.c_str())) == S_OK);
    require(database->Lock(holder) == S_OK);
    require(database->InitNew(nullptr) == S_OK);
    CComPtr<IOvSmSheetSet> set;
    require(database->GetSheetSet(&set) == S_OK);
    const bool keep = sheets.empty();
    for (int s = 0; s < kSubsets; ++s) {
      CComPtr<IOvSmSubset> subset;
      require(set->CreateSubset(CComBSTR((u"Subset " + number(s)).c_str()), CComBSTR(u""), &subset) == S_OK);
      if (keep) record(subset, u"Subset" + number(s));
      for (int i = 0; i < kSheetsPerSubset; ++i) {
        const int n = s * kSheetsPerSubset + i;
        CComPtr<IOvSmPersist> made;
        require(ovsm::createPersistObject(CLSID_OvSmSheet, &made) == S_OK);
        CComQIPtr<IOvSmSheet> sheet(made);
        require(sheet && sheet->InitNew(subset) == S_OK);
        require(sheet->SetNumber(CComBSTR(number(n).c_str())) == S_OK);
        require(sheet->SetTitle(CComBSTR((u"Sheet title " + number(n)).c_str())) == S_OK);
        require(subset->InsertComponentAfter(sheet, nullptr) == S_OK);
        if (keep) {
          record(sheet, u"Sheet" + number(n));
          sheets.push_back(CComPtr<IOvSmSheet>(sheet.p));
        }
      }
    }
    require(database->Unlock(holder, VARIANT_TRUE) == S_OK);
    return database;
  }
  void record(IOvSmPersist* object, const std::u16string& name) {
    CComPtr<IOvSmObjectId> id;
    require(object->GetObjectId(&id) == S_OK);
    keptIds.push_back(id);
    ids.append(id.p);
    files.append(OvString((u"D:\\Sets\\" + name + u".dss").c_str()));
  }
  static CComPtr<IOvSmObjectId> setId(IOvSmDatabase* database) {
    CComPtr<IOvSmSheetSet> set;
    require(database->GetSheetSet(&set) == S_OK);
    CComPtr<IOvSmObjectId> id;
    require(set->GetObjectId(&id) == S_OK);
    return id;
  }
  static CComQIPtr<IOvSmDatabase_Internal2> internal(IOvSmDatabase* database) {
    return CComQIPtr<IOvSmDatabase_Internal2>(database);
  }

  CComPtr<IOvSmDatabase> separate, single;
  std::vector<CComPtr<IOvSmSheet>> sheets;
  std::vector<CComPtr<IOvSmObjectId>> keptIds;
  OvSmCompInterface::ObjectIdArray ids;
  OvSmCompInterface::PathArray files;
};

Sheets& sheets() {
  static Sheets* instance = new Sheets();
  return *instance;
}

void BM_SeparateFilesLockOneTitleSave(benchmark::State& state) {
  Sheets& s = sheets();
  int count = 0;
  for (auto _ : state) {
    require(s.separate->Lock(s.holder) == S_OK);
    const std::u16string title = u"Changed " + number(count);
    require(s.sheets[static_cast<size_t>(count * 37 % s.sheets.size())]->SetTitle(CComBSTR(title.c_str())) == S_OK);
    ++count;
    require(Sheets::internal(s.separate)->Save() == S_OK);
    state.PauseTiming();
    require(s.separate->Unlock(s.holder, VARIANT_TRUE) == S_OK);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SeparateFilesLockOneTitleSave)->Unit(benchmark::kMillisecond);

void BM_OneDataFileSave(benchmark::State& state) {
  Sheets& s = sheets();
  for (auto _ : state) require(Sheets::internal(s.single)->Save() == S_OK);
}
BENCHMARK(BM_OneDataFileSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
