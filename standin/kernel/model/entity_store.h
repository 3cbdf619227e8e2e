// Access to entity internals for the stand-in's own machinery.
#pragma once

#include <initializer_list>

#include "kernel/attrib.h"

class entity_store {
 public:
  static void set_lost(ENTITY* e, bool lost) { e->lost_ = lost; }
  // Deletes the entity; a live one is delisted first.
  static void destroy(ENTITY* e) {
    if (!e->lost_) e->delist();
    delete e;
  }
  static void set_owner(ATTRIB* a, ENTITY* owner) { a->owner_ = owner; }
  // The owner a restored attribute is to be hooked onto (index-encoded
  // until its pointers are fixed).
  static ENTITY* pending_owner(const ATTRIB* a) { return a->pending_owner_; }
  // Links an unowned attribute after prev in owner's chain (front when null).
  static void hook_after(ATTRIB* a, ENTITY* owner, ATTRIB* prev);
};

// identity(level) of a class whose ancestors' types, from ENTITY down to
// its own, are chain.
int identity_in_chain(int level, std::initializer_list<int> chain);
