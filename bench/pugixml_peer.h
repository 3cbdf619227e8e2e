// The peer the sheet-set benchmarks measure against: pugixml's raw
// serialisation of a document into memory.
#pragma once

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>

#include "bench/sheetkit_bench_kit.h"

namespace benchkit {

inline double pugixmlSaveSeconds(const pugi::xml_document& document) {
  return secondsOf([&] {
    struct Writer : pugi::xml_writer {
      std::string text;
      void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } writer;
    document.save(writer, "", pugi::format_raw);
    benchmark::DoNotOptimize(writer.text.data());
  });
}

}  // namespace benchkit
