// What the sheet-set benchmarks share: the tests' apartment with the module's
// classes, and drive D: mapped to a new temporary folder.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sheetkit/database/database_testkit.h"

namespace benchkit {

// A benchmark's set-up that goes wrong stops it.
inline void require(bool condition) {
  if (!condition) std::abort();
}

// The decimal text of a number.
inline std::u16string number(int n) {
  std::u16string text;
  for (char c : std::to_string(n)) text += static_cast<char16_t>(c);
  return text;
}

using Clock = std::chrono::steady_clock;

template <class F>
inline double secondsOf(F&& f) {
  auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The output of a command, or empty when it fails.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// Python's xml.etree on the file: the seconds of one parse ("parse") or of
// one parse followed by the timed serialisation ("save"); negative when no
// interpreter answers.
inline double etreeSeconds(const std::string& file, const char* what) {
  const std::string script =
      "import sys, time, xml.etree.ElementTree as E\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "t = time.perf_counter(); root = E.fromstring(data); parsed = time.perf_counter() - t\n"
      "if sys.argv[2] == 'save':\n"
      "    t = time.perf_counter(); E.tostring(root, encoding='utf-8'); parsed = time.perf_counter() - t\n"
      "print(parsed)\n";
  const std::string out = commandOutput("python3 -c \"" + script + "\" '" + file + "' " + what + " 2>/dev/null");
  return out.empty() ? -1 : std::atof(out.c_str());
}

// The counters of five interleaved rounds of ours, pugixml's and Python's
// runs: the medians, the ratios and the spread of ours.
inline void reportAgainstPeers(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& pugi,
                        const std::vector<double>& etree) {
  const double mine = median(ours);
  state.SetIterationTime(mine);
  state.counters["ms"] = mine * 1e3;
  state.counters["pugixml_ms"] = median(pugi) * 1e3;
  state.counters["x_pugixml"] = mine / median(pugi);
  state.counters["spread_pct"] = 100 * (*std::max_element(ours.begin(), ours.end()) -
                                        *std::min_element(ours.begin(), ours.end())) / mine;
  if (*std::min_element(etree.begin(), etree.end()) > 0) {
    state.counters["etree_ms"] = median(etree) * 1e3;
    state.counters["x_etree"] = mine / median(etree);
  }
}

class SheetSetBench : public testkit::FilerFixture {
 public:
  explicit SheetSetBench(const char* prefix) {
    std::string folder = std::string("/tmp/") + prefix + "_XXXXXX";
    root = mkdtemp(folder.data());
    standin::win::test::mapDrive(u'D', root);
    SetUp();
  }
  void TestBody() override {}

  std::string root;
  CComPtr<IUnknown> holder = testkit::DatabaseFixture::holder();
};

}  // namespace benchkit
