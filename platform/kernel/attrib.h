// ATTRIB: data hung on an entity, with the protocol by which the kernel tells
// an attribute what happens to its owner; the restore_def registry of
// attribute records.
#pragma once

#include "kernel/entity.h"
#include "kernel/geometry.h"

class ENTITY_LIST;

class ATTRIB : public ENTITY {
 public:
  // Hooks the attribute at the end of the owner's chain (none for null).
  explicit ATTRIB(ENTITY* owner = nullptr);

  int identity(int level = 0) const override;
  const char* type_name() const override { return "attrib"; }
  int level() const override { return ATTRIB_LEVEL; }
  ENTITY* owner() const override { return owner_; }
  ENTITY* entity() const { return owner_; }
  ATTRIB* next() const { return next_; }
  ATTRIB* previous() const { return prev_; }

  // Owner notifications, sent by the kernel's operations. By default an
  // attribute ignores them: it stays with the piece that keeps the owner
  // entity, is lost with an owner merged away, and is not copied.
  virtual void split_owner(ENTITY* new_piece);
  virtual void merge_owner(ENTITY* other, bool deleting_owner);
  virtual void trans_owner(const transf& t);
  virtual void copy_owner(ENTITY* copy_of_owner);
  // Roll-back notices: 1 the attribute was created and is being removed, 2 it
  // is being replaced by other (its backup), 3 it is being brought back.
  virtual void roll_notify(int kind, ENTITY* other);

  virtual bool duplicatable() const { return true; }
  virtual bool copyable() const { return true; }
  virtual bool moveable() const { return true; }

  // Copying: copy_data makes a new unowned instance (by default from
  // make_copy; null means the attribute is not copied) and copy_common
  // stores the base's pointers in index form, as positions in list; the
  // kernel then calls fix_pointers with the array of copies and hooks the
  // copy onto the owner's copy.
  virtual ATTRIB* make_copy() const;
  virtual ATTRIB* copy_data(ENTITY_LIST& list, bool dpcpy_skip = false, SCAN_TYPE reason = SCAN_COPY) const;
  void copy_common(ENTITY_LIST& list, const ATTRIB* from, bool dpcpy_skip = false, SCAN_TYPE reason = SCAN_COPY);

  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  void fix_common(pointer_array& array, SCAN_TYPE reason = SCAN_SAVE) override;
  void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, bool dpcpy_skip = false) const override;

  // Takes the attribute off its owner's chain; the owner is forgotten.
  void unhook();
  // Moves the attribute to the end of another entity's chain.
  void move(ENTITY* new_owner);
  // Unhooks and ends the attribute (see ENTITY::lose).
  void lose() override;
  // Records the attribute's state so that a roll-back can bring it back.
  void backup() override;

 protected:
  ~ATTRIB() override;

 private:
  friend class entity_store;
  friend void attach_restored_attrib(ATTRIB* a);
  ENTITY* owner_ = nullptr;
  ATTRIB* next_ = nullptr;
  ATTRIB* prev_ = nullptr;
  // The owner read from a stream or copied, until the kernel hooks the
  // attribute onto it (index-encoded before fix_common).
  ENTITY* pending_owner_ = nullptr;
};

// The first attribute of owner whose identity at level 2 is t2 and, for each
// of t3, t4, t5 that is not -1, whose identity at the next level matches.
ATTRIB* find_attrib(const ENTITY* owner, int t2, int t3 = -1, int t4 = -1, int t5 = -1);
ATTRIB* find_next_attrib(const ATTRIB* after, int t2, int t3 = -1, int t4 = -1, int t5 = -1);

// Writes the record name of a class at its derivation level; the kernel
// composes the record's type from the names, most derived first
// ("color-vemto-attrib").
void write_id_level(const char* name, int level);

class restore_def;
using restore_fn = ENTITY* (*)();

// One record kind known to restore: name, type-number variable (given its
// number here), the function that makes an empty instance and reads its
// fields, and the list its own subclasses register in.
class restore_def {
 public:
  restore_def(restore_def*& parent_list, const char* name, int* type_number, restore_fn restore, restore_def*& own_list,
              int flag = 0);
  ~restore_def();
  restore_def(const restore_def&) = delete;
  restore_def& operator=(const restore_def&) = delete;

  const char* name() const { return name_; }
  restore_fn restore() const { return restore_; }
  restore_def* subclasses() const { return *own_; }
  restore_def* next() const { return next_; }

 private:
  restore_def** parent_;
  const char* name_;
  restore_fn restore_;
  restore_def** own_;
  restore_def* next_;
};

// The list attribute classes directly below ATTRIB register in.
extern restore_def* ATTRIB_subclasses;

// A fresh type number for a class that is not restored from streams.
int new_entity_type();
