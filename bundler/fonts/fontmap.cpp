/*
 * Fills a font map from the file the host names in its settings, replacing whatever the map held.
 * The host's search turns the setting into a path, and each line read is parsed into an entry or
 * skipped. With no host, no setting or no file found, the map simply stays empty; only a file that
 * is found but does not open brings up a message box.
 */
#include "bundler/fonts/fontmap.h"

#include "bundler/module/resourcelib.h"
#include "bundler/operation/resourceoverride.h"
#include "bundler/paths/filesearch.h"
#include "host/appservices.h"
#include "win/crtfile.h"
#include "win/stringapi.h"
#include "win/userui.h"

namespace OvDwgDepends {

namespace {
constexpr int kFontMapSearchLength = 260;
constexpr int kLongPathLength = 32768;
}  // namespace

std::u16string fontMapOpenFailureMessage(const WCHAR* path) {
  const std::u16string format = loadBundlerString(kFontMapOpenFailedString);
  if (format.empty()) return path != nullptr ? path : u"";
  // A growable result: the whole path stays in the message however long.
  return formatText(format.c_str(), path != nullptr ? path : u"");
}

void loadFontMap(FontMap& map) {
  if (!map.empty()) clearFontMap(map);
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  if (services == nullptr) return;
  const WCHAR* setting = services->getFontMapFileName();
  if (setting == nullptr || *setting == 0) return;
  // The usual 260 characters, and room for the whole path when it is longer.
  std::u16string found(kFontMapSearchLength, u'\0');
  Vorn::ErrorStatus status =
      services->findFile(found.data(), kFontMapSearchLength, setting, nullptr, OvDbHostApplicationServices::kDefault);
  if (status == Vorn::eBufferTooSmall) {
    found.assign(kLongPathLength, u'\0');
    status = services->findFile(found.data(), kLongPathLength, setting, nullptr, OvDbHostApplicationServices::kDefault);
  }
  // Cuts the buffer at its closing zero; otherwise found would keep its full 260 characters and
  // never test as empty.
  found.resize(std::char_traits<char16_t>::length(found.c_str()));
  if (status != Vorn::eOK || found.empty()) return;
  FILE* file = _wfopen(found.c_str(), u"rt");
  if (file == nullptr) {
    CTemporaryResourceOverride resources;
    const std::u16string message = fontMapOpenFailureMessage(found.c_str());
    MessageBoxW(nullptr, message.c_str(), nullptr, MB_ICONERROR);
    return;
  }
  // Holds the reader's limit of 255 characters plus the closing zero.
  WCHAR line[256];
  std::u16string fontName, substitute;
  while (readTextLine(file, line) != nullptr)
    if (parseFontMapLine(line, fontName, substitute))
      map.push_back(std::make_unique<FontSubstitution>(fontName, substitute));
  std::fclose(file);
}

}  // namespace OvDwgDepends
