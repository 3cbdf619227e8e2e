// The ring of records of a saved session state.
#include "kernel/session.h"

#include "standin/kernel/model/chain.h"

// Keeps records in the order added, in a ring known only by its last node, whose next is the
// first. Clearing frees the nodes but not the records.
struct SESSION_STATE::ring_node : ACIS_OBJECT {
  void* record;
  ring_node* next;
};

void SESSION_STATE::add(void* record) {
  if (!record) return;
  auto* node = new ring_node{{}, record, nullptr};
  // A first node points to itself; later ones point to the first.
  node->next = last_ ? last_->next : node;
  if (last_) last_->next = node;
  last_ = node;
  ++count_;
}

void SESSION_STATE::clear() {
  if (!last_) return;
  ring_node* first = last_->next;
  last_->next = nullptr;  // open the ring
  delete_chain(first, &ring_node::next);
  last_ = nullptr;
  count_ = 0;
}

void* SESSION_STATE::record(int i) const {
  if (i < 0 || i >= count_) return nullptr;
  ring_node* node = last_->next;
  while (i-- > 0) node = node->next;
  return node->record;
}
