// Saving and loading a sheet-set data file: a tree of 5,000 persisted objects
// of 10 properties each through the XML filer and the data-file stream,
// against pugixml parsing and serialising the same XML text on its own, and
// against the floor the format's algorithm sets on the DOM: the DOM calls and
// the BSTR and VARIANT conversions it makes per object and property, alone.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/pugixml_peer.h"
#include "bench/sheetkit_bench_kit.h"
#include "com/streams.h"
#include "sheetkit/persistence/filer_testkit.h"
#include "sheetkit/persistence/scramble.h"
#include "sheetkit/persistence/xmlfiler_util.h"
#include "sheetkit/persistence/xmlfilestream.h"
#include "standin/com/testing.h"

namespace {

// Builds one tree of persisted objects, keeps its stored bytes and their unscrambled XML, and
// times saves and loads of it at three levels: through the filer, through bare DOM calls, and
// through pugixml on the plain text. The single-size benchmarks take their input from the shared
// tree(), except the save floor, which writes equivalent data prepared by floorData(). The two
// peer benchmarks build further trees of their own size with the same build() and time five rounds
// by hand. The shared tree must exist before any DOM or filer call, because its constructor runs
// the fixture's set-up.
constexpr int kObjects = 5000;

// Fixture used outside a test runner: the constructor calls SetUp itself, and the empty TestBody
// merely makes the class concrete. The stored bytes are what loads read, and the plain text is the
// same content for pugixml.
class Tree : public testkit::FilerFixture {
 public:
  Tree() {
    SetUp();
    database = build(kObjects);
    stored = saveTree(database);
    plain = ovsm::datafile::unscrambled(stored);
  }
  // A database of that many objects of 10 properties.
  CComPtr<IOvSmDatabase> build(int objects) {
    // The new database is independent of the member with the same name, so the peer benchmarks can
    // build other sizes without touching the shared tree.
    CComPtr<IOvSmDatabase> database = newDatabase();
    for (int i = 0; i < objects; ++i) {
      CComPtr<testkit::ITestPlain> item = newPlain(database);
      auto* object = impl(item.p);
      for (int p = 0; p < 10; ++p) {
        std::u16string name = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + p));
        // Even properties are strings and odd ones integers, so half the values need a conversion
        // to and from text. Object 3 gets 37 for P7.
        CComVariant value = p % 2 ? CComVariant(i * 10 + p) : CComVariant(u"value text of the property");
        put(object, name.c_str(), value);
      }
      std::string number = std::to_string(100000 + i);
      std::u16string name = u"Item" + std::u16string(number.begin(), number.end());
      IUnknown* unknown = item;
      impl(database.p)->exchangeObject(true, &unknown, impl(database.p)->propertyValue(CComBSTR(name.c_str()), true, nullptr));
    }
    return database;
  }
  // The database is released before TearDown, since the member's own destructor would run only
  // after the fixture had been torn down.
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
  // Throughput counts the scrambled bytes as stored, not the plain XML.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.stored.size()));
}
BENCHMARK(BM_SaveTree)->Unit(benchmark::kMillisecond);

// One load, apart for profiles.
[[gnu::noinline]] HRESULT loadOnce(const std::string& stored, IOvSmDatabase* target) {
  return testkit::FilerFixture::loadTree(stored, target);
}

void BM_LoadTree(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) {
    // Creating and initialising the empty target is kept off the clock, and each pass needs a new
    // one so that it loads into an empty database.
    state.PauseTiming();
    CComPtr<IOvSmDatabase> target;
    testkit::CTestDatabase::CreateInstance(&target);
    target->InitNew(nullptr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(loadOnce(t.stored, target));
    state.PauseTiming();
    // Released by hand while the clock is stopped; left to the end of the scope, freeing the whole
    // loaded tree would be timed.
    target.Release();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.stored.size()));
}
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond);

// The floor of a save: what the format's algorithm asks of the DOM for the
// same tree, with no persisted objects and no filer. Per object an element
// of its type name with "clsid", "ID", "propname" and "vt"; per property an
// "OvSmProp" element with "propname" and "vt" (numbers in text through
// VariantChangeType) and its text; each appended; the document saved
// through the scrambling stream into memory.
struct FloorData {
  // Names, ids and values are held ready as BSTRs and VARIANTs, so a floor save spends no time
  // making them. What it still converts, type numbers and integer values to text, is work the
  // format itself asks for.
  struct Object {
    CComBSTR id, propertyName;
    std::vector<std::pair<CComBSTR, CComVariant>> properties;
  };
  CComBSTR rootId, type, clsid;
  std::vector<Object> objects;
};

