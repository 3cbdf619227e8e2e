// attrib_thief: takes attributes off an entity and everything it refers to
// for the length of an operation, and puts them back.
#pragma once

#include "kernel/heap.h"
#include "kernel/lists.h"

class ATTRIB;
class ENTITY;

class attrib_thief {
 public:
  attrib_thief();
  explicit attrib_thief(ENTITY* entity);
  // A copy has the entity and the filters; the taken attributes stay with
  // the thief that took them, so that no attribute has two keepers.
  attrib_thief(const attrib_thief& other);
  attrib_thief& operator=(const attrib_thief& other);
  // As clear(1): attributes not put back are lost.
  ~attrib_thief();

  // Loses the attributes still taken, drops the filters and sets the entity.
  void set_ent(ENTITY* entity);
  ENTITY* entity() const { return entity_; }
  // Attributes whose identity at level equals type are not taken.
  void leave_intact(int level, int type);
  // Takes the attributes whose identity at level equals type from the entity
  // and everything its copy_scan reaches.
  void steal(int level, int type);
  // Puts the taken attributes back, last taken first.
  void unsteal();
  // Calls f on each taken record (owner, attribute); nothing for null.
  void apply(void (*f)(ENTITY*& owner, ATTRIB*& attribute));
  // Frees the records (losing their attributes when lose is nonzero) and the
  // filters; the entity becomes null.
  void clear(int lose);
  int taken_count() const { return taken_.iteration_count(); }

  static void* operator new(size_t size);
  static void* operator new[](size_t size);
  static void operator delete(void* p) noexcept;
  static void operator delete[](void* p) noexcept;
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}

 private:
  void free_taken(bool lose);
  void free_filters();
  void copy_filters(const attrib_thief& other);

  ENTITY* entity_ = nullptr;
  VOID_LIST taken_;  // taken records: (owner, attribute)
  VOID_LIST keep_;   // filters: (level, type)
};
