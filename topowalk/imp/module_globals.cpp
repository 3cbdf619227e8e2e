// The module's process-wide lists.
#include "topowalk/imp/module_globals.h"

namespace topowalk {

void RecordList::append(OvBrDbData* record) {
  if (items_.size() == items_.capacity()) items_.reserve(items_.size() + growthStep_);
  items_.push_back(record);
}

ModuleGlobals& moduleGlobals() {
  static ModuleGlobals globals;
  return globals;
}

void createRecordList() {
  deleteRecordList();
  moduleGlobals().records = new RecordList(8);
}

void deleteRecordList() {
  delete moduleGlobals().records;
  moduleGlobals().records = nullptr;
}

}  // namespace topowalk
