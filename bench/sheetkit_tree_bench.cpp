// A sheet set of 1,000, 4,000 and 16,000 sheets in 50 subsets (each sheet
// with number, title, revision data, a layout reference and three custom
// properties): LoadFromFile and Save against pugixml's parse and
// serialisation of the same XML, unscrambled, in this program (counter
// x_pugixml, goal at most 3) and against Python's xml.etree on the same file,
// run as a child process (x_etree, goal below 1); each the median of five
// interleaved runs. The peak memory of a process that loads the 16,000-sheet
// set (peak_mb) against a Python process that parses it (etree_peak_mb).
// Building a set through the API: sheets inserted one by one into the 50
// subsets of a sheet set with two sheet properties, at the three sizes, and
// the growth fitted to them (exponent, goal at most 1.2); 10,000 sheets added
// and saved; subsets nested one inside the other. The layout references are
// the module's own (their drawings do not exist).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/pugixml_peer.h"
#include "bench/sheetkit_bench_kit.h"
#include "sheetkit/model/sheetset.h"
#include "sheetkit/persistence/custompropertybag.h"

namespace {

constexpr int kSubsets = 50;
const int kSizes[] = {1000, 4000, 16000};

using benchkit::etreeSeconds;
using benchkit::median;
using benchkit::secondsOf;

// The peak resident memory in MB of a process running the command, as it
// prints it (its VmHWM in kB); negative when it fails. Read inside the
// process, so that nothing of this one counts.
double childPeakMb(const std::string& command) {
  const std::string out = benchkit::commandOutput(command);
  return out.empty() ? -1 : std::atof(out.c_str()) / 1024;
}

// This process's peak resident memory in kB.
long ownPeakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

std::string handle(int n) {
  char text[48];
  std::snprintf(text, sizeof text, "g00000000-0000-4000-8000-%012X", n);
  return text;
}
std::string gText(const CLSID& clsid) {
  char text[48];
  std::snprintf(text, sizeof text, "g%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", clsid.Data1, clsid.Data2,
                clsid.Data3, clsid.Data4[0], clsid.Data4[1], clsid.Data4[2], clsid.Data4[3], clsid.Data4[4],
                clsid.Data4[5], clsid.Data4[6], clsid.Data4[7]);
  return text;
}
std::string text(const char* name, const std::string& value) {
  return "<OvSmProp propname=\"" + std::string(name) + "\" vt=\"8\">" + value + "</OvSmProp>";
}
std::string open(const char* element, const CLSID& clsid, int& next, const char* property = nullptr) {
  std::string tag = "<" + std::string(element) + " clsid=\"" + gText(clsid) + "\" ID=\"" + handle(++next) + "\"";
  if (property) tag += " propname=\"" + std::string(property) + "\" vt=\"13\"";
  return tag + ">";
}
// The sheet set of 50 subsets sharing the sheets, as the filer writes it.
std::string generated(int sheets) {
  int next = 0;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  xml += open("OvSmDatabase", CLSID_OvSmDatabase, next) + text("DbFingerPrint", handle(0)) +
         text("DbVersion", "1.1") + open("OvSmSheetSet", CLSID_OvSmSheetSet, next, "SheetSet");
  for (int s = 0; s < kSubsets; ++s) {
    xml += open("OvSmSubset", CLSID_OvSmSubset, next) + text("Name", "Subset " + std::to_string(s));
    for (int i = 0; i < sheets / kSubsets; ++i) {
      const std::string n = std::to_string(s * (sheets / kSubsets) + i);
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

// The data files: each size written as text, read once and saved by the
// database (scrambled); the plain text of what it saved beside it, for
// pugixml and Python.
class Tree : public benchkit::SheetSetBench {
 public:
  Tree() : SheetSetBench("sheetkit_tree_bench") {}
  struct Set {
    std::string plain;      // the saved file, unscrambled
    std::string plainFile;  // that text on disk
    std::string dataFile;   // the saved file on disk
    std::u16string name;    // its name on D:
  };
  const Set& set(int sheets) {
    auto found = sets.find(sheets);
    if (found != sets.end()) return found->second;
    Set made;
    made.name = u"D:\\tree" + benchkit::number(sheets) + u".dst";
    made.dataFile = root + "/tree" + std::to_string(sheets) + ".dst";
    {
      std::ofstream out(made.dataFile, std::ios::binary);
      out << generated(sheets);
    }
    CComPtr<IOvSmDatabase> database = load(made.name);
    CComQIPtr<IOvSmDatabase_Internal2> inside(database);
    benchkit::require(inside->Save() == S_OK);
    made.plain = ovsm::datafile::unscrambled(testkit::readFile(made.dataFile));
    made.plainFile = root + "/tree" + std::to_string(sheets) + ".xml";
    std::ofstream(made.plainFile, std::ios::binary) << made.plain;
    return sets.emplace(sheets, std::move(made)).first->second;
  }
  static CComPtr<IOvSmDatabase> load(const std::u16string& name) {
    CComPtr<IOvSmDatabase> database = testkit::DatabaseFixture::createDatabase();
    database->SetFileName(CComBSTR(name.c_str()));
    benchkit::require(database->LoadFromFile(nullptr) == S_OK);
    return database;
  }

  std::map<int, Set> sets;
};

Tree& tree() {
  static Tree* instance = new Tree();
  return *instance;
}

using benchkit::reportAgainstPeers;

void BM_LoadFromFile(benchmark::State& state) {
  const Tree::Set& set = tree().set(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<double> ours, pugi, etree;
    for (int round = 0; round < 5; ++round) {
      ours.push_back(secondsOf([&] { benchmark::DoNotOptimize(Tree::load(set.name)); }));
      pugi.push_back(secondsOf([&] {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(set.plain.data(), set.plain.size()));
      }));
      etree.push_back(etreeSeconds(set.plainFile, "parse"));
    }
    reportAgainstPeers(state, ours, pugi, etree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.plain.size()));
}
BENCHMARK(BM_LoadFromFile)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  const Tree::Set& set = tree().set(static_cast<int>(state.range(0)));
  CComPtr<IOvSmDatabase> database = Tree::load(set.name);
  CComQIPtr<IOvSmDatabase_Internal2> inside(database);
  pugi::xml_document document;
  document.load_buffer(set.plain.data(), set.plain.size());
  for (auto _ : state) {
    std::vector<double> ours, pugi, etree;
    for (int round = 0; round < 5; ++round) {
      ours.push_back(secondsOf([&] { benchkit::require(inside->Save() == S_OK); }));
      pugi.push_back(benchkit::pugixmlSaveSeconds(document));
      etree.push_back(etreeSeconds(set.plainFile, "save"));
    }
    reportAgainstPeers(state, ours, pugi, etree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.plain.size()));
}
BENCHMARK(BM_Save)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peak memory of a process holding the loaded set, against Python's.
void BM_LoadedPeakMemory(benchmark::State& state) {
  const Tree::Set& set = tree().set(static_cast<int>(state.range(0)));
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  for (auto _ : state) {
    state.counters["peak_mb"] = childPeakMb(self + " --load-and-exit '" + set.dataFile + "'");
    state.counters["etree_peak_mb"] = childPeakMb(
        "python3 -c \"import sys, re, xml.etree.ElementTree as E\n"
        "tree = E.parse(sys.argv[1])\n"
        "print(re.search(r'VmHWM:\\s*(\\d+)', open('/proc/self/status').read()).group(1))\" '" +
        set.plainFile + "'");
  }
}
BENCHMARK(BM_LoadedPeakMemory)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A new locked database, its sheet set with two sheet properties and one
// other, and the 50 subsets.
struct NewSet {
  CComPtr<IOvSmDatabase> database;
  CComPtr<IOvSmSheetSet> set;
  std::vector<CComPtr<IOvSmSubset>> subsets;
};
NewSet newSet(const char16_t* name) {
  NewSet made;
  made.database = testkit::DatabaseFixture::createDatabase();
  made.database->SetFileName(CComBSTR(name));
  benchkit::require(made.database->Lock(tree().holder) == S_OK && made.database->InitNew(nullptr) == S_OK);
  made.set = testkit::DatabaseFixture::sheetSet(made.database);
  CComPtr<IOvSmCustomPropertyBag> bag;
  benchkit::require(made.set && made.set->GetCustomPropertyBag(&bag) == S_OK);
  for (auto [property, flags] : {std::pair{u"Client", 2}, std::pair{u"Drawn", 2}, std::pair{u"Budget", 0}}) {
    CComPtr<IOvSmPersist> created;
    benchkit::require(ovsm::createPersistObject(CLSID_OvSmCustomPropertyValue, &created) == S_OK);
    CComQIPtr<IOvSmCustomPropertyValue> value(created);
    benchkit::require(value->InitNew(bag) == S_OK && value->SetFlags(flags) == S_OK &&
                      value->SetValue(CComVariant(u"value")) == S_OK &&
                      bag->SetProperty(CComBSTR(property), value) == S_OK);
  }
  made.subsets.resize(kSubsets);
  for (auto& subset : made.subsets)
    benchkit::require(made.set->CreateSubset(CComBSTR(u"Subset"), CComBSTR(u""), &subset) == S_OK);
  return made;
}

// The sheets, each inserted last under one of the subsets in turn.
void insertSheets(NewSet& made, int sheets) {
  for (int i = 0; i < sheets; ++i) {
    IOvSmSubset* node = made.subsets[static_cast<size_t>(i % kSubsets)];
    CComPtr<IOvSmPersist> created;
    benchkit::require(ovsm::createPersistObject(CLSID_OvSmSheet, &created) == S_OK);
    CComQIPtr<IOvSmSheet> sheet(created);
    benchkit::require(sheet->InitNew(node) == S_OK && node->InsertComponentAfter(sheet, nullptr) == S_OK);
  }
}

void drop(NewSet& made) {
  made.database->Unlock(tree().holder, VARIANT_FALSE);
  made = NewSet();
}

// The seconds of inserting that many sheets, the median of three runs.
double insertSeconds(int sheets) {
  std::vector<double> runs;
  for (int run = 0; run < 3; ++run) {
    NewSet made = newSet(u"D:\\insert.dst");
    runs.push_back(secondsOf([&] { insertSheets(made, sheets); }));
    drop(made);
  }
  return median(runs);
}

// The least-squares slope of log(seconds) over log(size).
double fittedExponent(const std::vector<std::pair<double, double>>& points) {
  double mx = 0, my = 0;
  for (auto [x, y] : points) mx += std::log(x), my += std::log(y);
  mx /= double(points.size());
  my /= double(points.size());
  double sxy = 0, sxx = 0;
  for (auto [x, y] : points) {
    sxy += (std::log(x) - mx) * (std::log(y) - my);
    sxx += (std::log(x) - mx) * (std::log(x) - mx);
  }
  return sxy / sxx;
}

void BM_InsertSheets(benchmark::State& state) {
  const int sheets = static_cast<int>(state.range(0));
  for (auto _ : state) state.SetIterationTime(insertSeconds(sheets));
  state.SetItemsProcessed(state.iterations() * sheets);
}
BENCHMARK(BM_InsertSheets)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The growth of building through the API over the three sizes.
void BM_InsertSheetsGrowth(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::pair<double, double>> points;
    for (int sheets : kSizes) points.emplace_back(sheets, insertSeconds(sheets));
    state.SetIterationTime(points.back().second);
    state.counters["exponent"] = fittedExponent(points);
  }
}
BENCHMARK(BM_InsertSheetsGrowth)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same inserts with the copy walking every object of the database, as
// without the database's index of its sheets: every sheet at every insert.
void BM_InsertSheetsWalkingEveryObject(benchmark::State& state) {
  ovsm::test::walkEveryObjectForSheetProperties(true);
  for (auto _ : state) state.SetIterationTime(insertSeconds(static_cast<int>(state.range(0))));
  ovsm::test::walkEveryObjectForSheetProperties(false);
}
BENCHMARK(BM_InsertSheetsWalkingEveryObject)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 10,000 sheets added one by one and saved by a committed unlock.
void BM_AddAndSave10000(benchmark::State& state) {
  for (auto _ : state) {
    NewSet made;
    const double seconds = secondsOf([&] {
      made = newSet(u"D:\\added.dst");
      insertSheets(made, 10000);
      benchkit::require(made.database->Unlock(tree().holder, VARIANT_TRUE) == S_OK);
    });
    made = NewSet();
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_AddAndSave10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Subsets made one inside the other, that many levels deep; the growth over
// the three depths.
double nestSeconds(int levels) {
  NewSet made = newSet(u"D:\\nested.dst");
  CComPtr<IOvSmSubset> node(made.set.p);
  const double seconds = secondsOf([&] {
    for (int level = 0; level < levels; ++level) {
      CComPtr<IOvSmSubset> inner;
      benchkit::require(node->CreateSubset(CComBSTR(u"Level"), CComBSTR(u""), &inner) == S_OK);
      node = inner;
    }
  });
  node.Release();
  drop(made);
  return seconds;
}

void BM_NestSubsets(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::pair<double, double>> points;
    for (int levels : {250, 500, 1000}) points.emplace_back(levels, nestSeconds(levels));
    state.SetIterationTime(points.back().second);
    state.counters["exponent"] = fittedExponent(points);
  }
}
BENCHMARK(BM_NestSubsets)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The child of BM_LoadedPeakMemory: loads the data file and ends.
int loadAndExit(const char* file) {
  benchkit::SheetSetBench place("sheetkit_tree_peak");
  std::filesystem::copy_file(file, place.root + "/peak.dst");
  CComPtr<IOvSmDatabase> database = Tree::load(u"D:\\peak.dst");
  std::printf("%ld\n", ownPeakKb());
  std::fflush(stdout);
  return database ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--load-and-exit") == 0) std::_Exit(loadAndExit(argv[2]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
