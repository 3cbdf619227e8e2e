// ENTITY_LIST and VOID_LIST: ordered lists that hold each pointer once.
#pragma once

#include "kernel/heap.h"

class ENTITY;

// Pointers in insertion order, each once. A removed entry keeps its slot
// (reading it gives null) so that indices stay valid during iteration.
class VOID_LIST : public ACIS_OBJECT {
 public:
  VOID_LIST();
  VOID_LIST(const VOID_LIST& other);
  VOID_LIST& operator=(const VOID_LIST& other);
  ~VOID_LIST();

  int add(void* p);           // index of p (its existing one when present); -1 for null
  int remove(const void* p);  // former index of p, -1 when absent
  int lookup(const void* p) const;
  void clear();
  int count() const;              // slots, removed ones included
  int iteration_count() const;    // entries not removed
  void* operator[](int i) const;  // null past the end or for a removed slot
  void init() const { cursor_ = 0; }
  void* next() const;  // skips removed slots; null at the end

 private:
  struct impl;
  impl* impl_;
  mutable int cursor_ = 0;
};

class ENTITY_LIST : public ACIS_OBJECT {
 public:
  ENTITY_LIST() = default;
  ENTITY_LIST(const ENTITY_LIST&) = default;
  ENTITY_LIST& operator=(const ENTITY_LIST&) = default;

  int add(ENTITY* e) { return list_.add(e); }
  void add(const ENTITY_LIST& other);
  int remove(const ENTITY* e) { return list_.remove(e); }
  int lookup(const ENTITY* e) const { return list_.lookup(e); }
  void clear() { list_.clear(); }
  int count() const { return list_.count(); }
  int iteration_count() const { return list_.iteration_count(); }
  ENTITY* operator[](int i) const { return static_cast<ENTITY*>(list_[i]); }
  void init() const { list_.init(); }
  ENTITY* next() const { return static_cast<ENTITY*>(list_.next()); }

 private:
  VOID_LIST list_;
};
