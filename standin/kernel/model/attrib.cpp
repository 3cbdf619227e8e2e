// ATTRIB: the chain, the owner notifications' defaults, undoable hooking,
// backup, and the restore_def registry.
#include "kernel/attrib.h"

#include <cstring>

#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "kernel/lists.h"
#include "kernel/savestream.h"

namespace {
// Undoes a hook: the attribute leaves the owner's chain again.
struct hook_change : bulletin_change {
  explicit hook_change(ATTRIB* a) : a(a) {}
  void rollback() override {
    // A rolled-back backup may have put a copy in the attribute's place, so the recorded pointer
    // is resolved to the object now in use.
    ATTRIB* cur = bulletin_log::current(a);
    if (cur->owner()) cur->unhook();
  }
  ATTRIB* a;
};
// Undoes an unhook: the attribute goes back after its former predecessor.
struct unhook_change : bulletin_change {
  unhook_change(ATTRIB* a, ENTITY* owner, ATTRIB* prev) : a(a), owner(owner), prev(prev) {}
  void rollback() override {
    // The predecessor may have been replaced as well, so both pointers are resolved. A null prev
    // puts the attribute back at the head of the chain.
    entity_store::hook_after(bulletin_log::current(a), owner, prev ? bulletin_log::current(prev) : nullptr);
  }
  ATTRIB* a;
  ENTITY* owner;
  ATTRIB* prev;
};
// Keeps a lost attribute alive so that it can return. Its place in the chain is not restored here
// but by the unhook_change that lose() records just before this one.
struct lose_attrib_change : bulletin_change {
  explicit lose_attrib_change(ATTRIB* a) : a(a) {}
  void rollback() override {
    ATTRIB* cur = bulletin_log::current(a);
    entity_store::set_lost(cur, false);
    cur->enlist();
  }
  void release() override { destroy_entity(a); }
  ATTRIB* a;
};
}  // namespace

// Links a after prev, or at the head when prev is null. It neither unhooks a first nor records a
// change, so a must be in no chain, prev must be in owner's, and any undo is the caller's concern.
void entity_store::hook_after(ATTRIB* a, ENTITY* owner, ATTRIB* prev) {
  if (!owner) return;
  ATTRIB* next = prev ? prev->next_ : owner->attrib();
  a->owner_ = owner;
  a->prev_ = prev;
  a->next_ = next;
  if (prev)
    prev->next_ = a;
  else
    owner->set_attrib(a);
  if (next) next->prev_ = a;
}

// Walks to the end of the chain and appends there, so lookups meet older attributes first. A null
// owner leaves the attribute unhooked.
ATTRIB::ATTRIB(ENTITY* owner) {
  if (owner) {
    ATTRIB* last = owner->attrib();
    while (last && last->next_) last = last->next_;
    entity_store::hook_after(this, owner, last);
  }
  note_created(this);
}

ATTRIB::~ATTRIB() = default;

int ATTRIB::identity(int level) const {
  if (level > 1) return -1;
  return level == 0 || level == 1 ? ATTRIB_TYPE : ENTITY_TYPE;
}

void ATTRIB::split_owner(ENTITY*) {}
void ATTRIB::merge_owner(ENTITY*, bool) {}
void ATTRIB::trans_owner(const transf&) {}
void ATTRIB::copy_owner(ENTITY*) {}
void ATTRIB::roll_notify(int, ENTITY*) {}

// Null means the class cannot be copied: copy_data() then returns null and backup() records
// nothing.
ATTRIB* ATTRIB::make_copy() const { return nullptr; }

ATTRIB* ATTRIB::copy_data(ENTITY_LIST& list, bool dpcpy_skip, SCAN_TYPE reason) const {
  ATTRIB* copy = make_copy();
  if (copy) {
    copy->unhook();
    copy->copy_common(list, this, dpcpy_skip, reason);
  }
  return copy;
}

void ATTRIB::copy_common(ENTITY_LIST& list, const ATTRIB* from, bool, SCAN_TYPE) {
  // Holds the owner's index in the list in pointer form, -1 for none. fix_common() turns it into a
  // real pointer, which attach_restored_attrib() needs to hook the attribute.
  pending_owner_ = index_to_ptr(from->owner_ ? list.lookup(from->owner_) : -1);
}

void ATTRIB::save_common(ENTITY_LIST& list) const {
  write_id_level("attrib", 1);
  ENTITY::save_common(list);
  write_ptr(owner_, list);
}

void ATTRIB::restore_common() {
  ENTITY::restore_common();
  pending_owner_ = read_ptr();
}

void ATTRIB::fix_common(pointer_array& array, SCAN_TYPE reason) {
  ENTITY::fix_common(array, reason);
  pending_owner_ = array.fix(pending_owner_);
}

void ATTRIB::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, bool dpcpy_skip) const {
  ENTITY::copy_scan(list, reason, dpcpy_skip);
}

