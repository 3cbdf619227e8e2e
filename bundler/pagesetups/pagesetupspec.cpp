/*
 * Splits a page-setup text in two passes, on "|" for the template path and then on ";" for the
 * names, which are trimmed one by one.
 */
#include "bundler/pagesetups/pagesetupsreplacer.h"

#include "bundler/paths/filesearch.h"

namespace bundler {
namespace {

// The tokens between separators, empty ones skipped, as a tokenizer of one
// separator character gives them.
std::vector<std::u16string> tokens(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> out;
  size_t start = 0;
  // The bound is inclusive so that a text ending in a separator gets one last pass, which finds
  // nothing to add and breaks.
  while (start <= text.size()) {
    const size_t end = text.find(separator, start);
    const size_t stop = end == std::u16string::npos ? text.size() : end;
    if (stop > start) out.push_back(text.substr(start, stop - start));
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

bool parsePageSetupSpec(const std::u16string& spec, std::u16string& templatePath,
                        std::vector<std::u16string>& names) {
  const std::vector<std::u16string> parts = tokens(spec, u'|');
  if (parts.empty()) return false;
  templatePath = parts[0];
  names.clear();
  if (parts.size() < 2) return true;
  for (std::u16string piece : tokens(parts[1], u';')) {
    OvDwgDepends::trimWhitespace(piece);
    // Only a blank piece can be empty here, as tokens has dropped the empty ones: "A;;B" gives A
    // and B, while "A; ;B" gives A alone.
    if (piece.empty()) break;
    names.push_back(piece);
  }
  return true;
}

}  // namespace bundler