const FloorData& floorData() {
  // The lambda runs once, on the first call; later calls return the same data.
  static FloorData* data = [] {
    auto* made = new FloorData;
    made->rootId = u"g00000000-0000-4000-8000-000000000001";
    made->type = u"TestPlain";
    made->clsid = u"g5E7D0001-0000-4000-8000-0000000000D2";
    for (int i = 0; i < kObjects; ++i) {
      FloorData::Object object;
      char id[40];
      // Ids start at 2 because the root has 1. The last object, i = 4999, gets 5001, which prints
      // as 000000001389.
      std::snprintf(id, sizeof id, "g00000000-0000-4000-8000-%012X", i + 2);
      object.id = std::u16string(id, id + std::strlen(id)).c_str();
      std::string number = std::to_string(100000 + i);
      object.propertyName = (u"Item" + std::u16string(number.begin(), number.end())).c_str();
      for (int p = 0; p < 10; ++p) {
        std::u16string name = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + p));
        // Same rule as in Tree::build, so both trees carry equal names, types and values; change
        // the two together or the floor no longer matches the filer's work.
        object.properties.emplace_back(CComBSTR(name.c_str()),
                                       p % 2 ? CComVariant(i * 10 + p) : CComVariant(u"value text of the property"));
      }
      made->objects.push_back(std::move(object));
    }
    return made;
  }();
  return *data;
}

CComPtr<IXMLDOMElement> floorElement(IXMLDOMDocument* document, BSTR name) {
  CComPtr<IXMLDOMNode> node;
  // A plain VARIANT is enough here: an integer owns nothing, so there is nothing to clear.
  VARIANT type;
  type.vt = VT_I4;
  type.lVal = NODE_ELEMENT;
  document->createNode(type, name, nullptr, &node);
  // createNode hands back a general node; the query for the element interface takes a reference of
  // its own, so the node pointer may go at the end of the function.
  CComQIPtr<IXMLDOMElement> element(node);
  return CComPtr<IXMLDOMElement>(element);
}

void floorAttribute(IXMLDOMElement* element, BSTR name, BSTR value) {
  // The VARIANT borrows the caller's BSTR and must not be cleared, or the string would be freed
  // twice. A CComVariant would copy the string and add an allocation to each attribute.
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = value;
  element->setAttribute(name, text);
}

std::string floorSave() {
  const FloorData& data = floorData();
  // Made on the first call and then reused, so the constant names cost nothing in the timed
  // passes.
  static const CComBSTR kProp(u"OvSmProp"), kPropName(u"propname"), kVt(u"vt"), kClsid(u"clsid"), kId(u"ID"),
      kObject(u"13"), kRoot(u"TestDatabase");
  CComPtr<IXMLDOMDocument> document = ovsm::createDataFileDocument();
  CComPtr<IXMLDOMNode> declaration, appended;
  VARIANT instruction;
  instruction.vt = VT_I4;
  instruction.lVal = NODE_PROCESSING_INSTRUCTION;
  document->createNode(instruction, CComBSTR(u"xml"), nullptr, &declaration);
  CComQIPtr<IXMLDOMProcessingInstruction> pi(declaration);
  // The declaration goes in before the root element, since an XML declaration has to open the
  // document.
  document->appendChild(declaration, &appended);
  CComPtr<IXMLDOMElement> root = floorElement(document, kRoot);
  floorAttribute(root, kClsid, data.clsid);
  floorAttribute(root, kId, data.rootId);
  for (const FloorData::Object& object : data.objects) {
    CComPtr<IXMLDOMElement> element = floorElement(document, data.type);
    floorAttribute(element, kClsid, data.clsid);
    floorAttribute(element, kId, object.id);
    floorAttribute(element, kPropName, object.propertyName);
    floorAttribute(element, kVt, kObject);
    for (const auto& [name, value] : object.properties) {
      CComPtr<IXMLDOMElement> property = floorElement(document, kProp);
      // The property's type number becomes the text of its "vt" attribute: 8 for a string, 3 for a
      // 32-bit integer.
      CComVariant vt(static_cast<LONG>(value.vt)), vtText, text;
      VariantChangeType(&vtText, &vt, 0, VT_BSTR);
      floorAttribute(property, kPropName, name);
      floorAttribute(property, kVt, vtText.bstrVal);
      // A string is used in place, without a copy. A number is converted into the local variant,
      // which owns the text and lives until put_text has returned; 37 becomes "37".
      BSTR valueText = value.bstrVal;
      if (value.vt != VT_BSTR) {
        VariantChangeType(&text, &value, 0, VT_BSTR);
        valueText = text.bstrVal;
      }
      property->put_text(valueText);
      CComPtr<IXMLDOMNode> added;
      element->appendChild(property, &added);
    }
    CComPtr<IXMLDOMNode> added;
    root->appendChild(element, &added);
  }
  // The root joins the document once its whole subtree is complete.
  document->appendChild(root, &appended);
  CComPtr<IStream> memory = testkit::memoryStream();
  CComPtr<IStream> stream;
  ovsm::createXmlFileStream(memory, &stream);
  // The cast to IUnknown makes the VARIANT hold an object, the form in which the DOM's save
  // accepts a stream. The bytes pass through the scrambling stream into the memory stream, which
  // is why the result is read from the latter.
  document->save(CComVariant(static_cast<IUnknown*>(stream.p)));
  return testkit::storedBytes(memory);
}

