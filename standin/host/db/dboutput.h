// Where the database stand-in prints: audit report lines and entity listings,
// kept for the test interface.
#pragma once

#include <string>

namespace standin::host::db {

void recordAuditLine(const std::u16string& line);
void recordListing(const std::u16string& line);

}  // namespace standin::host::db
