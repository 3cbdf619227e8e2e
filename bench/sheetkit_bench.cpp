// The object table of a sheet-set database: registering new objects
// (CreateObjectId with an empty handle: a new GUID handle and an insertion)
// and finding objects by handle (FindObject), as the table grows to 100,000
// handles. Handles are ordered by VarBstrCmp, so both grow as log n.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "com/atlbase.h"
#include "sheetkit/database/objecttable.h"

namespace {

// Creates n ids with new handles; the time per call is the mean over a
// table growing from 0 to n.
void BM_CreateObjectId(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    OvSmObjectTable table(nullptr);
    for (size_t i = 0; i < n; ++i) {
      LONG serial = 0;
      IOvSmObjectId* id = nullptr;
      table.createObjectId(nullptr, false, &serial, &id);
      id->Release();
    }
    state.PauseTiming();
    table.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CreateObjectId)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// Finds handles of a table of n ids, in random order.
void BM_FindObject(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  OvSmObjectTable table(nullptr);
  std::vector<CComBSTR> handles;
  handles.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    LONG serial = 0;
    CComPtr<IOvSmObjectId> id;
    table.createObjectId(nullptr, false, &serial, &id);
    CComBSTR handle;
    id->GetHandle(&handle);
    handles.push_back(handle);
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, n - 1);
  for (auto _ : state) {
    IOvSmPersist* object = nullptr;
    benchmark::DoNotOptimize(table.findObject(handles[pick(random)], &object));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FindObject)->RangeMultiplier(10)->Range(1000, 100000);

}  // namespace

BENCHMARK_MAIN();
