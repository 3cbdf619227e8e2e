// The system variables dictionary.
#include "host/rxvariables.h"

namespace {
// Folds a to z to upper case, so "Osmode" and "OSMODE" name the same variable; other letters stay
// as they are, and null becomes the empty key.
std::u16string key(const WCHAR* name) {
  std::u16string k(name ? name : u"");
  for (char16_t& c : k)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return k;
}
}  // namespace

OvRxVariablesDictionary* OvRxVariablesDictionary::get() {
  // Created on first use and never deleted, so it stays usable until the process ends.
  static OvRxVariablesDictionary* const dictionary = new OvRxVariablesDictionary;
  return dictionary;
}

const OvRxVariable* OvRxVariablesDictionary::getVariable(const WCHAR* name) const {
  auto it = mVariables.find(key(name));
  return it == mVariables.end() ? nullptr : it->second.get();
}

void OvRxVariablesDictionary::setVariable(const WCHAR* name, const ovresbuf& value) {
  auto& slot = mVariables[key(name)];
  // An existing variable is updated in place, which keeps pointers from getVariable valid.
  if (slot)
    slot->setValue(value);
  else
    slot = std::make_unique<OvRxVariable>(value);
}

bool OvRxVariablesDictionary::removeVariable(const WCHAR* name) { return mVariables.erase(key(name)) > 0; }
