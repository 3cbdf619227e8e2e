// Class ids as data files write them, type names from ProgIDs, and the
// compatibility class map that replaces class ids of older classes.
//
// The "g" form of a GUID is the letter g followed by the 36 characters of its
// text without braces (upper-case hexadecimal, groups of 8-4-4-4-12): the
// form of class ids in data files, of object handles and of the database's
// fingerprint.
#pragma once

#include <cstring>
#include <map>

#include "com/atlbase.h"
#include "com/guid.h"

namespace ovsm {

// The "g" form; null when the text cannot be made.
BSTR guidToGText(const GUID& guid);
// Parses the "g" form (whatever its first character): E_POINTER for null
// text, the parse's failure for a text that is not a GUID in that form (also
// for one longer than 37 characters). *guid is GUID_NULL on failure.
HRESULT gTextToGuid(const OLECHAR* text, GUID* guid);

// The class's registered ProgID; null when it has none.
BSTR progIdOfClassId(const CLSID& clsid);
// The type name (the middle component of the class's ProgID, or the text
// after its one "."), computed into `cached` when that is empty: S_OK when it
// is, or becomes, non-empty; E_FAIL otherwise.
HRESULT typeNameFromProgId(CComBSTR& cached, const CLSID& clsid);
// The ProgID with every "." replaced by "_"; null when there is none.
BSTR elementNameFromClassId(const CLSID& clsid);
// The class of an element read from a file: its "clsid" attribute (the first
// character replaced by "{", "}" appended), else the class of the ProgID
// spelled by its name with "_" read as "."; GUID_NULL when neither gives one.
CLSID resolveElementClassId(const OLECHAR* clsidAttribute, const OLECHAR* elementName);

struct GuidBytesLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// The compatibility class map: registry values under
// HKEY_LOCAL_MACHINE\<host database key>\OvSm\OvSmCompatibilityClassMap, each
// an old class id (the value's name) mapped to its new class (the data), both
// in braces.
class CompatibilityClassMap {
 public:
  // Reads the registry into both maps and resolves chains; a missing key or
  // registry root leaves them empty, malformed values are skipped, and a value
  // whose name or data does not fit its buffer ends the reading there.
  void read();
  // A class id found in a file becomes the class to create.
  CLSID forReading(const CLSID& clsid) const { return lookup(reading_, clsid); }
  // An object's class id becomes the one written to the file.
  CLSID forWriting(const CLSID& clsid) const { return lookup(writing_, clsid); }

 private:
  using Map = std::map<GUID, GUID, GuidBytesLess>;
  static CLSID lookup(const Map& map, const CLSID& clsid);
  static void resolveChains(Map& map);

  Map reading_;
  Map writing_;
};

// The process's map, read from the registry on the first call in the process
// and never again.
void loadCompatibilityClassMap();
const CompatibilityClassMap& compatibilityClassMap();

}  // namespace ovsm
