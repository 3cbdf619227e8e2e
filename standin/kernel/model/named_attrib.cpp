// Generic named attributes, integer values and the no-merge mark.
#include "kernel/named_attrib.h"

#include <cstring>

#include "standin/kernel/model/api_call.h"
#include "kernel/lists.h"
#include "kernel/savestream.h"
#include "standin/kernel/model/sys_attrib.h"

// Stores named attributes, some with an integer value, and a mark against merging on kernel
// entities. The restore_def objects tie each type variable and restore function to a save-file
// name and form two branches under ATTRIB: gen, name_attrib, integer_attrib, and sys,
// no_merge_attrib. A named attribute carries four actions that decide what happens to it when its
// owner is split, merged, transformed or copied. Saving writes the level names from the most
// derived down and then the fields from the base up, and restoring reads the fields in that same
// order. The calls at the end work inside api_call and find attributes by type, then by name.
int ATTRIB_GEN_TYPE = 0;
int ATTRIB_GEN_NAME_TYPE = 0;
int ATTRIB_GEN_INTEGER_TYPE = 0;
int NO_MERGE_ATTRIB_TYPE = 0;
restore_def* ATTRIB_GEN_subclasses = nullptr;
restore_def* ATTRIB_GEN_NAME_subclasses = nullptr;
int ATTRIB_SYS_TYPE = 0;
restore_def* ATTRIB_SYS_subclasses = nullptr;
namespace {
restore_def* ATTRIB_GEN_INTEGER_subclasses = nullptr;
restore_def* NO_MERGE_ATTRIB_subclasses = nullptr;

// Returns a copy from the kernel heap that the attribute owns and frees with acis_discard. The
// size includes the terminator, so "abc" takes 4 bytes; null stays null.
char* copy_name(const char* name) {
  if (!name) return nullptr;
  size_t n = std::strlen(name) + 1;
  char* t = static_cast<char*>(acis_allocate(n));
  std::memcpy(t, name, n);
  return t;
}

ENTITY* restore_gen_name();
ENTITY* restore_gen_integer();
ENTITY* restore_no_merge();
// The generic level has no instances of its own.
ENTITY* restore_nothing() { return nullptr; }

// Each definition hangs under its parent's subclass list. Objects in one file are constructed from
// top to bottom, so parents come before their children.
restore_def gen_def(ATTRIB_subclasses, "gen", &ATTRIB_GEN_TYPE, restore_nothing, ATTRIB_GEN_subclasses);
restore_def name_def(ATTRIB_GEN_subclasses, "name_attrib", &ATTRIB_GEN_NAME_TYPE, restore_gen_name,
                     ATTRIB_GEN_NAME_subclasses);
restore_def integer_def(ATTRIB_GEN_NAME_subclasses, "integer_attrib", &ATTRIB_GEN_INTEGER_TYPE, restore_gen_integer,
                        ATTRIB_GEN_INTEGER_subclasses);
restore_def sys_def(ATTRIB_subclasses, "sys", &ATTRIB_SYS_TYPE, restore_nothing, ATTRIB_SYS_subclasses);
}  // namespace

// --- ATTRIB_GEN_NAME ------------------------------------------------------------

ATTRIB_GEN_NAME::ATTRIB_GEN_NAME(ENTITY* owner, const char* name, Yvk::ga_split_action split,
                                 Yvk::ga_merge_action merge, Yvk::ga_trans_action trans, Yvk::ga_copy_action copy)
    : ATTRIB(owner), name_(copy_name(name)), split_(split), merge_(merge), trans_(trans), copy_(copy) {}

ATTRIB_GEN_NAME::~ATTRIB_GEN_NAME() { acis_discard(name_); }

// Level 0 means the object's own type, positive levels count down from the root and negative ones
// count up from here. Name is level 3 and gen level 2, so -1 gives gen, and -2 becomes
// ATTRIB::identity(0), the type of ATTRIB itself. Levels above 3 give -1.
int ATTRIB_GEN_NAME::identity(int level) const {
  if (level == 0 || level == 3) return ATTRIB_GEN_NAME_TYPE;
  if (level == 2 || level == -1) return ATTRIB_GEN_TYPE;
  if (level > 3) return -1;
  return ATTRIB::identity(level < 0 ? level + 2 : level);
}

