// The adapter's attribute classes "vorn" and "hma", their registration, and
// the save and restore of body history records.
#include "kernelshim/attvorn.h"

#include <algorithm>
#include <cstdint>

#include "host/historymgr.h"
#include "kernel/lists.h"
#include "kernel/outcome.h"
#include "kernel/savestream.h"

// Carries a body's modeling history through kernel save streams by means of an attribute on the
// body. On save, the history objects reachable from the owner's record are listed and their links
// written as positions in that list. Restoring goes in two steps: restore_common rebuilds the
// objects with positions still standing in for pointers, then fix_common resolves them and hands
// the objects to history_manager. Two flags steer this: no_history_ leaves the history out of the
// stream, and fix_pending_ marks objects that still await fixing.
VORN_HISTORY_MANAGER* history_manager = nullptr;

int OvMasterAcisAttrib_TYPE = 0;
int ATTRIB_HMA_TYPE = 0;
restore_def* OvMasterAcisAttrib_subclasses = nullptr;
restore_def* ATTRIB_HMA_subclasses = nullptr;

namespace {

ENTITY* restore_vorn() {
  auto* a = new OvMasterAcisAttrib;
  a->restore_common();
  return a;
}

ENTITY* restore_hma() {
  auto* a = new ATTRIB_HMA;
  a->restore_common();
  return a;
}

// Objects in one source file are initialized in order of definition, so vorn_def is built before
// hma_def, which names vorn's subclass list as its parent. Keep this order.
restore_def vorn_def(ATTRIB_subclasses, "vorn", &OvMasterAcisAttrib_TYPE, restore_vorn, OvMasterAcisAttrib_subclasses,
                     0);
restore_def hma_def(OvMasterAcisAttrib_subclasses, "hma", &ATTRIB_HMA_TYPE, restore_hma, ATTRIB_HMA_subclasses, 0);

// A process-wide list of live instances, kept while tracking is on.
struct instance_list {
  // Instances created while this is false are not listed, and switching it on later does not add
  // them; switching it off empties the list.
  bool on = false;
  std::vector<ATTRIB*> live;
  void enlist(ATTRIB* a) {
    if (on) live.push_back(a);
  }
  void delist(ATTRIB* a) { live.erase(std::remove(live.begin(), live.end(), a), live.end()); }
  void track(bool track_on) {
    on = track_on;
    if (!on) live.clear();
  }
  int scan(attrib_scan_fn fn, void* data) const {
    if (!on || !fn) return 1;
    // The scan walks a copy, so instances enlisted by fn during the scan do not disturb the loop
    // and are not visited.
    const std::vector<ATTRIB*> now = live;
    for (ATTRIB* a : now)
      if (fn(a, data) == 0) return 0;
    return 1;
  }
  void lose_owned_by(const ENTITY* owner, bool any_owner) {
    // Losing one attribute may destroy others, and their destructors delist them. Each pointer
    // from the copy is therefore looked up in live before it is dereferenced for its owner.
    const std::vector<ATTRIB*> now = live;
    for (ATTRIB* a : now)
      if (std::find(live.begin(), live.end(), a) != live.end() && (any_owner || a->owner() == owner)) {
        delist(a);
        a->lose();
      }
  }
};

// A function-local static is built on first use, so the list exists even for an attribute created
// during static initialization. An ATTRIB_HMA is enlisted both here and in hma_instances, since
// the base constructor runs as well.
instance_list& vorn_instances() {
  static instance_list list;
  return list;
}
instance_list& hma_instances() {
  static instance_list list;
  return list;
}

[[noreturn]] void malformed_history() { sys_error(get_kernel_savres_errmod().message_code(2)); }

// Counts from the stream become loop bounds, so a negative one is refused as malformed rather than
// taken as zero.
int read_count() {
  int n = read_int();
  if (n < 0) malformed_history();
  return n;
}

// The history objects saved for an owner: the objects of the stream entries
// with a positive count of the owner's record and of the records joined to
// it, then the objects these link to, transitively.
std::vector<const VORN_HISTORY_OBJECT*> history_list(const ENTITY* owner) {
  std::vector<const VORN_HISTORY_OBJECT*> out;
  if (!history_manager) return out;
  auto add = [&out](const VORN_HISTORY_OBJECT* o) {
    if (o && std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
  };
  std::vector<const body_history_record*> records;
  if (const body_history_record* r = history_manager->record_of(owner)) records.push_back(r);
  // records grows inside the loop, so records joined to joined ones are found too; the duplicate
  // check ends the walk when records join each other in a ring.
  for (size_t i = 0; i < records.size(); ++i)
    for (const body_history_record* j : records[i]->joined)
      if (std::find(records.begin(), records.end(), j) == records.end()) records.push_back(j);
  for (const body_history_record* r : records)
    for (const auto& entry : r->entries)
      if (entry.count > 0)
        for (const VORN_HISTORY_OBJECT* o : entry.objects) add(o);
  // The same growing walk over objects: with A linking to B and B back to A, out becomes A, B and
  // stops, since add refuses duplicates. An object's place in out is the index written to the
  // stream.
  for (size_t i = 0; i < out.size(); ++i) {
    add(out[i]->links[0]);
    add(out[i]->links[1]);
    if (out[i]->kind() == BODY_STATE::KIND) add(static_cast<const BODY_STATE*>(out[i])->stream);
  }
  return out;
}

// Indexes of history objects in a saved list travel as pointers until fixed.
VORN_HISTORY_OBJECT* index_as_object(int index) {
  // One is added so that index -1, meaning no object, becomes the null pointer and index 0 becomes
  // a nonzero value. Such a pointer must not be dereferenced before fix_object has replaced it.
  return reinterpret_cast<VORN_HISTORY_OBJECT*>(static_cast<intptr_t>(index) + 1);
}
int object_as_index(const VORN_HISTORY_OBJECT* o) { return static_cast<int>(reinterpret_cast<intptr_t>(o) - 1); }

VORN_HISTORY_OBJECT* fix_object(const VORN_HISTORY_OBJECT* encoded,
                                const std::vector<std::unique_ptr<VORN_HISTORY_OBJECT>>& objects) {
  // With three objects, encoded indexes 0 to 2 give an object, -1 gives null, and 3 or -2 raises
  // an error.
  int i = object_as_index(encoded);
  if (i == -1) return nullptr;
  if (i < -1 || i >= static_cast<int>(objects.size())) sys_error(get_kernel_savres_errmod().message_code(4));
  return objects[static_cast<size_t>(i)].get();
}

}  // namespace

// --- OvMasterAcisAttrib ---------------------------------------------------------------

OvMasterAcisAttrib::OvMasterAcisAttrib(ENTITY* owner) : ATTRIB(owner) { vorn_instances().enlist(this); }

OvMasterAcisAttrib::~OvMasterAcisAttrib() { vorn_instances().delist(this); }

// Positive levels count down from the kernel's root class, negative ones count up from this class.
// identity(-1) asks ATTRIB for its level 0, that is, its own type. Levels deeper than this class
// give -1.
int OvMasterAcisAttrib::identity(int level) const {
  if (level == 0 || level == 2) return OvMasterAcisAttrib_TYPE;
  if (level > 2) return -1;
  return ATTRIB::identity(level < 0 ? level + 1 : level);
}

ATTRIB* OvMasterAcisAttrib::make_copy() const { return new OvMasterAcisAttrib; }

void OvMasterAcisAttrib::save_common(ENTITY_LIST& list) const {
  write_id_level("vorn", 2);
  ATTRIB::save_common(list);
}

void OvMasterAcisAttrib::restore_common() { ATTRIB::restore_common(); }

void OvMasterAcisAttrib::track_instances(bool on) { vorn_instances().track(on); }
int OvMasterAcisAttrib::scan_instances(attrib_scan_fn fn, void* data) { return vorn_instances().scan(fn, data); }
void OvMasterAcisAttrib::lose_all_instances() { vorn_instances().lose_owned_by(nullptr, true); }
void OvMasterAcisAttrib::lose_all_instances_owned_by(const ENTITY* owner) {
  vorn_instances().lose_owned_by(owner, false);
}

void* OvMasterAcisAttrib::operator new(size_t size) { return acis_allocate(size, eDefault, eNew, "attvorn", __LINE__); }
void OvMasterAcisAttrib::operator delete(void* p) noexcept { acis_discard(p, eDelete); }

// True for an ATTRIB_HMA as well, because its identity(2) is passed on to the vorn class.
bool is_OvMasterAcisAttrib(const ENTITY* e) { return e && e->identity(2) == OvMasterAcisAttrib_TYPE; }

// --- ATTRIB_HMA ----------------------------------------------------------------------

ATTRIB_HMA::ATTRIB_HMA(ENTITY* owner) : OvMasterAcisAttrib(owner) { hma_instances().enlist(this); }

// The copy starts without an owner and without restored objects: restored_ holds unique pointers
// and stays with the source. Only the flags carry over.
ATTRIB_HMA::ATTRIB_HMA(const ATTRIB_HMA& other)
    : OvMasterAcisAttrib(nullptr), no_history_(other.no_history_), fix_pending_(other.fix_pending_) {
  hma_instances().enlist(this);
}

ATTRIB_HMA& ATTRIB_HMA::operator=(const ATTRIB_HMA& other) {
  no_history_ = other.no_history_;
  fix_pending_ = other.fix_pending_;
  return *this;
}

ATTRIB_HMA::~ATTRIB_HMA() { hma_instances().delist(this); }

// Each negative step passes one class up: identity(-1) becomes identity(0) of the vorn class and
// gives its type, while identity(-2) becomes its identity(-1) and reaches ATTRIB.
int ATTRIB_HMA::identity(int level) const {
  if (level == 0 || level == 3) return ATTRIB_HMA_TYPE;
  if (level > 3) return -1;
  return OvMasterAcisAttrib::identity(level < 0 ? level + 1 : level);
}

// Kind 3 marks the owner's record modified and turns history saving on; kind 1 turns it off; kind
// 2 moves it from this attribute to the other one, if that is an ATTRIB_HMA. Other kinds change
// nothing.
void ATTRIB_HMA::roll_notify(int kind, ENTITY* other) {
  if (kind == 3) {
    if (history_manager)
      if (body_history_record* r = history_manager->record_of(owner())) r->modified = true;
    no_history_ = 0;
  } else if (kind == 1) {
    no_history_ = 1;
  } else if (kind == 2) {
    no_history_ = 1;
    if (is_ATTRIB_HMA(other)) static_cast<ATTRIB_HMA*>(other)->no_history_ = 0;
  }
}

void ATTRIB_HMA::merge_owner(ENTITY* other, bool deleting_owner) {
  if (!history_manager || !other) return;
  // The record of the body that goes is joined to the survivor's.
  if (deleting_owner)
    history_manager->join(other, owner());
  else
    history_manager->join(owner(), other);
}

ATTRIB* ATTRIB_HMA::make_copy() const {
  auto* a = new ATTRIB_HMA;
  // With this flag set, save_common stops after writing it, so the copy saves no history unless
  // roll_notify clears the flag.
  a->no_history_ = 1;
  return a;
}

ATTRIB* ATTRIB_HMA::copy_data(ENTITY_LIST& list, bool dpcpy_skip, SCAN_TYPE reason) const {
  auto* a = new ATTRIB_HMA(*this);
  a->copy_common(list, this, dpcpy_skip, reason);
  return a;
}

void ATTRIB_HMA::save_common(ENTITY_LIST& list) const {
  write_id_level("hma", 3);
  OvMasterAcisAttrib::save_common(list);
  write_int(no_history_);
  // A nonzero flag is the last value of the record; restore_common stops at the same point.
  if (no_history_) return;
  // Without a history manager the list is empty, and a count of 0 is written.
  const std::vector<const VORN_HISTORY_OBJECT*> objects = history_list(owner());
  // Gives -1 for null. Linked objects and streams are found, because history_list has followed the
  // same links.
  auto index = [&objects](const VORN_HISTORY_OBJECT* o) {
    auto it = std::find(objects.begin(), objects.end(), o);
    return o && it != objects.end() ? static_cast<int>(it - objects.begin()) : -1;
  };
  write_int(static_cast<int>(objects.size()));
  for (const VORN_HISTORY_OBJECT* o : objects) {
    write_int(o->kind());
    if (o->kind() == VORN_HISTORY_STREAM::KIND) {
      auto* s = static_cast<const VORN_HISTORY_STREAM*>(o);
      // The order of the fields from here on is the stream format. restore_common reads them in
      // the same order, so a change here needs the same change there.
      write_ptr(s->owner, list);
      for (int v : s->values) write_int(v);
      write_int(index(s->links[0]));
      write_int(index(s->links[1]));
    } else {
      auto* b = static_cast<const BODY_STATE*>(o);
      write_int(index(b->stream));
      write_int(index(b->links[0]));
      write_int(index(b->links[1]));
      for (int v : b->values) write_int(v);
      write_int(static_cast<int>(b->entities.size()));
      // A null entity is written as -1; the reading side passes the number to index_to_ptr.
      for (const ENTITY* e : b->entities) write_int(e ? list.lookup(e) : -1);
      write_int(static_cast<int>(b->bulletins.size()));
      for (const auto& [old_entity, new_entity] : b->bulletins) {
        write_ptr(old_entity, list);
        write_ptr(new_entity, list);
      }
    }
  }
}

void ATTRIB_HMA::restore_common() {
  OvMasterAcisAttrib::restore_common();
  no_history_ = read_int();
  if (no_history_ != 0) return;
  restored_.clear();
  const int n = read_count();
  for (int i = 0; i < n; ++i) {
    const int kind = read_int();
    if (kind == VORN_HISTORY_STREAM::KIND) {
      auto s = std::make_unique<VORN_HISTORY_STREAM>();
      s->owner = read_ptr();
      for (int& v : s->values) v = read_int();
      // The linked object may come later in the stream and not exist yet, so its index is kept in
      // the pointer until fix_common.
      s->links[0] = index_as_object(read_int());
      s->links[1] = index_as_object(read_int());
      restored_.push_back(std::move(s));
    } else if (kind == BODY_STATE::KIND) {
      auto b = std::make_unique<BODY_STATE>();
      b->stream = reinterpret_cast<VORN_HISTORY_STREAM*>(index_as_object(read_int()));
      b->links[0] = index_as_object(read_int());
      b->links[1] = index_as_object(read_int());
      for (int& v : b->values) v = read_int();
      const int m = read_count();
      for (int j = 0; j < m; ++j) b->entities.push_back(index_to_ptr(read_int()));
      const int k = read_count();
      for (int j = 0; j < k; ++j) {
        // Read in its own statement because the evaluation order of function arguments is not
        // fixed; two read_ptr calls in one call could swap old and new.
        ENTITY* old_entity = read_ptr();
        b->bulletins.emplace_back(old_entity, read_ptr());
      }
      restored_.push_back(std::move(b));
    } else {
      malformed_history();
    }
  }
  fix_pending_ = 1;
}

void ATTRIB_HMA::fix_common(pointer_array& array, SCAN_TYPE reason) {
  OvMasterAcisAttrib::fix_common(array, reason);
  // A second call must not get past this point: once fixed, the links are real addresses and can
  // no longer be read as indexes.
  if (no_history_ != 0 || !fix_pending_) return;
  // All links are resolved before any object is handed over. adopt takes objects out of restored_,
  // and fix_object would then find null in their places.
  for (auto& o : restored_) {
    o->links[0] = fix_object(o->links[0], restored_);
    o->links[1] = fix_object(o->links[1], restored_);
    if (o->kind() == VORN_HISTORY_STREAM::KIND) {
      auto* s = static_cast<VORN_HISTORY_STREAM*>(o.get());
      s->owner = array.fix(s->owner);
    } else {
      auto* b = static_cast<BODY_STATE*>(o.get());
      VORN_HISTORY_OBJECT* stream = fix_object(b->stream, restored_);
      // An index says nothing of the object's kind, so one that leads to a body state is refused
      // before the cast to a stream.
      if (stream && stream->kind() != VORN_HISTORY_STREAM::KIND) malformed_history();
      b->stream = static_cast<VORN_HISTORY_STREAM*>(stream);
      for (ENTITY*& e : b->entities) e = array.fix(e);
      for (auto& [old_entity, new_entity] : b->bulletins) {
        old_entity = array.fix(old_entity);
        new_entity = array.fix(new_entity);
      }
    }
  }
  if (history_manager) {
    for (auto& o : restored_) {
      VORN_HISTORY_OBJECT* kept = history_manager->adopt(std::move(o));
      if (kept->kind() == VORN_HISTORY_STREAM::KIND) {
        history_manager->add_stream(static_cast<VORN_HISTORY_STREAM*>(kept));
      } else if (auto* b = static_cast<BODY_STATE*>(kept); b->stream) {
        b->stream->add_state(b);
      }
    }
  }
  // Without a history manager the objects are still owned here, and this destroys them.
  restored_.clear();
  fix_pending_ = 0;
}

void ATTRIB_HMA::track_instances(bool on) { hma_instances().track(on); }
int ATTRIB_HMA::scan_instances(attrib_scan_fn fn, void* data) { return hma_instances().scan(fn, data); }
void ATTRIB_HMA::lose_all_instances() { hma_instances().lose_owned_by(nullptr, true); }
void ATTRIB_HMA::lose_all_instances_owned_by(const ENTITY* owner) { hma_instances().lose_owned_by(owner, false); }

void* ATTRIB_HMA::operator new(size_t size) { return acis_allocate(size, eDefault, eNew, "hma", __LINE__); }
void ATTRIB_HMA::operator delete(void* p) noexcept { acis_discard(p, eDelete); }

bool is_ATTRIB_HMA(const ENTITY* e) { return e && e->identity(3) == ATTRIB_HMA_TYPE; }
