// Saving and loading a sheet-set data file: a tree of 5,000 persisted objects
// of 10 properties each through the XML filer and the data-file stream,
// against pugixml parsing and serialising the same XML text on its own.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <filesystem>
#include <string>

#include "sheetkit/persistence/filer_testkit.h"
#include "standin/com/testing.h"

namespace {

constexpr int kObjects = 5000;

class Tree : public testkit::FilerFixture {
 public:
  Tree() {
    SetUp();
    database = newDatabase();
    for (int i = 0; i < kObjects; ++i) {
      CComPtr<testkit::ITestPlain> item = newPlain(database);
      auto* object = impl(item.p);
      for (int p = 0; p < 10; ++p) {
        std::u16string name = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + p));
        CComVariant value = p % 2 ? CComVariant(i * 10 + p) : CComVariant(u"value text of the property");
        put(object, name.c_str(), value);
      }
      std::string number = std::to_string(100000 + i);
      std::u16string name = u"Item" + std::u16string(number.begin(), number.end());
      IUnknown* unknown = item;
      impl(database.p)->exchangeObject(true, &unknown, impl(database.p)->propertyValue(CComBSTR(name.c_str()), true, nullptr));
    }
    stored = saveTree(database);
    plain = ovsm::datafile::unscrambled(stored);
  }
  ~Tree() override { database.Release(); TearDown(); }
  void TestBody() override {}

  CComPtr<IOvSmDatabase> database;
  std::string stored, plain;
};

Tree& tree() {
  static Tree* instance = new Tree();
  return *instance;
}

void BM_SaveTree(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) benchmark::DoNotOptimize(testkit::FilerFixture::saveTree(t.database));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.stored.size()));
}
BENCHMARK(BM_SaveTree)->Unit(benchmark::kMillisecond);

void BM_LoadTree(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) {
    state.PauseTiming();
    CComPtr<IOvSmDatabase> target;
    testkit::CTestDatabase::CreateInstance(&target);
    target->InitNew(nullptr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(testkit::FilerFixture::loadTree(t.stored, target));
    state.PauseTiming();
    target.Release();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.stored.size()));
}
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state) {
  const std::string& plain = tree().plain;
  for (auto _ : state) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(plain.data(), plain.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

void BM_PugixmlSerialise(benchmark::State& state) {
  const std::string& plain = tree().plain;
  pugi::xml_document document;
  document.load_buffer(plain.data(), plain.size());
  for (auto _ : state) {
    struct Writer : pugi::xml_writer {
      std::string text;
      void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } writer;
    document.save(writer, "", pugi::format_raw);
    benchmark::DoNotOptimize(writer.text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_PugixmlSerialise)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
