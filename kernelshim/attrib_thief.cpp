// Taking attributes off an entity tree and putting them back.
#include "kernelshim/attrib_thief.h"

#include <vector>

#include "kernel/attrib.h"
#include "kernel/entity.h"

namespace {
// Finds matching attributes on an entity and everything its scan reaches, unhooks them, and keeps
// an (owner, attribute) record for each so they can be moved back. steal adds records, unsteal
// uses them up by returning the attributes, and clear, set_ent, assignment and destruction use
// them up by losing the attributes. Filters must be set before steal, because they are consulted
// only while attributes are being chosen. Records and filters are kernel-heap blocks owned by the
// object.
struct taken_record {
  ENTITY* owner;
  ATTRIB* attribute;
};
struct keep_filter {
  int level;
  int type;
};

template <class T>
T* make_on_heap(const T& value) {
  void* p = acis_allocate(sizeof(T), eDefault, eNew, __FILE__, __LINE__);
  return new (p) T(value);
}
void free_on_heap(void* p) { acis_discard(p, eDelete); }
}  // namespace

attrib_thief::attrib_thief() = default;
attrib_thief::attrib_thief(ENTITY* entity) : entity_(entity) {}

attrib_thief::attrib_thief(const attrib_thief& other) : entity_(other.entity_) { copy_filters(other); }

attrib_thief& attrib_thief::operator=(const attrib_thief& other) {
  // Assigning to itself must stop here: the next steps free the very filters that would then be
  // copied.
  if (this == &other) return *this;
  free_taken(true);
  free_filters();
  entity_ = other.entity_;
  copy_filters(other);
  return *this;
}

attrib_thief::~attrib_thief() { clear(1); }

void attrib_thief::copy_filters(const attrib_thief& other) {
  other.keep_.init();
  while (auto* f = static_cast<keep_filter*>(other.keep_.next())) keep_.add(make_on_heap(*f));
}

void attrib_thief::free_taken(bool lose) {
  taken_.init();
  while (auto* r = static_cast<taken_record*>(taken_.next())) {
    if (lose && r->attribute) r->attribute->lose();
    free_on_heap(r);
  }
  taken_.clear();
}

void attrib_thief::free_filters() {
  keep_.init();
  while (void* f = keep_.next()) free_on_heap(f);
  keep_.clear();
}

void attrib_thief::set_ent(ENTITY* entity) {
  free_taken(true);
  free_filters();
  entity_ = entity;
}

void attrib_thief::leave_intact(int level, int type) { keep_.add(make_on_heap(keep_filter{level, type})); }

void attrib_thief::steal(int level, int type) {
  if (!entity_) return;
  ENTITY_LIST reached;
  reached.add(entity_);
  // The list grows while it is walked: copy_scan appends what each entity refers to, so count() is
  // read again on every pass until nothing new turns up.
  for (int i = 0; i < reached.count(); ++i)
    if (ENTITY* e = reached[i]) e->copy_scan(reached, SCAN_COPY);
  auto kept = [this](const ATTRIB* a) {
    keep_.init();
    while (auto* f = static_cast<keep_filter*>(keep_.next()))
      if (a->identity(f->level) == f->type) return true;
    return false;
  };
  for (int i = 0; i < reached.count(); ++i) {
    ENTITY* e = reached[i];
    if (!e || e->identity(1) == ATTRIB_TYPE) continue;
    // Matches are gathered first and unhooked afterwards, because unhooking changes the chain that
    // a->next() follows.
    std::vector<ATTRIB*> chosen;
    for (ATTRIB* a = e->attrib(); a; a = a->next())
      if (a->identity(level) == type && !kept(a)) chosen.push_back(a);
    for (ATTRIB* a : chosen) {
      taken_.add(make_on_heap(taken_record{e, a}));
      a->unhook();
    }
  }
}

void attrib_thief::unsteal() {
  for (int i = taken_.count() - 1; i >= 0; --i)
    if (auto* r = static_cast<taken_record*>(taken_[i]); r && r->owner && r->attribute) r->attribute->move(r->owner);
  // The attributes are back on their owners, so only the records are freed.
  free_taken(false);
}

void attrib_thief::apply(void (*f)(ENTITY*& owner, ATTRIB*& attribute)) {
  if (!f) return;
  taken_.init();
  while (auto* r = static_cast<taken_record*>(taken_.next())) f(r->owner, r->attribute);
}

void attrib_thief::clear(int lose) {
  free_taken(lose != 0);
  free_filters();
  entity_ = nullptr;
}

void* attrib_thief::operator new(size_t size) { return acis_allocate(size, eDefault, eNew, __FILE__, __LINE__); }
void* attrib_thief::operator new[](size_t size) { return acis_allocate(size, eDefault, eNewArray, __FILE__, __LINE__); }
void attrib_thief::operator delete(void* p) noexcept { acis_discard(p, eDelete); }
void attrib_thief::operator delete[](void* p) noexcept { acis_discard(p, eDeleteArray); }