void BM_SaveFloor(benchmark::State& state) {
  tree();  // the same apartment and classes as the filer's runs
  // This untimed save gives the byte count and also builds the static names and the floor data, so
  // the first timed pass does not pay for them.
  const size_t bytes = floorSave().size();
  for (auto _ : state) benchmark::DoNotOptimize(floorSave());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveFloor)->Unit(benchmark::kMillisecond);

// The floor of a load: the stored file parsed into a DOM document through the
// unscrambling stream, then per object element its "clsid", "ID" and
// "propname", per property element its "propname" and "vt" (the type read
// with VarI4FromStr), its text and the value converted to its type, and the
// step to the next element; the document released.
size_t floorLoad(const std::string& stored) {
  static const CComBSTR kPropName(u"propname"), kVt(u"vt"), kClsid(u"clsid"), kId(u"ID");
  CComPtr<IXMLDOMDocument> document = ovsm::createDataFileDocument();
  CComPtr<IStream> stream;
  ovsm::createXmlFileStream(testkit::memoryStream(stored), &stream);
  VARIANT_BOOL ok = VARIANT_FALSE;
  document->load(CComVariant(static_cast<IUnknown*>(stream.p)), &ok);
  CComPtr<IXMLDOMElement> root;
  document->get_documentElement(&root);
  size_t values = 0;
  // Returns an owning variant, so the attribute's string is freed by the caller, even where the
  // value is dropped.
  auto attribute = [](IXMLDOMElement* element, BSTR name) {
    CComVariant value;
    element->getAttribute(name, &value);
    return value;
  };
  CComPtr<IXMLDOMNode> object;
  // The loop header has no step: the body moves to the next sibling at its end, and a null node
  // after the last one stops it.
  for (root->get_firstChild(&object); object;) {
    CComQIPtr<IXMLDOMElement> element(object);
    // These three values are read and dropped; fetching them is the cost being measured.
    attribute(element, kClsid);
    attribute(element, kId);
    attribute(element, kPropName);
    CComPtr<IXMLDOMNode> property;
    for (object->get_firstChild(&property); property;) {
      CComQIPtr<IXMLDOMElement> propertyElement(property);
      CComVariant name = attribute(propertyElement, kPropName), vtText = attribute(propertyElement, kVt);
      LONG vt = 0;
      // Turns the type text back into a number, "3" into 3, which then chooses the conversion
      // below.
      VarI4FromStr(vtText.bstrVal, LOCALE_USER_DEFAULT, 0, &vt);
      CComPtr<IXMLDOMNode> textNode;
      property->get_firstChild(&textNode);
      CComVariant text, value;
      // An element without text has no child node, so the text variant stays empty instead of
      // being read through a null pointer.
      if (textNode) textNode->get_nodeValue(&text);
      // Strings already have their final type and stay in the text variant.
      if (vt != VT_BSTR) VariantChangeType(&value, &text, 0, static_cast<VARTYPE>(vt));
      ++values;
      // The sibling is fetched into a separate pointer first, because the assignment below
      // releases the node it was asked from.
      CComPtr<IXMLDOMNode> next;
      property->get_nextSibling(&next);
      property = next;
    }
    CComPtr<IXMLDOMNode> next;
    object->get_nextSibling(&next);
    object = next;
  }
  return values;
}

