// A committed unlock of a sheet-set database of 5,000 objects after one
// change (the tree written beside the data file, flushed and moved over it),
// against pugixml serialising the same XML plus one write, flush and replace
// of a file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/sheetkit_bench_kit.h"
#include "sheetkit/model/sheetset.h"

namespace {

// Both benchmarks share one database, built and committed on first use by sets(), and the XML text
// unscrambled from the file that first commit wrote. The first benchmark keeps changing the live
// objects, while the pugixml one works from the text held in memory, so its input does not depend
// on which ran before. A timed pass of the first covers the lock and the change as well as the
// unlock.
constexpr int kObjects = 5000;

class Sets : public benchkit::SheetSetBench {
 public:
  Sets() : SheetSetBench("sheetkit_bench") {
    database = testkit::DatabaseFixture::createDatabase();
    database->SetFileName(CComBSTR(u"D:\\big.dst"));
    database->Lock(holder);
    database->InitNew(nullptr);
    CComPtr<IOvSmSheetSet> root;
    database->GetSheetSet(&root);
    auto* set = static_cast<COvSmSheetSet*>(root.p);
    for (int i = 0; i < kObjects; ++i) {
      CComPtr<testkit::ITestPlain> item = newPlain(root);
      item->SetTitle(CComBSTR(u"value text of the property"));
      item->SetCount(i);
      std::string number = std::to_string(100000 + i);
      std::u16string name = u"Item" + std::u16string(number.begin(), number.end());
      IUnknown* unknown = item;
      // Names run from Item100000 to Item104999, so they all have the same length.
      set->exchangeObject(true, &unknown, set->propertyValue(CComBSTR(name.c_str()), true, nullptr));
      items.push_back(item);
    }
    database->Unlock(holder, VARIANT_TRUE);
    // The local sheet-set pointer hides the inherited folder path, hence this->root. The read must
    // follow the committed unlock, which writes the file.
    plain = ovsm::datafile::unscrambled(testkit::readFile(this->root + "/big.dst"));
  }
  CComPtr<IOvSmDatabase> database;
  std::vector<CComPtr<testkit::ITestPlain>> items;
  std::string plain;
};

Sets& sets() {
  static Sets* instance = new Sets();
  return *instance;
}

void BM_CommittedUnlockAfterOneChange(benchmark::State& state) {
  Sets& s = sets();
  LONG count = 0;
  for (auto _ : state) {
    s.database->Lock(s.holder);
    // The new value differs from the old one on each visit: item 0 starts at 0, gets 5000 on pass
    // 0 and 10000 on pass 5000.
    s.items[static_cast<size_t>(count % kObjects)]->SetCount(count + kObjects);
    ++count;
    benchmark::DoNotOptimize(s.database->Unlock(s.holder, VARIANT_TRUE));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.plain.size()));
}
BENCHMARK(BM_CommittedUnlockAfterOneChange)->Unit(benchmark::kMillisecond);

void BM_PugixmlSerialiseWriteFlushReplace(benchmark::State& state) {
  Sets& s = sets();
  pugi::xml_document document;
  document.load_buffer(s.plain.data(), s.plain.size());
  const std::string target = s.root + "/pugi.xml", beside = s.root + "/pugi.tmp";
  for (auto _ : state) {
    // A new writer per pass starts with empty text, so growing the string is part of the measured
    // time.
    struct Writer : pugi::xml_writer {
      std::string text;
      void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } writer;
    document.save(writer, "", pugi::format_raw);
    int fd = open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(write(fd, writer.text.data(), writer.text.size()));
    // The flush comes before the rename, so the data is on disk before the target name points to
    // it.
    fsync(fd);
    close(fd);
    rename(beside.c_str(), target.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.plain.size()));
}
BENCHMARK(BM_PugixmlSerialiseWriteFlushReplace)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
