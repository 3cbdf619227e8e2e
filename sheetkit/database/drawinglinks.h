// The refresh of the sheet-set link in the drawings of one file that are
// open in the host's editor: each such document is locked, its link
// refreshed without the stored link, and unlocked. Without the host core
// module nothing happens.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

namespace ovsm {

void updateLinksInOpenDrawings(const WCHAR* drawingFile);

namespace test {
// Called with every file the refresh is asked for; empty: nobody records.
void recordLinkUpdates(std::function<void(const std::u16string&)> recorder);
}  // namespace test

}  // namespace ovsm
