// Generic named attributes: a name and what to do with the attribute when
// its owner is split, merged, transformed or copied; integer values; the
// no-merge mark.
#pragma once

#include "kernel/attrib.h"
#include "kernel/outcome.h"

namespace Yvk {
enum ga_split_action { SplitLose = 0, SplitKeep = 1, SplitCopy = 2 };
enum ga_merge_action { MergeLose = 0, MergeKeepKept = 1, MergeKeepLost = 2, MergeKeepOne = 3, MergeKeepAll = 4 };
enum ga_trans_action { TransLose = 0, TransIgnore = 1, TransApply = 2 };
enum ga_copy_action { CopyLose = 0, CopyKeep = 1, CopyCopy = 2 };
}  // namespace Yvk

extern int ATTRIB_GEN_TYPE;
extern int ATTRIB_GEN_NAME_TYPE;
extern int ATTRIB_GEN_INTEGER_TYPE;
extern restore_def* ATTRIB_GEN_subclasses;
extern restore_def* ATTRIB_GEN_NAME_subclasses;

// "name_attrib-gen-attrib": the name and the four actions.
class ATTRIB_GEN_NAME : public ATTRIB {
 public:
  ATTRIB_GEN_NAME(ENTITY* owner = nullptr, const char* name = nullptr, Yvk::ga_split_action split = Yvk::SplitKeep,
                  Yvk::ga_merge_action merge = Yvk::MergeKeepKept, Yvk::ga_trans_action trans = Yvk::TransIgnore,
                  Yvk::ga_copy_action copy = Yvk::CopyCopy);
  int identity(int level = 0) const override;
  const char* type_name() const override { return "name_attrib"; }
  int level() const override { return 3; }
  const char* name() const { return name_; }
  Yvk::ga_split_action split_action() const { return split_; }
  Yvk::ga_merge_action merge_action() const { return merge_; }
  Yvk::ga_trans_action trans_action() const { return trans_; }
  Yvk::ga_copy_action copy_action() const { return copy_; }

  void split_owner(ENTITY* new_piece) override;
  void merge_owner(ENTITY* other, bool deleting_owner) override;
  void trans_owner(const transf& t) override;
  ATTRIB* make_copy() const override;
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;

 protected:
  ~ATTRIB_GEN_NAME() override;
  // A new attribute of the same class with the same name, actions and value.
  virtual ATTRIB_GEN_NAME* duplicate(ENTITY* owner) const;
  void copy_name_from(const ATTRIB_GEN_NAME& other);

 private:
  char* name_ = nullptr;
  Yvk::ga_split_action split_;
  Yvk::ga_merge_action merge_;
  Yvk::ga_trans_action trans_;
  Yvk::ga_copy_action copy_;
};

// "integer_attrib-name_attrib-gen-attrib": one 32-bit value.
class ATTRIB_GEN_INTEGER : public ATTRIB_GEN_NAME {
 public:
  ATTRIB_GEN_INTEGER(ENTITY* owner = nullptr, const char* name = nullptr, int value = 0,
                     Yvk::ga_split_action split = Yvk::SplitKeep, Yvk::ga_merge_action merge = Yvk::MergeKeepKept,
                     Yvk::ga_trans_action trans = Yvk::TransIgnore, Yvk::ga_copy_action copy = Yvk::CopyCopy);
  int identity(int level = 0) const override;
  const char* type_name() const override { return "integer_attrib"; }
  int level() const override { return 4; }
  int value() const { return value_; }
  void set_value(int v);
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;

 protected:
  ATTRIB_GEN_NAME* duplicate(ENTITY* owner) const override;

 private:
  int value_;
};

bool is_ATTRIB_GEN_NAME(const ENTITY* e);
bool is_ATTRIB_GEN_INTEGER(const ENTITY* e);

// The first named attribute of the entity with that name, and the next one
// of the same name after a given one.
ATTRIB_GEN_NAME* find_named_attrib(const ENTITY* owner, const char* name);
ATTRIB_GEN_NAME* find_next_named_attrib(const ATTRIB_GEN_NAME* after);

class QVR_GENERIC_NAMED_ATTRIB {
 public:
  static outcome add(ENTITY* owner, const char* name, int value, Yvk::ga_split_action split = Yvk::SplitKeep,
                     Yvk::ga_merge_action merge = Yvk::MergeKeepKept, Yvk::ga_trans_action trans = Yvk::TransIgnore,
                     Yvk::ga_copy_action copy = Yvk::CopyCopy);
  static outcome find(const ENTITY* owner, const char* name, ATTRIB_GEN_NAME*& first);
  // Removes the first attribute of that name.
  static outcome remove(ENTITY* owner, const char* name);
};

// The no-merge mark keeps api_clean_body from merging the entity away.
extern int NO_MERGE_ATTRIB_TYPE;
ATTRIB* find_NO_MERGE_ATTRIB(const ENTITY* e);
outcome api_set_no_merge_attrib(const ENTITY_LIST& entities);
outcome api_remove_no_merge_attrib(const ENTITY_LIST& entities);