// Replaces the name and all four actions. An integer value is not covered, so
// ATTRIB_GEN_INTEGER::duplicate passes it on separately.
void ATTRIB_GEN_NAME::copy_name_from(const ATTRIB_GEN_NAME& o) {
  acis_discard(name_);
  name_ = copy_name(o.name_);
  split_ = o.split_;
  merge_ = o.merge_;
  trans_ = o.trans_;
  copy_ = o.copy_;
}

ATTRIB_GEN_NAME* ATTRIB_GEN_NAME::duplicate(ENTITY* owner) const {
  auto* a = new ATTRIB_GEN_NAME(owner);
  a->copy_name_from(*this);
  return a;
}

void ATTRIB_GEN_NAME::split_owner(ENTITY* new_piece) {
  // The original stays on the old piece while the new one gets its own copy. With neither copy nor
  // lose, the attribute simply remains where it is.
  if (split_ == Yvk::SplitCopy) duplicate(new_piece);
  if (split_ == Yvk::SplitLose) lose();
}

// Decides the fate of this attribute when its owner and another entity become one. deleting_owner
// says that the owner is the one going away, so keeping the attribute then means moving it to the
// other entity.
void ATTRIB_GEN_NAME::merge_owner(ENTITY* other, bool deleting_owner) {
  // Worked out before the switch, as a lose or move changes what is attached. A null name counts
  // as not present.
  bool other_has = [&] {
    for (ATTRIB_GEN_NAME* a = find_named_attrib(other, name_); a; a = find_next_named_attrib(a)) return true;
    return false;
  }();
  switch (merge_) {
    case Yvk::MergeLose:
      lose();
      break;
    // The survivor's attribute wins: one on the deleted owner goes, one on the kept owner is left
    // alone.
    case Yvk::MergeKeepKept:
      if (deleting_owner) lose();
      break;
    // The reverse case: the attribute of the deleted owner moves over, and one on the surviving
    // owner is dropped.
    case Yvk::MergeKeepLost:
      if (deleting_owner)
        move(other);
      else
        lose();
      break;
    // Moves only if the survivor has no attribute of this name, so the merge adds no second one.
    case Yvk::MergeKeepOne:
      if (deleting_owner && !other_has) move(other);
      break;
    // Moves regardless, so the survivor can end up with several attributes of the same name.
    case Yvk::MergeKeepAll:
      if (deleting_owner) move(other);
      break;
  }
}

void ATTRIB_GEN_NAME::trans_owner(const transf&) {
  if (trans_ == Yvk::TransLose) lose();
}

// Null means that the copied entity gets no such attribute; otherwise the duplicate starts without
// an owner.
ATTRIB* ATTRIB_GEN_NAME::make_copy() const { return copy_ == Yvk::CopyLose ? nullptr : duplicate(nullptr); }

void ATTRIB_GEN_NAME::save_common(ENTITY_LIST& list) const {
  // Level names go from derived to base, so an integer attribute has already written its level 4
  // by now.
  write_id_level("name_attrib", 3);
  write_id_level("gen", 2);
  ATTRIB::save_common(list);
  // A null name is written as an empty string, so the field is present in either case.
  write_string(name_ ? name_ : "");
  write_int(split_);
  write_int(merge_);
  write_int(trans_);
  write_int(copy_);
}

void ATTRIB_GEN_NAME::restore_common() {
  ATTRIB::restore_common();
  acis_discard(name_);
  name_ = copy_name(read_string());
  // The declarators are evaluated from left to right, which matches the order in which save_common
  // wrote them.
  int s = read_int(), m = read_int(), t = read_int(), c = read_int();
  // Checked before the casts, so that no number outside the enums is stored: merge has five
  // values, 0 to 4, the others three. A merge of 5 is an error.
  if (s < 0 || s > 2 || m < 0 || m > 4 || t < 0 || t > 2 || c < 0 || c > 2)
    sys_error(get_kernel_savres_errmod().message_code(2));
  split_ = static_cast<Yvk::ga_split_action>(s);
  merge_ = static_cast<Yvk::ga_merge_action>(m);
  trans_ = static_cast<Yvk::ga_trans_action>(t);
  copy_ = static_cast<Yvk::ga_copy_action>(c);
}

