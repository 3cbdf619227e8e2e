// ENTITY: identity, lifetime (lose, roll-back) and the attribute chain.
#include "kernel/entity.h"

#include <cstdint>
#include <vector>

#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "kernel/attrib.h"
#include "kernel/lists.h"
#include "kernel/topology.h"

// Answers type queries by derivation level, keeps each entity's chain of attributes and ends
// entities in a way that can be undone. lose ends the attributes first, flags the entity lost and
// delists it, then hands it to the open bulletin log or destroys it at once. A logged entity comes
// back through lose_change::rollback or is freed by lose_change::release. Pointers held as indices
// are turned into real ones by pointer_array::fix.
int identity_in_chain(int level, std::initializer_list<int> chain) {
  int own = static_cast<int>(chain.size()) - 1;
  const int* types = chain.begin();
  if (level == 0) return types[own];
  // Negative levels count back from the class itself. For a chain of ENTITY, SURFACE, PLANE own is
  // 2, so -1 gives SURFACE, -2 gives ENTITY, and both -3 and 3 give -1. ENTITY can be reached only
  // this way, as level 0 means the class's own type.
  if (level < 0) level += own;
  if (level < 0 || level > own) return -1;
  return types[level];
}

namespace {
// Undoes a lose: the entity (and a body's graph) comes back; frees it when
// the delta state goes.
struct lose_change : bulletin_change {
  explicit lose_change(ENTITY* e) : e(e) {}
  void rollback() override {
    entity_store::set_lost(e, false);
    e->enlist();
    if (auto* b = dynamic_cast<BODY*>(e)) {
      if (b->rep()) {
        ENTITY_LIST all;
        // The entities of the body's graph carry their own lost flags, which must be cleared along
        // with the body's. Attributes are passed over, since lose ends them through their own lose
        // calls.
        b->copy_scan(all, SCAN_DELETE);
        for (int i = 0; i < all.count(); ++i)
          if (all[i] && !dynamic_cast<ATTRIB*>(all[i])) entity_store::set_lost(all[i], false);
      }
    }
  }
  void release() override { destroy_entity(e); }
  ENTITY* e;
};
}  // namespace

ENTITY::ENTITY() = default;

ENTITY::~ENTITY() {
  // Attributes end with their owner.
  while (ATTRIB* a = attrib_) {
    // The chain moves on before the attribute is destroyed, as its next pointer is gone
    // afterwards. Clearing the owner keeps the attribute from referring to an entity that is half
    // destroyed.
    attrib_ = a->next();
    entity_store::set_owner(a, nullptr);
    entity_store::destroy(a);
  }
}

bool ENTITY::accept(ENTITY_Visitor& visitor) { return visitor.visit(this); }

void ENTITY::lose_usecounted_owned_by(ATTRIB* attrib, const ENTITY* owner) {
  if (!attrib || !owner) return;
  ENTITY* holder = attrib->owner();
  if (!holder || !holder->is_use_counted()) return;
  // The climb starts above the holder, so an attribute is lost only if owner is a further
  // ancestor; with owner equal to the holder itself nothing happens.
  for (ENTITY* e = holder->owner(); e; e = e->owner())
    if (e == owner) {
      attrib->lose();
      return;
    }
}

int ENTITY::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE}); }
const char* ENTITY::type_name() const { return "entity"; }

void ENTITY::lose() {
  if (lost_) return;
  // An entity of a live body's graph ends only through the body's operations.
  if (auto* t = dynamic_cast<TOPOLOGY*>(this); t && t->owning_body() && !t->owning_body()->is_lost()) return;
  // The chain is gathered first because losing an attribute can change the links being walked.
  std::vector<ATTRIB*> chain;
  for (ATTRIB* a = attrib_; a; a = a->next()) chain.push_back(a);
  for (ATTRIB* a : chain) a->lose();
  lost_ = true;
  delist();
  // With a log open the memory stays until the change is released. Without one the entity is
  // destroyed here, so neither this function nor its caller may touch it afterwards.
  if (bulletin_log::open())
    bulletin_log::add(this, nullptr, new lose_change(this));
  else
    destroy_entity(this);
}

