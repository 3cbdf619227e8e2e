// The module's process-wide lists: the data records per host object and the
// kernel entity list of the bodies they refer to.
#pragma once

#include <vector>

class OvBrDbData;
class ENTITY_LIST;

namespace topowalk {

// A growable array of record pointers; it grows by a fixed step. It does not
// own the records (their reference counts do).
class RecordList {
 public:
  explicit RecordList(int growthStep) : growthStep_(growthStep) {}
  void append(OvBrDbData* record);
  int size() const { return static_cast<int>(items_.size()); }
  int growthStep() const { return growthStep_; }
  std::vector<OvBrDbData*>& items() { return items_; }

 private:
  int growthStep_;
  std::vector<OvBrDbData*> items_;
};

struct ModuleGlobals {
  RecordList* records = nullptr;
  ENTITY_LIST* entityList = nullptr;
};

ModuleGlobals& moduleGlobals();
void createRecordList();
void deleteRecordList();

}  // namespace topowalk