// --- ATTRIB_GEN_INTEGER ------------------------------------------------------------

ATTRIB_GEN_INTEGER::ATTRIB_GEN_INTEGER(ENTITY* owner, const char* name, int value, Yvk::ga_split_action split,
                                       Yvk::ga_merge_action merge, Yvk::ga_trans_action trans, Yvk::ga_copy_action copy)
    : ATTRIB_GEN_NAME(owner, name, split, merge, trans, copy), value_(value) {}

// One level deeper than the name attribute: -1 gives the name type, and -2 is passed on as -1,
// which gives gen.
int ATTRIB_GEN_INTEGER::identity(int level) const {
  if (level == 0 || level == 4) return ATTRIB_GEN_INTEGER_TYPE;
  if (level == -1) return ATTRIB_GEN_NAME_TYPE;
  if (level > 4) return -1;
  return ATTRIB_GEN_NAME::identity(level < 0 ? level + 1 : level);
}

void ATTRIB_GEN_INTEGER::set_value(int v) {
  // Has to come before the write, so that a roll back finds the old value.
  backup();
  value_ = v;
}

ATTRIB_GEN_NAME* ATTRIB_GEN_INTEGER::duplicate(ENTITY* owner) const {
  // The name and the actions are left at their defaults here because copy_name_from fills them in
  // next.
  auto* a = new ATTRIB_GEN_INTEGER(owner, nullptr, value_);
  a->copy_name_from(*this);
  return a;
}

void ATTRIB_GEN_INTEGER::save_common(ENTITY_LIST& list) const {
  write_id_level("integer_attrib", 4);
  ATTRIB_GEN_NAME::save_common(list);
  // The value follows all base fields, and restore_common reads it at the same place.
  write_int(value_);
}

void ATTRIB_GEN_INTEGER::restore_common() {
  ATTRIB_GEN_NAME::restore_common();
  value_ = read_int();
}

namespace {
ENTITY* restore_gen_name() {
  auto* a = new ATTRIB_GEN_NAME;
  a->restore_common();
  return a;
}
ENTITY* restore_gen_integer() {
  auto* a = new ATTRIB_GEN_INTEGER;
  a->restore_common();
  return a;
}
}  // namespace

// Asks for level 3 rather than the object's own type, so integer attributes pass as well.
bool is_ATTRIB_GEN_NAME(const ENTITY* e) { return e && e->identity(3) == ATTRIB_GEN_NAME_TYPE; }
bool is_ATTRIB_GEN_INTEGER(const ENTITY* e) { return e && e->identity(4) == ATTRIB_GEN_INTEGER_TYPE; }

// Compares names exactly, including case, and passes over attributes without a name. A null owner
// or name finds nothing.
ATTRIB_GEN_NAME* find_named_attrib(const ENTITY* owner, const char* name) {
  if (!owner || !name) return nullptr;
  for (ATTRIB* a = find_attrib(owner, ATTRIB_GEN_TYPE, ATTRIB_GEN_NAME_TYPE); a;
       a = find_next_attrib(a, ATTRIB_GEN_TYPE, ATTRIB_GEN_NAME_TYPE)) {
    auto* n = static_cast<ATTRIB_GEN_NAME*>(a);
    if (n->name() && std::strcmp(n->name(), name) == 0) return n;
  }
  return nullptr;
}

// Continues behind the given attribute with that attribute's own name, so a loop over both
// functions visits all of one name.
ATTRIB_GEN_NAME* find_next_named_attrib(const ATTRIB_GEN_NAME* after) {
  if (!after || !after->name()) return nullptr;
  for (ATTRIB* a = find_next_attrib(after, ATTRIB_GEN_TYPE, ATTRIB_GEN_NAME_TYPE); a;
       a = find_next_attrib(a, ATTRIB_GEN_TYPE, ATTRIB_GEN_NAME_TYPE)) {
    auto* n = static_cast<ATTRIB_GEN_NAME*>(a);
    if (n->name() && std::strcmp(n->name(), after->name()) == 0) return n;
  }
  return nullptr;
}

