// Test interface of the point-cloud engine stand-in: a record of the calls
// made to the native wrapper, injected results, and a reader of ISD files.
// Deliverables never include this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin::pcengine::test {

struct EngineCall {
  std::string function;  // "importFile" or "mergeFiles"
  std::vector<std::u16string> inputs;
  std::u16string output;
  int32_t result;
};

// Every call since the last reset, in order.
std::vector<EngineCall> calls();
// No calls recorded, no injected results.
void resetEngine();
// The importFile call `nth` from now (1 is the next) returns `result` and
// writes nothing.
void failImport(int nth, int32_t result);
// The next mergeFiles call returns `result` and writes nothing.
void failMerge(int32_t result);

struct IsdContent {
  std::string name;
  std::string data;
};
// The entries of an ISD file (a Windows path); false when it is not one.
bool readIsd(const std::u16string& path, std::vector<IsdContent>& entries);

}  // namespace standin::pcengine::test
