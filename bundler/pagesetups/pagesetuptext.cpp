/*
 * Takes a page-setup text apart with two calls of splitDelimited, and leaves both outputs as they
 * were when the first call finds no segment.
 */
#include "bundler/pagesetups/pagesetupsreplacer.h"

#include "bundler/paths/filesearch.h"

namespace bundler {

bool parsePageSetupSpec(const std::u16string& text, std::u16string& templatePath,
                        std::vector<std::u16string>& names) {
  std::vector<std::u16string> parts;
  OvDwgDepends::splitDelimited(text.c_str(), u"|", parts);
  if (parts.empty()) return false;
  templatePath = parts[0];
  names.clear();
  if (parts.size() < 2) return true;
  std::vector<std::u16string> entries;
  OvDwgDepends::splitDelimited(parts[1].c_str(), u";", entries);
  for (std::u16string name : entries) {
    OvDwgDepends::trimWhitespace(name);
    // splitDelimited drops empty segments, so only a blank one ends the list: "A; ;B" gives A
    // alone.
    if (name.empty()) break;
    names.push_back(name);
  }
  return true;
}

}  // namespace bundler
