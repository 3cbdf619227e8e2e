// What the host's entities over a kernel body (solids, regions, bodies and
// surfaces) keep beside the body: whether they own it, how often it changed
// (the host's "NumChanges") and the 1-based numbering of its faces, edges
// and vertices, in the kernel's body_face_edge_vert order.
#pragma once

#include <cstdint>
#include <memory>

#include "host/dbsubeid.h"
#include "host/errorstatus.h"

class BODY;
class ENTITY;

class OvDbKernelBodyRecord {
 public:
  OvDbKernelBodyRecord();
  ~OvDbKernelBodyRecord();
  OvDbKernelBodyRecord(const OvDbKernelBodyRecord&) = delete;
  OvDbKernelBodyRecord& operator=(const OvDbKernelBodyRecord&) = delete;

  // Gives slot the body: the own body is kept; a body another host entity
  // holds is copied; any other body is taken over. A body this record owned
  // before is deleted. Null empties the slot. Counts a change unless the own
  // body was given again. eOutOfMemory when the copy fails.
  Vorn::ErrorStatus setBody(BODY*& slot, BODY* body, const void* holder);
  // The holder ends: its own body is deleted, and slot emptied.
  void release(BODY*& slot, const void* holder);
  uint32_t numChanges() const { return mChanges; }
  void countChange() { ++mChanges; }

  // Accessor bookkeeping: open counts every body accessor call, close the
  // paired call that ends it.
  void open() const { ++mOpen; }
  void close() const {
    if (mOpen > 0) --mOpen;
  }
  int openCount() const { return mOpen; }

  // The entity's id (type 1 face, 2 edge, 3 vertex; 1-based index); the null
  // id and eInvalidInput for an entity not in the body.
  Vorn::ErrorStatus subentIdOf(const BODY* body, const ENTITY* entity, OvDbSubentId& id) const;
  // The entity with that id, or null.
  ENTITY* entityOf(const BODY* body, const OvDbSubentId& id) const;

 private:
  struct Numbering;
  const Numbering& numbering(const BODY* body) const;

  bool mOwned = false;
  uint32_t mChanges = 0;
  mutable int mOpen = 0;
  mutable std::unique_ptr<Numbering> mNumbering;
};
