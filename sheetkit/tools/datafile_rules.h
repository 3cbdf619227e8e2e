// The rules a sheet-set data file written by this system keeps, checked on
// its unscrambled text. Used by the data-file tool and by the tests on every
// file they write.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace ovsm::datafile {

struct CheckOptions {
  // The file is a separate data file: its root may carry "Version".
  bool separateFile = false;
  // Elements whose content is kept unread (persist proxies): only their own
  // attributes are checked.
  std::set<std::string> opaqueElements;
};

// Each violation as "rule: detail"; empty when the text keeps every rule.
std::vector<std::string> check(const std::string& text, const CheckOptions& options = {});

// Whether the bytes are read plain (they begin with the plain declaration)
// and, when not, their unscrambled form.
bool readsPlain(const std::string& bytes);
std::string unscrambled(const std::string& bytes);
std::string scrambled(const std::string& bytes);

}  // namespace ovsm::datafile
