// The font-map reader over any file text, in the ANSI code page 1252 or 932
// (the first byte's low bit): every line it gives holds at most 255
// characters and ends in its terminator; every entry cut from a line has a
// font name without ";" and a substitute without a space, both non-empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bundler/fonts/fontmap.h"
#include "fuzz/fuzz_support.h"
#include "standin/win/testing_system.h"
#include "win/crtfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  standin::win::test::setAnsiCodePage((data[0] & 1) != 0 ? 932 : 1252);
  ++data;
  --size;
  const std::string path = fuzz::writeScratch("fonts.fmp", data, size);
  FILE* file = _wfopen(fuzz::wide(path).c_str(), u"rt");
  if (file == nullptr) std::abort();
  WCHAR line[257];
  line[256] = u'#';
  std::u16string fontName, substitute;
  size_t lines = 0;
  while (OvDwgDepends::readTextLine(file, line) != nullptr) {
    if (std::char_traits<char16_t>::length(line) > 255 || line[256] != u'#') std::abort();
    if (++lines > size) std::abort();  // every line consumed at least one byte
    if (!OvDwgDepends::parseFontMapLine(line, fontName, substitute)) continue;
    if (fontName.empty() || substitute.empty()) std::abort();
    if (fontName.find(u';') != std::u16string::npos || substitute.find(u' ') != std::u16string::npos) std::abort();
  }
  std::fclose(file);
  return 0;
}
