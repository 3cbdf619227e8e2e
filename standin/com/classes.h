// The process-wide class registry, as other stand-ins reach it: a stand-in
// that provides COM classes (the XML documents) registers their class objects
// when it is loaded.
#pragma once

#include <string_view>

#include "com/unknwn.h"

namespace standin::com {

// The class object answers CoGetClassObject and CoCreateInstance for the
// class id (in-process contexts) and is reached by the ProgID ("" for none).
// The registry holds a reference until the class is unregistered or the
// process ends. A class id registered again is replaced.
void registerClassObject(const CLSID& clsid, std::u16string_view progId, IUnknown* classObject);
void unregisterClass(const CLSID& clsid);

}  // namespace standin::com
