// The text of a record as the installer writes it to its log.
#pragma once

#include <string>

#include "standin/msi/state.h"

namespace standin::msi {

// Field 0 is the template: each "[n]" (n in decimal digits) becomes the text
// of field n, or nothing for a null field or one beyond the record; all other
// text stays as it is. A record without a template gives field 1's text.
std::u16string formatRecord(const RecordObject& record);

}  // namespace standin::msi
