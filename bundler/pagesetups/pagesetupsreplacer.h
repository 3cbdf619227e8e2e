// Template page setups: every written drawing gets the named page setups
// (plot settings) of a template drawing in place of its own. The replacer
// holds the template drawing and the names found in it; what the template
// lacks goes to a problem list the report prints.
#pragma once

#include <memory>
#include <string>
#include <vector>

class OvDbDatabase;

namespace bundler {

// Splits "template path|name;name;..." (a further "|" and what follows are
// ignored). False, names untouched, when the template path is empty; else
// the names are replaced by the trimmed names up to the first empty one.
bool parsePageSetupSpec(const std::u16string& text, std::u16string& templatePath,
                        std::vector<std::u16string>& names);

class PageSetupsReplacer {
 public:
  PageSetupsReplacer();
  virtual ~PageSetupsReplacer();
  PageSetupsReplacer(const PageSetupsReplacer&) = delete;
  PageSetupsReplacer& operator=(const PageSetupsReplacer&) = delete;

  // Reads the template, dropping an earlier one, and keeps the requested
  // names it holds. Problems get the template path, then each missing name
  // (every requested name when the template or its page setups cannot be
  // read, which returns false).
  bool load(const std::u16string& templatePath, const std::vector<std::u16string>& requested,
            std::vector<std::u16string>& problems);
  // Erases the drawing's page setups and adds copies of the kept ones;
  // modified is set for each erased or added one. False, nothing changed,
  // when the drawing or its page-setup dictionary is unusable.
  bool apply(OvDbDatabase* database, bool& modified) const;
  // Drops the template and the names.
  void reset();

  bool hasTemplate() const { return mTemplate != nullptr; }
  const std::vector<std::u16string>& names() const { return mNames; }

 private:
  std::unique_ptr<OvDbDatabase> mTemplate;
  std::vector<std::u16string> mNames;
};

}  // namespace bundler
