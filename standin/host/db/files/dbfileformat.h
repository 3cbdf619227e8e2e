// The drawing file: six bytes of the release's magic, then DXF groups as
// the text filer writes them: a HEADER section (release, handle seed,
// fingerprint, field evaluation, save fidelity, the preview, the four header
// dates, the database's tables and the current layout) and an OBJECTS section with every live object in handle order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/dbdatabase.h"
#include "host/errorstatus.h"

namespace standin::host::db {

// The magic of a release ("OV1027" for 31); null for a release without one.
const char* releaseMagic(int release);
// The release a magic stands for; 0 for an "OV" magic of no known release.
int magicRelease(const std::string& magic);

// One group: code and value line.
struct FileGroup {
  int code = 0;
  std::string value;
};

// The drawing's text (after the magic) of a database in that release.
// With security, the file carries those parameters' flags in place of the
// database's own.
Vorn::ErrorStatus writeDrawingText(const OvDbDatabase* database, int release, std::string& text,
                                   const OvSecurityParams* security = nullptr, bool useSecurity = false);
// Reads drawing text (the groups after the magic, as a DXF file holds
// them) into a database whose impl is new and empty, as readDrawingBytes.
Vorn::ErrorStatus readDrawingText(const std::vector<uint8_t>& bytes, size_t offset, OvDbDatabase* database,
                                  int& release);
// Reads a whole file's bytes into the database, whose impl is new and
// empty: eBadDwgHeader (314) or eDwgObjectImproperlyRead (67) on failure,
// when the caller drops that impl. The release read is given back.
Vorn::ErrorStatus readDrawingBytes(const std::vector<uint8_t>& bytes, OvDbDatabase* database, int& release);
// The preview of a drawing file's bytes (its header's only): eOK,
// eNoThumbnailBitmap for a file without one, eBadDwgHeader or
// eDwgObjectImproperlyRead for bytes that are no drawing.
Vorn::ErrorStatus readPreviewBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& preview);

}  // namespace standin::host::db
