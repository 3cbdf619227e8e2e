// The font map: the host's font substitutions (font name as drawings use it
// and the font file to use instead), read from the host's font-map file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mfc/afxobject.h"
#include "win/types.h"

namespace OvDwgDepends {

// One substitution of the host's font-map file: a run-time object of the
// framework (class query, then the deleting destructor).
class FontSubstitution : public CObject {
  DECLARE_DYNAMIC(FontSubstitution)

 public:
  FontSubstitution(std::u16string fontName, std::u16string substitute)
      : fontName(std::move(fontName)), substitute(std::move(substitute)) {}
  ~FontSubstitution() override = default;

  std::u16string fontName;
  std::u16string substitute;
};

// The entries in file order; the list owns them.
typedef std::vector<std::unique_ptr<FontSubstitution>> FontMap;

// Fills the map from the host's font-map file (clearing it first). A missing
// setting or file leaves it empty silently; a file that exists but does not
// open is shown to the user (string 2 of bundlerRes with the whole path).
void loadFontMap(FontMap& map);

// Reads one line of the ANSI code page into buffer (256 characters): at most
// 255 characters, stopping after a line feed (kept) or at the end of the
// input. Returns buffer, or null when nothing was read.
WCHAR* readTextLine(FILE* reader, WCHAR* buffer);
// The same over a byte stream in memory (the reader's fuzz target uses it):
// reads from data[*offset..size) and advances *offset.
WCHAR* readTextLine(const unsigned char* data, size_t size, size_t* offset, WCHAR* buffer);

// Parses one line of the font-map file (already read) into an entry: the
// font name up to the first ";", the substitute up to the next space, white
// space around the line ignored. False when the line lacks either part.
bool parseFontMapLine(const WCHAR* line, std::u16string& fontName, std::u16string& substitute);

// Replaces name by the substitute of the first entry whose font name equals
// it without regard to case.
void substituteFont(const FontMap& map, std::u16string& name);
// Deletes every entry and empties the map.
void clearFontMap(FontMap& map);

// The message shown when the font-map file exists but does not open: string 2
// of bundlerRes formatted with the path (the whole path, however long).
std::u16string fontMapOpenFailureMessage(const WCHAR* path);

}  // namespace OvDwgDepends
