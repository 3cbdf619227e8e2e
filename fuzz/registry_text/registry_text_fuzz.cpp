// The registry's text file form over any bytes: a text that parses gives a
// tree whose written form parses again to the same written form.
#include <cstdint>
#include <string>
#include <string_view>

#include "standin/win/advapi32/registry_tree.h"

using namespace standin::win::reg;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Tree tree = emptyTree();
  std::string message;
  if (!parseRegistry(text, tree, message)) {
    if (message.empty()) __builtin_trap();
    return 0;
  }
  std::string written = formatRegistry(tree);
  Tree again = emptyTree();
  if (!parseRegistry(written, again, message)) __builtin_trap();
  if (formatRegistry(again) != written) __builtin_trap();
  return 0;
}