void ATTRIB::unhook() {
  if (!owner_) return;
  // Saved first, since the undo needs both and the links are cleared below.
  ENTITY* owner = owner_;
  ATTRIB* prev = prev_;
  if (prev_)
    prev_->next_ = next_;
  else
    owner_->set_attrib(next_);
  if (next_) next_->prev_ = prev_;
  owner_ = nullptr;
  next_ = prev_ = nullptr;
  if (bulletin_log::open()) bulletin_log::add(this, this, new unhook_change(this, owner, prev));
}

// For a hooked attribute this records the unhook and then the hook. They have to be undone newest
// first: the attribute must leave the new owner before it can return to its old place.
void ATTRIB::move(ENTITY* new_owner) {
  if (!new_owner || new_owner == owner_) return;
  unhook();
  new_owner->add_attrib(this);
  if (bulletin_log::open()) bulletin_log::add(this, this, new hook_change(this));
}

// With no open log the object is destroyed before this returns, so the caller must not touch it
// again; with one it lives until the change is released. A second call on a lost attribute does
// nothing.
void ATTRIB::lose() {
  if (is_lost()) return;
  unhook();
  entity_store::set_lost(this, true);
  delist();
  if (bulletin_log::open())
    bulletin_log::add(this, nullptr, new lose_attrib_change(this));
  else
    destroy_entity(this);
}

void attach_restored_attrib(ATTRIB* a) {
  ENTITY* owner = a->pending_owner_;
  a->pending_owner_ = nullptr;
  if (owner) owner->add_attrib(a);
}

// --- backup ------------------------------------------------------------------

namespace {
// Undoes changes to an attribute's data: its copy from before takes its
// place in the chain.
struct backup_change : bulletin_change {
  backup_change(ATTRIB* original, ATTRIB* copy) : original(original), copy(copy) {}
  void rollback() override {
    ATTRIB* cur = bulletin_log::current(original);
    ENTITY* owner = cur->owner();
    // Read before unhook(), which clears it.
    ATTRIB* prev = cur->previous();
    if (owner) cur->unhook();
    entity_store::hook_after(copy, owner, prev);
    copy->enlist();
    cur->roll_notify(2, copy);
    // From here current() leads from the old pointer to the copy, so changes recorded earlier are
    // undone on the copy.
    bulletin_log::forward(cur, copy);
    // The copy is live now, and release() must not destroy it.
    copy = nullptr;
    destroy_entity(cur);
  }
  void release() override {
    if (copy) destroy_entity(copy);
  }
  ATTRIB* original;
  ATTRIB* copy;
};
}  // namespace

void ATTRIB::backup() {
  if (!bulletin_log::open() || !bulletin_log::first_backup(this)) return;
  ATTRIB* copy = nullptr;
  {
    // Making and unhooking the copy are no changes to undo, so the log is suspended for this
    // block; the backup itself is added after it.
    bulletin_log::suspend quiet;
    copy = make_copy();
    if (!copy) return;
    copy->unhook();
    // The copy only keeps the old state: it is not a live attribute.
    copy->delist();
  }
  bulletin_log::add(copy, this, new backup_change(this, copy));
}

// --- finding attributes --------------------------------------------------------

static bool matches(const ATTRIB* a, int t2, int t3, int t4, int t5) {
  // Level 2 has to match, while a wanted type of -1 at levels 3 to 5 accepts anything. Lost
  // attributes are passed over.
  if (a->is_lost() || a->identity(2) != t2) return false;
  if (t3 != -1 && a->identity(3) != t3) return false;
  if (t4 != -1 && a->identity(4) != t4) return false;
  if (t5 != -1 && a->identity(5) != t5) return false;
  return true;
}

ATTRIB* find_attrib(const ENTITY* owner, int t2, int t3, int t4, int t5) {
  if (!owner) return nullptr;
  for (ATTRIB* a = owner->attrib(); a; a = a->next())
    if (matches(a, t2, t3, t4, t5)) return a;
  return nullptr;
}

ATTRIB* find_next_attrib(const ATTRIB* after, int t2, int t3, int t4, int t5) {
  if (!after) return nullptr;
  for (ATTRIB* a = after->next(); a; a = a->next())
    if (matches(a, t2, t3, t4, t5)) return a;
  return nullptr;
}

// --- restore_def registry ----------------------------------------------------

restore_def* ATTRIB_subclasses = nullptr;

namespace {
int g_next_type = FIRST_REGISTERED_TYPE;
}

int new_entity_type() { return g_next_type++; }

restore_def::restore_def(restore_def*& parent_list, const char* name, int* type_number, restore_fn restore,
                         restore_def*& own_list, int)
    : parent_(&parent_list), name_(name), restore_(restore), own_(&own_list), next_(nullptr) {
  if (type_number) *type_number = new_entity_type();
  // Appended, so lookups see registrations in order.
  restore_def** p = parent_;
  while (*p) p = &(*p)->next_;
  *p = this;
}

restore_def::~restore_def() {
  for (restore_def** p = parent_; *p; p = &(*p)->next_)
    if (*p == this) {
      *p = next_;
      // Stops here because *p is null when the last entry was removed, and the loop step would
      // read through it.
      break;
    }
}
