// callback_list and the progress-polling hub.
#include "kernelshim/callbacks.h"

#include <cstdint>

#include "kernel/heap.h"

namespace {
// A removed entry holds this value (all bits set).
void* const kRemoved = reinterpret_cast<void*>(UINTPTR_MAX);

// Its single cursor is shared by every run of the polling callbacks.
callback_list g_polling;
}  // namespace

struct callback_list::entry {
  entry* next;
  void* value;
};

callback_list& callback_list::operator=(const callback_list& other) {
  head_ = other.head_;
  tail_ = other.tail_;
  cursor_ = other.cursor_;
  return *this;
}

int callback_list::add(void* p) {
  if (!p || p == kRemoved) return -1;
  int index = 0, removed = -1;
  // The search goes on past a removed entry because p may stand further along. With entries A,
  // removed, B, removed, adding B returns 2, while adding C reuses the last removed entry and
  // returns 3.
  entry* last_removed = nullptr;
  for (entry* e = head_; e; e = e->next, ++index) {
    if (e->value == p) return index;
    if (e->value == kRemoved) {
      removed = index;
      last_removed = e;
    }
  }
  if (last_removed) {
    last_removed->value = p;
    return removed;
  }
  auto* e = static_cast<entry*>(acis_allocate(sizeof(entry), eDefault, eNew));
  e->next = nullptr;
  e->value = p;
  if (tail_)
    tail_->next = e;
  else
    head_ = e;
  tail_ = e;
  // A cursor that stood at the end now has this entry to give.
  if (!cursor_) cursor_ = e;
  return index;
}

int callback_list::remove(void* p) {
  if (p == kRemoved) return -1;
  int index = 0;
  for (entry* e = head_; e; e = e->next, ++index)
    if (e->value == p) {
      // The entry stays linked, so later entries keep their indexes and a cursor standing on it
      // can still move on.
      e->value = kRemoved;
      return index;
    }
  return -1;
}

void callback_list::clear() {
  for (entry* e = head_; e;) {
    entry* next = e->next;
    acis_discard(e, eDelete, sizeof(entry));
    e = next;
  }
  // Head, tail and cursor still point at freed entries until this call, which also ends an
  // iteration in progress.
  clear_vars();
}

void callback_list::clear_vars() { head_ = tail_ = cursor_ = nullptr; }

void callback_list::init() { cursor_ = head_; }

void* callback_list::next() {
  while (cursor_) {
    entry* e = cursor_;
    // The cursor moves on before the value is returned, so a callback may remove itself without
    // stopping the run.
    cursor_ = e->next;
    if (e->value != kRemoved) return e->value;
  }
  return nullptr;
}

int callback_list::iteration_count() const {
  int n = 0;
  for (entry* e = head_; e; e = e->next)
    if (e->value != kRemoved) ++n;
  return n;
}

void* callback_list::search(void* p, int (*match)(void* p, void* value)) const {
  if (!p) return nullptr;
  for (entry* e = head_; e; e = e->next) {
    if (e->value == kRemoved) continue;
    if (match ? match(p, e->value) != 0 : e->value == p) return e->value;
  }
  return nullptr;
}

void api_register_progress_polling_callback(void (*fn)()) {
  if (fn) g_polling.add(reinterpret_cast<void*>(fn));
}

void api_remove_progress_polling_callback(void (*fn)()) { g_polling.remove(reinterpret_cast<void*>(fn)); }

void api_do_progress_polling_callbacks(const char*) {
  // Each run starts at the head, even after one ended early by an error. A callback appended
  // during the run is called in the same run.
  g_polling.init();
  while (void* fn = g_polling.next()) reinterpret_cast<void (*)()>(fn)();
}

void api_clear_progress_polling_callbacks() { g_polling.clear(); }
