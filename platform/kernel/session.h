// A saved state of the kernel session: a ring of the records it notes,
// which are not the ring's to free.
#pragma once

#include "kernel/heap.h"

class SESSION_STATE : public ACIS_OBJECT {
 public:
  SESSION_STATE() = default;
  ~SESSION_STATE() { clear(); }
  SESSION_STATE(const SESSION_STATE&) = delete;
  SESSION_STATE& operator=(const SESSION_STATE&) = delete;
  // Adds a record after the last one (nothing for null).
  void add(void* record);
  // Empties the ring.
  void clear();
  int count() const { return count_; }
  // The records in the order added; null past the last.
  void* record(int i) const;

 private:
  struct ring_node;
  ring_node* last_ = nullptr;  // its next is the first
  int count_ = 0;
};
