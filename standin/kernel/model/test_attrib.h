// An attribute class for the tests: a few fields of each kind, and counts
// of the owner notifications it receives.
#pragma once

#include <set>
#include <string>

#include "kernel/attrib.h"

extern int TEST_ATTRIB_TYPE;

class TEST_ATTRIB : public ATTRIB {
 public:
  explicit TEST_ATTRIB(ENTITY* owner = nullptr, int value = 0) : ATTRIB(owner), value(value) {
    ++live;
    enlist();
  }
  int identity(int level = 0) const override;
  const char* type_name() const override { return "tester"; }
  int level() const override { return 2; }

  // Split pieces get a copy; an owner merged away hands the attribute to
  // the survivor when that has none; transforms are recorded.
  void split_owner(ENTITY* piece) override;
  void merge_owner(ENTITY* other, bool deleting_owner) override;
  void trans_owner(const transf& t) override;
  void copy_owner(ENTITY*) override { ++copies_told; }
  ATTRIB* make_copy() const override;
  // The registry of live instances, kept from the kernel's notices.
  void enlist() override { listed.insert(this); }
  void delist() override { listed.erase(this); }
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;

  int value;
  double real = 0;
  position where;
  vector dir;
  std::string text;
  transf last_transform;

  static int live, splits, merges, transforms, copies_told;
  static std::set<const TEST_ATTRIB*> listed;
  static void reset_counts() { splits = merges = transforms = copies_told = 0; }

 protected:
  ~TEST_ATTRIB() override { --live; }
};

// The first TEST_ATTRIB on the entity.
TEST_ATTRIB* find_test_attrib(const ENTITY* e);
int count_test_attribs(const ENTITY* e);