outcome QVR_GENERIC_NAMED_ATTRIB::add(ENTITY* owner, const char* name, int value, Yvk::ga_split_action split,
                                      Yvk::ga_merge_action merge, Yvk::ga_trans_action trans,
                                      Yvk::ga_copy_action copy) {
  return api_call("api_add_generic_named_attribute", bb_normal, [&] {
    if (!owner) raise_api_error(1);
    if (!name || !*name) raise_api_error(2);
    // The constructor attaches the attribute to the owner, so the pointer is not kept. Existing
    // ones are not looked up: adding "a" twice gives two attributes.
    new ATTRIB_GEN_INTEGER(owner, name, value, split, merge, trans, copy);
  });
}

outcome QVR_GENERIC_NAMED_ATTRIB::find(const ENTITY* owner, const char* name, ATTRIB_GEN_NAME*& first) {
  // Cleared outside api_call, so a failed call also leaves null. Finding no attribute is a success
  // with null.
  first = nullptr;
  return api_call("api_find_named_attribute", bb_none, [&] {
    if (!owner) raise_api_error(1);
    first = find_named_attrib(owner, name);
  });
}

outcome QVR_GENERIC_NAMED_ATTRIB::remove(ENTITY* owner, const char* name) {
  return api_call("api_remove_generic_named_attribute", bb_normal, [&] {
    if (!owner) raise_api_error(1);
    // Removes only the first of that name; having none is not an error.
    if (ATTRIB_GEN_NAME* a = find_named_attrib(owner, name)) a->lose();
  });
}

// --- no-merge mark -------------------------------------------------------------------

namespace {
// "no_merge_attrib-sys-attrib": stays on a split piece and a copy.
class NO_MERGE_ATTRIB : public ATTRIB_SYS {
 public:
  explicit NO_MERGE_ATTRIB(ENTITY* owner = nullptr) : ATTRIB_SYS(owner) {}
  const char* type_name() const override { return "no_merge_attrib"; }
  void split_owner(ENTITY* piece) override {
    // The check keeps a piece that already has the mark from getting a second one.
    if (!find_NO_MERGE_ATTRIB(piece)) new NO_MERGE_ATTRIB(piece);
  }
  ATTRIB* make_copy() const override { return new NO_MERGE_ATTRIB; }
  void save_common(ENTITY_LIST& list) const override { save_sys_common(list); }

 protected:
  int own_type() const override { return NO_MERGE_ATTRIB_TYPE; }
};

ENTITY* restore_no_merge() {
  auto* a = new NO_MERGE_ATTRIB;
  a->restore_common();
  return a;
}
restore_def no_merge_def(ATTRIB_SYS_subclasses, "no_merge_attrib", &NO_MERGE_ATTRIB_TYPE, restore_no_merge,
                         NO_MERGE_ATTRIB_subclasses);
}  // namespace

ATTRIB* find_NO_MERGE_ATTRIB(const ENTITY* e) { return find_attrib(e, ATTRIB_SYS_TYPE, NO_MERGE_ATTRIB_TYPE); }

outcome api_set_no_merge_attrib(const ENTITY_LIST& entities) {
  return api_call("api_set_no_merge_attrib", bb_normal, [&] {
    // Null entries and entities already marked are skipped, so repeating the call changes nothing.
    for (int i = 0; i < entities.count(); ++i)
      if (ENTITY* e = entities[i]; e && !find_NO_MERGE_ATTRIB(e)) new NO_MERGE_ATTRIB(e);
  });
}

outcome api_remove_no_merge_attrib(const ENTITY_LIST& entities) {
  return api_call("api_remove_no_merge_attrib", bb_normal, [&] {
    for (int i = 0; i < entities.count(); ++i)
      if (ATTRIB* a = find_NO_MERGE_ATTRIB(entities[i])) a->lose();
  });
}
