// Adding a drawing to a transmittal operation: a root drawing that refers to
// N xref drawings (500 to 4,000), each holding five raster images of its
// own, against reading the same N + 1 drawing files with readDwgFile alone.
// The ratio of the two, and how it grows with N, is what this shows. The
// files lie in a folder mapped as T:, written once per N.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bundler/module/classobjects.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "host/dbdatabase.h"
#include "host/ovstring.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/db/references/testing_references.h"
#include "standin/win/testing.h"

namespace {

namespace test = standin::host::test;
constexpr int kImagesPerXref = 5;

std::u16string xrefName(int n, int i) { return OvString().format(u"T:\\n%d\\x%04d.dwg", n, i).kwszPtr(); }
std::u16string rootName(int n) { return OvString().format(u"T:\\n%d\\root.dwg", n).kwszPtr(); }

class Drawings {
 public:
  Drawings() {
    char folder[] = "/tmp/hf_bundler_operation_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    mRoot = folder;
    standin::win::test::mapDrive(u'T', mRoot);
  }
  ~Drawings() {
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }
  // The drawings of one size, written on first use.
  void ensure(int n) {
    if (!mMade.emplace(n, true).second) return;
    const std::string folder = mRoot + "/n" + std::to_string(n);
    std::filesystem::create_directories(folder);
    OvDbDatabase root;
    for (int i = 0; i < n; ++i) {
      OvDbDatabase db;
      for (int k = 0; k < kImagesPerXref; ++k) {
        const std::string image = "x" + std::to_string(i) + "_" + std::to_string(k) + ".png";
        std::ofstream(folder + "/" + image) << "x";
        const std::u16string path = OvString().format(u"T:\\n%d\\x%d_%d.png", n, i, k).kwszPtr();
        test::addImage(&db, OvString().format(u"i%d", k).kwszPtr(), path.c_str());
      }
      if (db.saveAs(xrefName(n, i).c_str()) != Vorn::eOK) std::abort();
      test::addXref(&root, OvString().format(u"X%04d", i).kwszPtr(), xrefName(n, i).c_str());
    }
    if (root.saveAs(rootName(n).c_str()) != Vorn::eOK) std::abort();
  }

 private:
  std::string mRoot;
  std::map<int, bool> mMade;
};

Drawings& drawings() {
  static Drawings made;
  return made;
}

void BM_AddDrawingWithXrefs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  drawings().ensure(n);
  LONG files = 0;
  for (auto _ : state) {
    CComPtr<ITransmittalOperation> operation;
    if (FAILED(bundler::createModuleObject(CLSID_TransmittalOperation, ITransmittalOperation::iid(),
                                           reinterpret_cast<void**>(&operation)))) {
      state.SkipWithError("no operation");
      break;
    }
    CComPtr<ITransmittalFile> file;
    LONG status = -1;
    if (operation->AddDrawing(CComBSTR(rootName(n).c_str()), &file, &status) != S_OK || status != 0) {
      state.SkipWithError("the drawing was not added");
    }
    CComPtr<ITransmittalFilesGraph> graph;
    operation->GetFilesGraph(&graph);
    graph->GetFileCount(0, 0, &files);
  }
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_AddDrawingWithXrefs)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_ReadDrawingsAlone(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  drawings().ensure(n);
  for (auto _ : state) {
    OvDbDatabase root(false, true);
    if (root.readDwgFile(rootName(n).c_str(), 0x20) != Vorn::eOK) state.SkipWithError("root not read");
    for (int i = 0; i < n; ++i) {
      OvDbDatabase db(false, true);
      if (db.readDwgFile(xrefName(n, i).c_str(), 0x20) != Vorn::eOK) state.SkipWithError("drawing not read");
    }
  }
}
BENCHMARK(BM_ReadDrawingsAlone)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
