// A complete DXF document around entity groups.
#include "standin/host/db/testing_db.h"

namespace standin::host::test {

// Wraps ready-made entity groups in a minimal DXF document: a header with version and handle seed,
// a class section if there are classes, the entities and the end marker. The version number is
// mapped to its text by descending thresholds, so 28 gives AC1021.
const char* dxfVersionText(OvDb::OvDbDwgVersion version) {
  if (version >= 33) return "AC1032";
  if (version >= 31) return "AC1027";
  if (version >= 29) return "AC1024";
  if (version >= 27) return "AC1021";
  if (version >= 25) return "AC1018";
  if (version >= 23) return "AC1015";
  if (version >= 21) return "AC1014";
  return "AC1009";
}

std::string dxfDocument(const std::string& entityGroups, OvDb::OvDbDwgVersion version) {
  return dxfDocument(entityGroups, version, {});
}

std::string dxfDocument(const std::string& entityGroups, OvDb::OvDbDwgVersion version,
                        const std::vector<DxfClassEntry>& classes) {
  std::string text;
  text += "  0\nSECTION\n  2\nHEADER\n";
  text += "  9\n$ACADVER\n  1\n";
  text += dxfVersionText(version);
  text += "\n  9\n$HANDSEED\n  5\nFFFFF\n";
  text += "  0\nENDSEC\n";
  // An empty list leaves the section out altogether, which is what the overload without classes
  // relies on.
  if (!classes.empty()) {
    text += "  0\nSECTION\n  2\nCLASSES\n";
    for (const DxfClassEntry& entry : classes) {
      text += "  0\nCLASS\n  1\n" + entry.dxfName + "\n  2\n" + entry.className + "\n  3\n" + entry.application;
      text += "\n 90\n" + std::to_string(entry.proxyFlags) + "\n 91\n0\n280\n0\n281\n";
      text += entry.isEntity ? "1\n" : "0\n";
    }
    text += "  0\nENDSEC\n";
  }
  text += "  0\nSECTION\n  2\nENTITIES\n";
  // Inserted as is, so the groups must be whole lines ending in a newline; otherwise the following
  // ENDSEC group would run into the last value.
  text += entityGroups;
  text += "  0\nENDSEC\n  0\nEOF\n";
  return text;
}

}  // namespace standin::host::test
