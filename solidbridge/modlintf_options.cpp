// Boolean views of the kernel's integer options.
#include "kernel/options.h"
#include "solidbridge/modlintf_session.h"

// Reads and writes named kernel options as on/off values. A read gives true only for an integer
// option that holds a nonzero value, a write stores 1 or 0, and an unknown name fails without
// touching value.
Vorn::ErrorStatus modelerGetBooleanOptionValue(const char* name, bool& value) {
  option_header* option = find_option(name);
  if (!option) return Vorn::eGeneralModelingFailure;
  value = option->type() == int_option && option->has_value() && option->count() != 0;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSetBooleanOptionValue(const char* name, bool value) {
  option_header* option = find_option(name);
  if (!option) return Vorn::eGeneralModelingFailure;
  option->set(value ? 1 : 0);
  return Vorn::eOK;
}
