// The host's system variables dictionary: named values (one tagged value
// each) that the application publishes and its modules read.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/errorstatus.h"
#include "host/ovdbresbuf.h"
#include "win/types.h"

class OvRxVariable {
 public:
  explicit OvRxVariable(const ovresbuf& value) : mValue(value) { mValue.rbnext = nullptr; }
  // Copies the value (its type and value; strings are not held).
  Vorn::ErrorStatus getValue(ovresbuf& value) const {
    value = mValue;
    return Vorn::eOK;
  }
  void setValue(const ovresbuf& value) {
    mValue = value;
    mValue.rbnext = nullptr;
  }

 private:
  ovresbuf mValue;
};

class OvRxVariablesDictionary {
 public:
  // The process's dictionary.
  static OvRxVariablesDictionary* get();
  // The variable of that name (case-insensitive); null when there is none.
  const OvRxVariable* getVariable(const WCHAR* name) const;
  // Adds the variable or sets its value.
  void setVariable(const WCHAR* name, const ovresbuf& value);
  // Takes the variable out; false when there was none.
  bool removeVariable(const WCHAR* name);

 private:
  std::map<std::u16string, std::unique_ptr<OvRxVariable>> mVariables;
};