void ENTITY::add_attrib(ATTRIB* a) {
  ATTRIB* last = attrib_;
  while (last && last->next()) last = last->next();
  // Hooked after the last attribute, so the chain keeps the order in which attributes were added;
  // last is null for an empty chain, which puts it in front.
  entity_store::hook_after(a, this, last);
}

void ENTITY::remove_attrib(ATTRIB* a) {
  // An attribute of another owner is ignored.
  if (a && a->owner() == this) a->unhook();
}

void ENTITY::copy_scan(ENTITY_LIST& list, SCAN_TYPE, bool) const {
  for (ATTRIB* a = attrib_; a; a = a->next()) list.add(a);
}

void ENTITY::backup() {}

void ENTITY::save(ENTITY_LIST& list) const {
  save_begin(0);
  save_common(list);
  save_end(list);
}

void ENTITY::save_common(ENTITY_LIST&) const {}
void ENTITY::restore_common() {}
void ENTITY::fix_pointers(pointer_array& array, SCAN_TYPE reason) { fix_common(array, reason); }
void ENTITY::fix_common(pointer_array&, SCAN_TYPE) {}
void ENTITY::fixup_copy(const ENTITY*, ENTITY*) {}

// --- index-encoded pointers ----------------------------------------------------

ENTITY* index_to_ptr(int index) { return reinterpret_cast<ENTITY*>(static_cast<intptr_t>(index)); }
int ptr_to_index(const ENTITY* encoded) { return static_cast<int>(reinterpret_cast<intptr_t>(encoded)); }

// The index -1 stands for a null pointer. With count_ at 3, indices 0 to 2 are looked up and 3 or
// -2 raises the error, which must not return because the array is read next.
ENTITY* pointer_array::fix(ENTITY* encoded) const {
  int i = ptr_to_index(encoded);
  if (i == -1) return nullptr;
  if (i < 0 || i >= count_) sys_error(get_kernel_savres_errmod().message_code(4));
  return entities_[i];
}

// --- type tests ----------------------------------------------------------------

static bool has_type(const ENTITY* e, int level, int type) { return e && e->identity(level) == type; }
// Level 1 is the class directly below ENTITY, so classes derived further still pass; a null entity
// gives false.
bool is_BODY(const ENTITY* e) { return has_type(e, 1, BODY_TYPE); }
bool is_LUMP(const ENTITY* e) { return has_type(e, 1, LUMP_TYPE); }
bool is_SHELL(const ENTITY* e) { return has_type(e, 1, SHELL_TYPE); }
bool is_FACE(const ENTITY* e) { return has_type(e, 1, FACE_TYPE); }
bool is_LOOP(const ENTITY* e) { return has_type(e, 1, LOOP_TYPE); }
bool is_COEDGE(const ENTITY* e) { return has_type(e, 1, COEDGE_TYPE); }
bool is_EDGE(const ENTITY* e) { return has_type(e, 1, EDGE_TYPE); }
bool is_VERTEX(const ENTITY* e) { return has_type(e, 1, VERTEX_TYPE); }
bool is_WIRE(const ENTITY* e) { return has_type(e, 1, WIRE_TYPE); }
bool is_ATTRIB(const ENTITY* e) { return has_type(e, 1, ATTRIB_TYPE); }
// Curve and surface kinds sit one step deeper, below CURVE or SURFACE, hence level 2.
bool is_STRAIGHT(const ENTITY* e) { return has_type(e, 2, STRAIGHT_TYPE); }
bool is_ELLIPSE(const ENTITY* e) { return has_type(e, 2, ELLIPSE_TYPE); }
bool is_INTCURVE(const ENTITY* e) { return has_type(e, 2, INTCURVE_TYPE); }
bool is_PLANE(const ENTITY* e) { return has_type(e, 2, PLANE_TYPE); }
bool is_CONE(const ENTITY* e) { return has_type(e, 2, CONE_TYPE); }
bool is_SPHERE(const ENTITY* e) { return has_type(e, 2, SPHERE_TYPE); }
bool is_TORUS(const ENTITY* e) { return has_type(e, 2, TORUS_TYPE); }
bool is_SPLINE(const ENTITY* e) { return has_type(e, 2, SPLINE_TYPE); }
