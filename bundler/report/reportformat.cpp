// The report's markup and the names of its files.
#include "bundler/objects/comvalues.h"
#include "bundler/report/report.h"
#include "bundler/report/reportinputs.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "win/shlwapi.h"

namespace bundler {

namespace {

// Resumes the search behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since an empty one matches everywhere
// and the loop would not end.
void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::u16string targetFolderOf(ITransmittalFile* file) {
  CComBSTR folder;
  file->GetTargetPath(&folder);
  return textOf(folder);
}

}  // namespace

// In text form "Files" becomes "Files", a line break and five dashes, with no break after them, so
// whatever follows has to start its own line.
std::u16string formatHeading(std::u16string_view text, bool withGap, bool html) {
  if (html) return (withGap ? u"\r\n\r\n" : u"") + (u"<U>" + std::u16string(text) + u"</U>");
  return (withGap ? u"\r\n\r\n\r\n" : u"") + std::u16string(text) + u"\r\n" + std::u16string(text.size(), u'-');
}

// The text row opens with the line break and puts nothing between label and value, so any spacing
// has to be part of the label. Neither part is escaped, because callers pass markup such as the
// red problem count.
std::u16string formatTableRow(std::u16string_view label, std::u16string_view value, bool html) {
  if (html) {
    return u"<TR><TD>" + std::u16string(label) + u"</TD><TD>" + std::u16string(value) + u"</TD></TR>";
  }
  return u"\r\n" + std::u16string(label) + std::u16string(value);
}

std::u16string escapeHtml(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      case u'"': escaped += u"&quot;"; break;
      default: escaped.push_back(c);
    }
  }
  return escaped;
}

// Has to run after escapeHtml, which would otherwise escape the tags and ampersands inserted here.
std::u16string htmlLineBreaks(std::u16string text) {
  replaceAll(text, u"\r\n", u"<BR />");
  // Eight non-breaking spaces per tab, written without semicolons.
  replaceAll(text, u"\t", u"&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp");
  return text;
}

bool reportFileName(bool useSourcePaths, ITransmittalFile* file, std::u16string& name) {
  name.clear();
  if (file == nullptr) return false;
  CComBSTR source;
  file->GetFileName(&source);
  if (useSourcePaths) {
    name = textOf(source);
    return true;
  }
  std::u16string joined = targetFolderOf(file);
  const std::u16string fileName = fileNameOf(textOf(source));
  // An empty folder gets no backslash, so the result is the bare file name and not a path from the
  // drive's root.
  if (!joined.empty() && joined.back() != u'\\') joined.push_back(u'\\');
  joined += fileName;
  WCHAR canonical[MAX_PATH] = {};
  // PathCanonicalizeW writes into a buffer of MAX_PATH characters including the terminator. A
  // longer path, or one it rejects, is reported as joined.
  name = joined.size() < MAX_PATH && PathCanonicalizeW(canonical, joined.c_str()) ? std::u16string(canonical) : joined;
  return true;
}

}  // namespace bundler