void BM_LoadFloor(benchmark::State& state) {
  Tree& t = tree();
  // An untimed check that the walk reached all 5,000 × 10 = 50,000 property values; with fewer,
  // the timing would describe less work than the filer does.
  if (floorLoad(t.stored) != static_cast<size_t>(kObjects) * 10) state.SkipWithError("the floor read too few values");
  for (auto _ : state) benchmark::DoNotOptimize(floorLoad(t.stored));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.stored.size()));
}
BENCHMARK(BM_LoadFloor)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state) {
  const std::string& plain = tree().plain;
  for (auto _ : state) {
    // The document lives inside the loop, so freeing the parsed tree is timed too. load_buffer
    // works on a copy, which leaves the shared text intact for the next pass.
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(plain.data(), plain.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

void BM_PugixmlSerialise(benchmark::State& state) {
  const std::string& plain = tree().plain;
  pugi::xml_document document;
  // Parsed once before the loop, so the passes measure serialising alone.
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

// Save and load at 1,000, 4,000 and 16,000 objects against pugixml's
// serialisation and parse of the same text and against Python's xml.etree
// on it: medians of five interleaved rounds.
void BM_SaveAgainstPeers(benchmark::State& state) {
  Tree& t = tree();
  // The argument given at registration is the number of objects.
  CComPtr<IOvSmDatabase> database = t.build(static_cast<int>(state.range(0)));
  const std::string plain = ovsm::datafile::unscrambled(testkit::FilerFixture::saveTree(database));
  const std::string file = std::filesystem::temp_directory_path() / "sheetkit_datafile_bench_peers.xml";
  // The temporary stream closes at the end of this statement, so the text is completely written
  // before Python opens the file.
  std::ofstream(file, std::ios::binary) << plain;
  pugi::xml_document document;
  document.load_buffer(plain.data(), plain.size());
  for (auto _ : state) {
    std::vector<double> ours, pugi, etree;
    // Each round runs all three in turn, so a slow spell of the machine tends to touch all of them
    // rather than one.
    for (int round = 0; round < 5; ++round) {
      ours.push_back(benchkit::secondsOf([&] { benchmark::DoNotOptimize(testkit::FilerFixture::saveTree(database)); }));
      pugi.push_back(benchkit::pugixmlSaveSeconds(document));
      // Python times itself, so starting the interpreter is not counted. A negative result, when
      // none answers, makes the report leave out the Python counters.
      etree.push_back(benchkit::etreeSeconds(file, "save"));
    }
    benchkit::reportAgainstPeers(state, ours, pugi, etree);
  }
  std::filesystem::remove(file);
}
// One iteration is enough because the body already makes five rounds; manual time is needed
// because the report sets the median of our rounds as the iteration's time.
BENCHMARK(BM_SaveAgainstPeers)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadAgainstPeers(benchmark::State& state) {
  Tree& t = tree();
  CComPtr<IOvSmDatabase> database = t.build(static_cast<int>(state.range(0)));
  const std::string stored = testkit::FilerFixture::saveTree(database);
  // The source tree is freed before the rounds, which need nothing but its stored bytes.
  database.Release();
  const std::string plain = ovsm::datafile::unscrambled(stored);
  const std::string file = std::filesystem::temp_directory_path() / "sheetkit_datafile_bench_peers.xml";
  std::ofstream(file, std::ios::binary) << plain;
  for (auto _ : state) {
    std::vector<double> ours, pugi, etree;
    for (int round = 0; round < 5; ++round) {
      CComPtr<IOvSmDatabase> target;
      testkit::CTestDatabase::CreateInstance(&target);
      target->InitNew(nullptr);
      // A failed load stops the program, so a load that ended early cannot pass as a fast one.
      ours.push_back(benchkit::secondsOf([&] { benchkit::require(loadOnce(stored, target) == S_OK); }));
      // Freed outside the timed call, whereas the pugixml document below is destroyed inside its
      // own; our figure therefore covers the load alone and the peer's covers parse and release.
      target.Release();
      pugi.push_back(benchkit::secondsOf([&] {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(plain.data(), plain.size()));
      }));
      etree.push_back(benchkit::etreeSeconds(file, "parse"));
    }
    benchkit::reportAgainstPeers(state, ours, pugi, etree);
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_LoadAgainstPeers)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
