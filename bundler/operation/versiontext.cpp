/*
 * Turns the leading bytes of a drawing file into a string resource id, and that id into display
 * text. The id comes from a prefix lookup in a fixed table, which touches no file; the path
 * function reads the bytes, runs the lookup and loads the string. Failures give no error: the
 * caller gets the unknown-version text instead.
 */
#include "bundler/operation/versiontext.h"

#include <cstring>

#include "bundler/module/resourcelib.h"
#include "bundler/operation/resourceoverride.h"
#include "bundler/paths/filesearch.h"
#include "host/appservices.h"
#include "host/internalservices.h"
#include "win/crtfile.h"

namespace bundler {

namespace {

struct HeaderText {
  const char* magic;
  unsigned id;
};

// The first entry is compared over five characters, the others over six.
constexpr HeaderText kHeaderTexts[] = {
    {"OV1.2", 86},   {"OV1.40", 87},  {"OV1.50", 88},  {"OV2.10", 89},  {"OV2.20", 90},  {"OV2.21", 91},
    {"OV2.22", 92},  {"OV1001", 92},  {"OV1002", 93},  {"OV1003", 94},  {"OV1004", 95},  {"OV1005", 96},
    {"OV1006", 97},  {"OV1007", 98},  {"OV1008", 98},  {"OV1009", 99},  {"OV1010", 100}, {"OV1011", 100},
    {"OV1012", 100}, {"OV1013", 101}, {"OV1014", 101}, {"OV1015", 102}, {"OV1018", 114}, {"OV402b", 114},
    {"OV1021", 138}, {"OV701a", 138}, {"OV1024", 166}, {"OV1027", 176},
};

constexpr unsigned kUnknownVersionText = 85;
constexpr unsigned kProductVersionText = 139;

}  // namespace

unsigned versionTextId(std::string_view header) {
  for (const HeaderText& entry : kHeaderTexts) {
    const size_t length = std::strlen(entry.magic);
    // The size test comes first, so a truncated header can't match a longer entry. No entry is a
    // prefix of another, so table order doesn't affect the result.
    if (header.size() >= length && header.compare(0, length, entry.magic) == 0) return entry.id;
  }
  return kUnknownVersionText;
}

std::u16string dwgVersionText(const std::u16string& path) {
  unsigned id = kUnknownVersionText;
  if (!path.empty()) {
    int descriptor = -1;
    if (_wsopen_s(&descriptor, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) == 0 && descriptor >= 0) {
      char header[6] = {};
      const int read = _read(descriptor, header, sizeof header);
      _close(descriptor);
      // An empty file reads 0 bytes and a failed read gives -1, which the cast would turn into a
      // huge length; both keep id 85.
      if (read > 0) id = versionTextId(std::string_view(header, static_cast<size_t>(read)));
    }
  }
  CTemporaryResourceOverride resources;
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  // Only "OV1027" yields 176. With product code 3 it becomes formatted text 139; otherwise string
  // 176 is loaded below.
  if (id == 176 && services != nullptr && services->prodcode() == 3) {
    // The release's name (text 152), the product's name and its text.
    const OvDbInternalServices* internal = services->vornInternalServices();
    const WCHAR* release = internal != nullptr ? internal->releaseText(152) : nullptr;
    const WCHAR* productText = internal != nullptr ? internal->productText() : nullptr;
    const WCHAR* product = services->product();
    const std::u16string format = OvDwgDepends::loadBundlerString(kProductVersionText);
    // Null host texts become empty strings, so the formatter gets three valid pointers.
    return OvDwgDepends::formatText(format.c_str(), release != nullptr ? release : u"",
                                    product != nullptr ? product : u"", productText != nullptr ? productText : u"");
  }
  return OvDwgDepends::loadBundlerString(id);
}

}  // namespace bundler
