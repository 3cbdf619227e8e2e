// Reading back what the repath passes stored, for their tests.
#pragma once

#include <string>
#include <vector>

#include "bundler/depends/discovery_open.h"
#include "host/dbdatabase.h"
#include "host/dbsymtb.h"
#include "standin/common/text.h"

namespace repath_test {

// The stored paths of the database's xrefs, in table order.
inline std::vector<std::string> xrefPathsOf(OvDbDatabase& database) {
  std::vector<std::string> out;
  OvDbBlockTable* raw = nullptr;
  if (database.getBlockTable(raw, OvDb::kForRead) != Vorn::eOK) return out;
  OvDwgDepends::OpenedObject<OvDbBlockTable> table(raw);
  OvDwgDepends::forEachRecord<OvDbBlockTableRecord>(table.get(), [&](OvDbBlockTableRecord* block) {
    const WCHAR* name = nullptr;
    if (block->isFromExternalReference() && block->pathName(name) == Vorn::eOK) {
      out.push_back(standin::toUtf8(name));
    }
  });
  return out;
}

}  // namespace repath_test
