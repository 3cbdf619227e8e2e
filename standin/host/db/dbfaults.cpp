// Failures tests ask of the database: the next open of a named record, and
// the next allocation of a database object.
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "host/dbdict.h"
#include "host/dbobject.h"
#include "standin/common/text.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/rx/resets.h"
#include "standin/host/db/testing_db.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/db/solids/testing_solid.h"

namespace {
struct Faults {
  std::map<std::u16string, Vorn::ErrorStatus> nextOpen;
  std::map<std::u16string, Vorn::ErrorStatus> nextSetAt;  // by upper-case key
  std::map<std::u16string, Vorn::ErrorStatus> nextDictionaryOpen;  // by upper-case key
  std::map<const OvRxClass*, Vorn::ErrorStatus> nextClassOpen;
  int failAllocation = -1;  // allocations to let pass before one fails; -1: none fails
};
Faults& faults() {
  static Faults f;
  return f;
}
}  // namespace

void* OvDbObject::operator new(std::size_t size) noexcept {
  int& countdown = faults().failAllocation;
  if (countdown >= 0 && countdown-- == 0) return nullptr;
  return ::operator new(size, std::nothrow);
}

void* OvDbObject::operator new(std::size_t size, const std::nothrow_t&) noexcept { return operator new(size); }

void OvDbObject::operator delete(void* block) noexcept { ::operator delete(block); }

Vorn::ErrorStatus standin::host::db::injectedOpenFailure(const WCHAR* name) {
  if (name == nullptr) return Vorn::eOK;
  auto it = faults().nextOpen.find(name);
  if (it == faults().nextOpen.end()) return Vorn::eOK;
  const Vorn::ErrorStatus status = it->second;
  faults().nextOpen.erase(it);
  return status;
}

Vorn::ErrorStatus standin::host::db::injectedSetAtFailure(const WCHAR* key) {
  if (key == nullptr) return Vorn::eOK;
  auto it = faults().nextSetAt.find(standin::upper(key));
  if (it == faults().nextSetAt.end()) return Vorn::eOK;
  const Vorn::ErrorStatus status = it->second;
  faults().nextSetAt.erase(it);
  return status;
}

void standin::host::test::failNextSetAt(const std::u16string& key, Vorn::ErrorStatus status) {
  if (status == Vorn::eOK) {
    faults().nextSetAt.erase(standin::upper(key));
  } else {
    faults().nextSetAt[standin::upper(key)] = status;
  }
}

void standin::host::test::failNextOpen(const std::u16string& name, Vorn::ErrorStatus status) {
  faults().nextOpen[name] = status;
}

Vorn::ErrorStatus standin::host::db::injectedObjectOpenFailure(const OvDbObject* object) {
  Faults& f = faults();
  if (object == nullptr || (f.nextDictionaryOpen.empty() && f.nextClassOpen.empty())) return Vorn::eOK;
  for (auto it = f.nextClassOpen.begin(); it != f.nextClassOpen.end(); ++it) {
    if (!object->isKindOf(it->first)) continue;
    const Vorn::ErrorStatus status = it->second;
    f.nextClassOpen.erase(it);
    return status;
  }
  if (f.nextDictionaryOpen.empty() || OvDbDictionary::cast(object) == nullptr) return Vorn::eOK;
  // The dictionary's key in the dictionary that owns it.
  const auto* owner = OvDbDictionary::cast(OvDbObjectAccess::peek(object->ownerId()));
  if (owner == nullptr) return Vorn::eOK;
  const std::u16string name = standin::upper(OvDbObjectAccess::keyOf(owner, object->objectId()));
  auto it = f.nextDictionaryOpen.find(name);
  if (it == f.nextDictionaryOpen.end()) return Vorn::eOK;
  const Vorn::ErrorStatus status = it->second;
  f.nextDictionaryOpen.erase(it);
  return status;
}

void standin::host::test::failNextDictionaryOpen(const std::u16string& key, Vorn::ErrorStatus status) {
  if (status == Vorn::eOK) {
    faults().nextDictionaryOpen.erase(standin::upper(key));
  } else {
    faults().nextDictionaryOpen[standin::upper(key)] = status;
  }
}

void standin::host::test::failNextOpenOfClass(const OvRxClass* aClass, Vorn::ErrorStatus status) {
  if (aClass == nullptr) return;
  if (status == Vorn::eOK) {
    faults().nextClassOpen.erase(aClass);
  } else {
    faults().nextClassOpen[aClass] = status;
  }
}

void standin::host::test::failNextObjectAllocation(int passing) { faults().failAllocation = passing; }

void standin::host::detail::resetDatabaseFaults() {
  faults() = Faults();
  standin::host::test::failBodyAssignment(-1, Vorn::eOK);
}
