// Loading one element with n attributes: the time grows linearly with n.
#include <benchmark/benchmark.h>

#include <string>

#include "com/atlbase.h"
#include "com/objbase.h"
#include "msxml/msxml.h"

namespace {

// The index keeps the attribute names distinct, since XML refuses a repeated name in one element.
// For 2 the element carries a0 and a1, each with the value v.
std::u16string elementWith(int attributes) {
  std::u16string text = u"<e";
  for (int i = 0; i < attributes; ++i) {
    std::string n = std::to_string(i);
    text += u" a" + std::u16string(n.begin(), n.end()) + u"=\"v\"";
  }
  return text + u"/>";
}

void LoadElementWithAttributes(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::u16string text = elementWith(static_cast<int>(state.range(0)));
  // Built once, before the timed loop, so making the text is not measured.
  CComBSTR source(static_cast<int>(text.size()), text.data());
  for (auto _ : state) {
    // A fresh document per pass: its creation and release count in the time, and it is gone before
    // CoUninitialize.
    CComPtr<IXMLDOMDocument3> document;
    CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&document));
    VARIANT_BOOL ok = VARIANT_FALSE;
    document->loadXML(source, &ok);
    if (ok != VARIANT_TRUE) state.SkipWithError("the element did not load");
  }
  state.SetComplexityN(state.range(0));
  CoUninitialize();
}
// Runs 256, 1024, 4096, 16384 and 65536 attributes and fits the growth.
BENCHMARK(LoadElementWithAttributes)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity();

}  // namespace

BENCHMARK_MAIN();
