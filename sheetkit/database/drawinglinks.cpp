#include "sheetkit/database/drawinglinks.h"

namespace ovsm {
namespace {

std::function<void(const std::u16string&)>& recorder() {
  static std::function<void(const std::u16string&)> held;
  return held;
}

}  // namespace

void updateLinksInOpenDrawings(const WCHAR* drawingFile) {
  if (recorder()) recorder()(drawingFile ? std::u16string(drawingFile) : std::u16string());
}

namespace test {
void recordLinkUpdates(std::function<void(const std::u16string&)> recorder) { ovsm::recorder() = std::move(recorder); }
}  // namespace test

}  // namespace ovsm
