// The source files of data links and their repathing, by the link's adapter:
// "ZoVoziv" (spreadsheet links, compared without case) and the data-extraction
// adapter. Statuses are Vorn::ErrorStatus values (0, 3, 91, 100, 653, 655).
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

class OvDbDataLink;
class OvDbDatabase;

namespace OvDwgDepends {

extern const WCHAR kSpreadsheetAdapterId[];     // "ZoVoziv"
extern const WCHAR kDataExtractionAdapterId[];  // "Orvane.Tessaro.DataExtraction.DxDataLinkAdapter"

// Flags of getSpreadsheetSourceFiles: 1, 2 and 4 ask for the source files
// (one must be set); 0x100 asks for the file part as stored.
constexpr int kSourceFilesAsked = 0x1 | 0x2 | 0x4;
constexpr int kSourceFileAsStored = 0x100;

// Path options as the repath job passes them.
enum DataLinkPathOption : int { kNoPath = 1, kRelativePath = 2, kAbsolutePath = 3, kPathAsGiven = 4 };

typedef std::vector<std::u16string> SourceFileList;

int getDataLinkSourceFiles(const WCHAR* adapterId, OvDbDataLink* link, SourceFileList& files);
int repathDataLinkSource(const WCHAR* adapterId, OvDbDataLink* link, const WCHAR* newPath, int option);
int getSpreadsheetSourceFiles(OvDbDataLink* link, int flags, SourceFileList& files);
// A new path containing "!" is refused with 3 (the connection string has no
// escape for it), the link unchanged.
int repathSpreadsheetLink(OvDbDataLink* link, const WCHAR* newPath, int option);
std::u16string dataExtractionSource(OvDbDataLink* link);
int repathDataExtractionLink(OvDbDataLink* link, const WCHAR* newFolder, int option);
int resolveDataLinkFile(OvDbDatabase* database, const WCHAR* name, std::u16string& out);
std::u16string findDataLinkFileByName(const WCHAR* name);
std::u16string resolveRelativeToDrawing(OvDbDataLink* link, const WCHAR* base, const WCHAR* name);

}  // namespace OvDwgDepends
