// The transmittal's two reports: the package report (what createPackage did,
// its problems and, when full, the packaged files, in text or HTML) and the
// transmittal report (a plain-text description of the package for its
// recipient). Both are built into the operation's report text; every
// sentence is a string of the resource library bundlerRes.
#pragma once

#include <string>
#include <string_view>

struct ITransmittalFile;

namespace bundler {

class CTransmittalOperation;

// Rebuilds the operation's report text as the package report: empty when
// not full and nothing went wrong. HTML when the operation's flag is set;
// names, paths and type names are then escaped.
void buildPackageReport(CTransmittalOperation& operation, bool full);
// Rebuilds the report text as the transmittal report, with the header (who
// made it, when, of which drawing) when asked, naming files by their source
// paths or by their package paths. Consumes the packaged mark and the list
// of drawings of an unknown release.
void buildTransmittalReport(CTransmittalOperation& operation, bool header, bool useSourcePaths);

// The file's source path, or its package path: its package folder with its
// file name appended, canonicalized. False (name empty) for a null file.
bool reportFileName(bool useSourcePaths, ITransmittalFile* file, std::u16string& name);

// A heading: HTML "<U>text</U>", text with an underline of "-", one per
// character; a gap of blank lines before it when asked.
std::u16string formatHeading(std::u16string_view text, bool withGap, bool html);
// One summary row: HTML a table row of two cells, text a line.
std::u16string formatTableRow(std::u16string_view label, std::u16string_view value, bool html);
// &, <, > and " as character references, so outside text stays text.
std::u16string escapeHtml(std::u16string_view text);
// The HTML form of a report: every "\r\n" a "<BR />", every tab eight
// "&nbsp".
std::u16string htmlLineBreaks(std::u16string text);

}  // namespace bundler
