// The module's process-wide lists: the data records per host object and the
// kernel entity list of the bodies they refer to.
#pragma once

#include <vector>

class OvBrDbData;
class ENTITY_LIST;
class ENTITY;

namespace topowalk {

// A growable array of record pointers; it grows by a fixed step. It does not
// own the records (their reference counts do).
class RecordList {
 public:
  explicit RecordList(int growthStep) : growthStep_(growthStep) {}
  void append(OvBrDbData* record);
  // Takes the record out; false when it is not in the list.
  bool remove(const OvBrDbData* record);
  // Puts replacement where record stood.
  void replace(const OvBrDbData* record, OvBrDbData* replacement);
  // The first record of the body, or null.
  OvBrDbData* find(const ENTITY* body) const;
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
