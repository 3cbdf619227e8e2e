// The page-setup text of the settings ("template|name;name|...")
// over any text (UTF-16 from the bytes): a parsed template path is not empty
// and holds no "|"; every name is non-empty, trimmed, and holds neither ";"
// nor "|"; a refused text leaves the names as they were.
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "bundler/pagesetups/pagesetupsreplacer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  std::u16string templatePath;
  std::vector<std::u16string> names{u"before"};
  if (!bundler::parsePageSetupSpec(text, templatePath, names)) {
    if (names.size() != 1 || names[0] != u"before") std::abort();
    return 0;
  }
  if (templatePath.empty() || templatePath.find(u'|') != std::u16string::npos) std::abort();
  for (const std::u16string& name : names) {
    if (name.empty() || name.find_first_of(u";|") != std::u16string::npos) std::abort();
    if (std::iswspace(static_cast<wint_t>(name.front())) || std::iswspace(static_cast<wint_t>(name.back()))) {
      std::abort();
    }
  }
  return 0;
}
