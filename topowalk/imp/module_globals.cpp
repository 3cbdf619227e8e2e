// The module's process-wide lists.
#include "topowalk/imp/module_globals.h"

#include <algorithm>

#include "topowalk/imp/brdata.h"

namespace topowalk {

void RecordList::append(OvBrDbData* record) {
  // Reserving by the step keeps growth linear: with a step of 8, the ninth record raises the
  // capacity from 8 to 16.
  if (items_.size() == items_.capacity()) items_.reserve(items_.size() + growthStep_);
  items_.push_back(record);
}

bool RecordList::remove(const OvBrDbData* record) {
  auto it = std::find(items_.begin(), items_.end(), record);
  if (it == items_.end()) return false;
  // Erasing keeps the order of the rest, on which find's first match depends.
  items_.erase(it);
  return true;
}

void RecordList::replace(const OvBrDbData* record, OvBrDbData* replacement) {
  // The cast gives std::replace one pointer type for both values; a record not in the list changes
  // nothing.
  std::replace(items_.begin(), items_.end(), const_cast<OvBrDbData*>(record), replacement);
}

OvBrDbData* RecordList::find(const ENTITY* body) const {
  for (OvBrDbData* r : items_)
    if (r->brep == body) return r;
  return nullptr;
}

ModuleGlobals& moduleGlobals() {
  static ModuleGlobals globals;
  return globals;
}

void createRecordList() {
  // Deleting first means that a repeated call does not leak the earlier list.
  deleteRecordList();
  moduleGlobals().records = new RecordList(8);
}

void deleteRecordList() {
  delete moduleGlobals().records;
  moduleGlobals().records = nullptr;
}

}  // namespace topowalk
