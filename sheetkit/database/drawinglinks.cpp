/*
 * Refreshes the sheet-set link in each open document of a drawing file, after telling an optional
 * recorder which file was asked for.
 */
#include "sheetkit/database/drawinglinks.h"

#include "sheetkit/database/opendocuments.h"
#include "sheetkit/database/sheetlink.h"

namespace ovsm {
namespace {

std::function<void(const std::u16string&)>& recorder() {
  static std::function<void(const std::u16string&)> held;
  return held;
}

}  // namespace

void updateLinksInOpenDrawings(const WCHAR* drawingFile) {
  // The recorder hears of the request even when no document is open; a null path reaches it as an
  // empty string.
  if (recorder()) recorder()(drawingFile ? std::u16string(drawingFile) : std::u16string());
  forEachOpenDocumentOf(drawingFile,
                        [](OvDbDatabase* drawing) { refreshSheetSetLink(drawing, false, false, nullptr); });
}

namespace test {
void recordLinkUpdates(std::function<void(const std::u16string&)> recorder) { ovsm::recorder() = std::move(recorder); }
}  // namespace test

}  // namespace ovsm
