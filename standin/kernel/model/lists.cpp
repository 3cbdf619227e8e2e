// VOID_LIST and ENTITY_LIST: a vector of slots and an index by pointer. The
// index is an open-addressing table (linear probing, removed entries left as
// markers until the next rehash): lists of a whole body's entities are
// built and searched on every save and copy.
#include "kernel/lists.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {
// Marks an entry whose pointer was removed; never a pointer in a list.
const char removed_marker = 0;
const void* const removed = &removed_marker;
}  // namespace

struct VOID_LIST::impl {
  struct entry {
    const void* key = nullptr;  // null: free
    int index = 0;
  };
  std::vector<void*> slots;
  std::vector<entry> table;  // size a power of two, or empty
  size_t used = 0;           // entries that are not free (removed markers included)
  int live = 0;

  size_t home(const void* p) const {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (table.size() - 1);
  }
  // The entry holding p, or null.
  const entry* find(const void* p) const {
    if (table.empty()) return nullptr;
    for (size_t i = home(p);; i = (i + 1) & (table.size() - 1)) {
      const entry& e = table[i];
      if (e.key == p) return &e;
      if (!e.key) return nullptr;
    }
  }
  void rehash(size_t size) {
    std::vector<entry> old = std::move(table);
    table.assign(size, entry{});
    used = 0;
    for (const entry& e : old)
      if (e.key && e.key != removed) place(e.key, e.index);
  }
  void place(const void* p, int index) {
    size_t i = home(p);
    while (table[i].key && table[i].key != removed) i = (i + 1) & (table.size() - 1);
    if (!table[i].key) ++used;
    table[i] = {p, index};
  }
  void reserve_one() {
    if ((used + 1) * 4 <= table.size() * 3) return;
    size_t size = table.empty() ? 16 : table.size();
    while (static_cast<size_t>(live + 1) * 2 > size) size *= 2;
    rehash(size);
  }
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
  impl& m = *impl_;
  m.reserve_one();
  // One probe: p's entry, else the first free or removed entry on the way.
  impl::entry* spare = nullptr;
  size_t i = m.home(p);
  for (;; i = (i + 1) & (m.table.size() - 1)) {
    impl::entry& e = m.table[i];
    if (e.key == p) return e.index;
    if (!e.key) break;
    if (e.key == removed && !spare) spare = &e;
  }
  if (!spare) {
    spare = &m.table[i];
    ++m.used;
  }
  int index = static_cast<int>(m.slots.size());
  *spare = {p, index};
  m.slots.push_back(p);
  ++m.live;
  return index;
}

int VOID_LIST::remove(const void* p) {
  auto* e = const_cast<impl::entry*>(impl_->find(p));
  if (!p || !e) return -1;
  int i = e->index;
  e->key = removed;
  impl_->slots[i] = nullptr;
  --impl_->live;
  return i;
}

int VOID_LIST::lookup(const void* p) const {
  const impl::entry* e = p ? impl_->find(p) : nullptr;
  return e ? e->index : -1;
}

void VOID_LIST::clear() {
  impl_->slots.clear();
  impl_->table.clear();
  impl_->used = 0;
  impl_->live = 0;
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
