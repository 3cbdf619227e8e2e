// Ownership, change counts and sub-entity numbering of host entities over a
// kernel body.
#include "host/dbkernelbody.h"

#include <unordered_map>
#include <vector>

#include "kernel/api.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "standin/host/db/solids/dbkernelbody_members.h"
#include "standin/host/db/solids/testing_solid.h"

namespace {

// Which host entity holds which body.
std::unordered_map<const BODY*, const void*>& holders() {
  // A function-local static is built on first use, so it is ready even for a call made during
  // static initialisation.
  static std::unordered_map<const BODY*, const void*> map;
  return map;
}

// Erases the entry only if holder is the one recorded, so an entity cannot drop another's claim.
void forget(BODY* body, const void* holder) {
  auto it = holders().find(body);
  if (it != holders().end() && it->second == holder) holders().erase(it);
}

struct AssignFault {
  int passing = -1;
  Vorn::ErrorStatus status = Vorn::eOK;
};
AssignFault& assignFault() {
  static AssignFault f;
  return f;
}

}  // namespace

// Counts down one armed failure. With passing 1, the first call lowers it to 0 and returns eOK,
// the second lowers it to -1 and returns the status, and later calls see a negative count and
// pass.
Vorn::ErrorStatus injectedBodyAssignFailure() {
  AssignFault& f = assignFault();
  if (f.passing < 0 || f.passing-- > 0) return Vorn::eOK;
  return f.status;
}

namespace standin::host::test {
void failBodyAssignment(int passing, Vorn::ErrorStatus status) { assignFault() = {passing, status}; }
}  // namespace standin::host::test

// The body's faces, edges and vertices in numbering order, with each
// entity's id; built for one body and rebuilt when another is asked for.
struct OvDbKernelBodyRecord::Numbering {
  const BODY* body = nullptr;
  // The record's change count when this was built; a different count now means the lists may be
  // stale.
  uint32_t changes = 0;
  std::vector<ENTITY*> lists[3];
  std::unordered_map<const ENTITY*, OvDbSubentId> ids;
};

OvDbKernelBodyRecord::OvDbKernelBodyRecord() = default;
OvDbKernelBodyRecord::~OvDbKernelBodyRecord() = default;

// Takes over a body nobody holds, copies one that another entity holds, and does nothing for the
// body already in the slot. A null body empties the slot and still counts as a change.
Vorn::ErrorStatus OvDbKernelBodyRecord::setBody(BODY*& slot, BODY* body, const void* holder) {
  if (body != nullptr && body == slot) return Vorn::eOK;
  BODY* next = body;
  bool owned = body != nullptr;
  if (body != nullptr) {
    auto it = holders().find(body);
    if (it != holders().end() && it->second != holder) {
      ENTITY* copy = nullptr;
      // The copy is made before the old body is released, so a failure here leaves the slot,
      // ownership and count as they were.
      if (!api_copy_entity(body, copy).ok() || copy == nullptr) return Vorn::eOutOfMemory;
      next = static_cast<BODY*>(copy);
    }
  }
  release(slot, holder);
  slot = next;
  // Set after release(), which clears the flag.
  mOwned = owned;
  if (next != nullptr) holders()[next] = holder;
  ++mChanges;
  return Vorn::eOK;
}

// The body leaves the holder table before it is deleted; otherwise a later body at the same
// address would look held. The numbering goes too, as it points into the body.
void OvDbKernelBodyRecord::release(BODY*& slot, const void* holder) {
  if (slot != nullptr) {
    forget(slot, holder);
    if (mOwned) api_del_entity(slot);
  }
  slot = nullptr;
  mOwned = false;
  mNumbering.reset();
}

// Rebuilds the cached numbering when the body or the change count differs. The reference lasts
// until the next rebuild or release().
const OvDbKernelBodyRecord::Numbering& OvDbKernelBodyRecord::numbering(const BODY* body) const {
  if (mNumbering == nullptr || mNumbering->body != body || mNumbering->changes != mChanges) {
    auto n = std::make_unique<Numbering>();
    n->body = body;
    n->changes = mChanges;
    if (body != nullptr) {
      ENTITY_LIST lists[3];
      body_face_edge_vert(body, lists[0], lists[1], lists[2]);
      for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < lists[k].count(); ++i) {
          ENTITY* e = lists[k][i];
          n->lists[k].push_back(e);
          // Types and indices both count from 1: the first face (k = 0, i = 0) gets type 1, index
          // 1.
          n->ids.emplace(e, OvDbSubentId(static_cast<OvDb::SubentType>(k + 1), i + 1));
        }
      }
    }
    mNumbering = std::move(n);
  }
  return *mNumbering;
}

Vorn::ErrorStatus OvDbKernelBodyRecord::subentIdOf(const BODY* body, const ENTITY* entity, OvDbSubentId& id) const {
  // Cleared first, so a failing call leaves a default id.
  id = OvDbSubentId();
  if (body == nullptr || entity == nullptr) return Vorn::eInvalidInput;
  const Numbering& n = numbering(body);
  auto it = n.ids.find(entity);
  if (it == n.ids.end()) return Vorn::eInvalidInput;
  id = it->second;
  return Vorn::eOK;
}

// The inverse of subentIdOf; a type outside 1 to 3 or an index outside 1 to the list's size gives
// null.
ENTITY* OvDbKernelBodyRecord::entityOf(const BODY* body, const OvDbSubentId& id) const {
  int type = static_cast<int>(id.type());
  if (body == nullptr || type < 1 || type > 3) return nullptr;
  const std::vector<ENTITY*>& list = numbering(body).lists[type - 1];
  return id.index() >= 1 && id.index() <= static_cast<int64_t>(list.size()) ? list[id.index() - 1] : nullptr;
}
