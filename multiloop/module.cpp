/*
 * Holds the module's one shared state, constructed on first use.
 */
#include "multiloop/module.h"

namespace multiloop {

ModuleGlobals& moduleGlobals() {
  static ModuleGlobals globals;
  return globals;
}

}  // namespace multiloop
