// Dependency discovery over 1,000 drawings: a root drawing that refers to
// 1,000 xref drawings, each holding an image, a text style, a layout with
// plot files, a material texture and a data link, walked with the nested
// flag set (every kind selected), against reading the same 1,001 files with
// readDwgFile alone. The drawings lie in T:\dwg, the files they name in the
// support folder T:\support (also the plot-style, plotter and font folder).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bundler/dwgdepends.h"
#include "host/dbdatabase.h"
#include "host/ovstring.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/db/references/testing_references.h"
#include "standin/win/testing.h"

namespace {

namespace test = standin::host::test;
constexpr int kDrawings = 1000;

std::u16string drawingName(int i) { return OvString().format(u"T:\\dwg\\d%04d.dwg", i).kwszPtr(); }

// The drawings, written once per process into a folder mapped as T:.
class Drawings {
 public:
  Drawings() {
    char folder[] = "/tmp/hf_bundler_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    mRoot = folder;
    standin::win::test::mapDrive(u'T', mRoot);
    std::filesystem::create_directories(mRoot + "/dwg");
    std::filesystem::create_directories(mRoot + "/support");
    for (const char* file : {"img.png", "mono.ctb", "plotter.pc3", "wood.jpg", "sheet.xlsx", "txt.shx", "romans.shx"}) {
      std::ofstream(mRoot + "/support/" + file) << "x";
    }
    test::addSearchFolder(u"T:\\support");
    for (int i = 0; i < kDrawings; ++i) {
      OvDbDatabase db;
      test::addImage(&db, u"i", u"T:\\support\\img.png");
      test::addTextStyle(&db, u"S", u"romans");
      test::setPlotFiles(test::addLayout(&db, u"A"), u"mono.ctb", u"plotter.pc3");
      test::addMaterial(&db, u"Wood", {u"T:\\support\\wood.jpg"});
      test::addDataLink(&db, u"L", u"ZoVoziv", u"T:\\support\\sheet.xlsx!Sheet1!A1:B4");
      if (db.saveAs(drawingName(i).c_str()) != Vorn::eOK) std::abort();
    }
    OvDbDatabase root;
    for (int i = 0; i < kDrawings; ++i) {
      test::addXref(&root, OvString().format(u"X%04d", i).kwszPtr(), drawingName(i).c_str());
    }
    if (root.saveAs(u"T:\\dwg\\root.dwg") != Vorn::eOK) std::abort();
  }
  ~Drawings() {
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }

 private:
  std::string mRoot;
};

const Drawings& drawings() {
  static const Drawings made;
  return made;
}

void BM_DependenciesWalkNested(benchmark::State& state) {
  drawings();
  size_t records = 0;
  for (auto _ : state) {
    OvDwgDepends::DwgDepends set(u"T:\\dwg\\root.dwg", 0xFFFFFFFFu, u"T:\\support", u"T:\\support", true, false);
    std::vector<OvDwgDepends::File*> all;
    set.getDependencies(all, false);
    records = all.size();
    if (!set.isOk()) state.SkipWithError("the set reported errors");
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_DependenciesWalkNested)->Unit(benchmark::kMillisecond);

void BM_ReadDrawingsAlone(benchmark::State& state) {
  drawings();
  for (auto _ : state) {
    OvDbDatabase root(false, true);
    if (root.readDwgFile(u"T:\\dwg\\root.dwg", 0x20) != Vorn::eOK) state.SkipWithError("root not read");
    for (int i = 0; i < kDrawings; ++i) {
      OvDbDatabase db(false, true);
      if (db.readDwgFile(drawingName(i).c_str(), 0x20) != Vorn::eOK) state.SkipWithError("drawing not read");
    }
  }
}
BENCHMARK(BM_ReadDrawingsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
