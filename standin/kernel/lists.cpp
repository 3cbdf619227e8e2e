// VOID_LIST and ENTITY_LIST: a vector of slots and an index by pointer.
#include "kernel/lists.h"

#include <unordered_map>
#include <vector>

// Keeps pointers in insertion order, without duplicates, with a hash index for finding a pointer's
// slot. Removal empties a slot instead of closing the gap, so positions handed out by add() stay
// valid until clear() or assignment; count() therefore includes the holes, while iteration_count()
// and next() pass over them.
struct VOID_LIST::impl {
  std::vector<void*> slots;
  std::unordered_map<const void*, int> index;
  int live = 0;
};

VOID_LIST::VOID_LIST() : impl_(new impl) {}
VOID_LIST::VOID_LIST(const VOID_LIST& other) : impl_(new impl(*other.impl_)) {}
VOID_LIST& VOID_LIST::operator=(const VOID_LIST& other) {
  if (this != &other) *impl_ = *other.impl_;
  cursor_ = 0;
  return *this;
}
VOID_LIST::~VOID_LIST() { delete impl_; }

int VOID_LIST::add(void* p) {
  if (!p) return -1;
  // A pointer already listed keeps its slot, and that index is returned; one that was removed
  // before gets a new slot at the end.
  auto [it, inserted] = impl_->index.emplace(p, static_cast<int>(impl_->slots.size()));
  if (inserted) {
    impl_->slots.push_back(p);
    ++impl_->live;
  }
  return it->second;
}

int VOID_LIST::remove(const void* p) {
  auto it = impl_->index.find(p);
  if (it == impl_->index.end()) return -1;
  int i = it->second;
  impl_->slots[i] = nullptr;
  impl_->index.erase(it);
  --impl_->live;
  return i;
}

int VOID_LIST::lookup(const void* p) const {
  auto it = impl_->index.find(p);
  return it == impl_->index.end() ? -1 : it->second;
}

void VOID_LIST::clear() {
  impl_->slots.clear();
  impl_->index.clear();
  impl_->live = 0;
  // The old cursor would make next() skip slots added from here on.
  cursor_ = 0;
}

int VOID_LIST::count() const { return static_cast<int>(impl_->slots.size()); }
int VOID_LIST::iteration_count() const { return impl_->live; }

void* VOID_LIST::operator[](int i) const { return i >= 0 && i < count() ? impl_->slots[i] : nullptr; }

void* VOID_LIST::next() const {
  while (cursor_ < count()) {
    void* p = impl_->slots[cursor_++];
    if (p) return p;
  }
  return nullptr;
}

void ENTITY_LIST::add(const ENTITY_LIST& other) {
  for (int i = 0; i < other.count(); ++i)
    if (ENTITY* e = other[i]) add(e);
}
