/*
 * Keeps name and value strings in a chained hash table whose pairs own copies of both. Lookups,
 * replacements and removals go through findSlot, which yields the link that leads to a pair, so a
 * removal can unlink without walking the chain again. New pairs go to the head of their bucket.
 * Reset and Next walk the buckets in order with one shared cursor, which must be kept off freed
 * pairs.
 */
#include "sheetkit/model/namevaluemap.h"

#include <new>

#include "sheetkit/persistence/bstr_order.h"

namespace {

constexpr size_t kInitialBuckets = 17;

// A copy that keeps null as null; false when memory runs out.
bool copyText(BSTR text, BSTR& out) {
  out = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
  return out || !text;
}

}  // namespace

CNameValueMap::CNameValueMap() : buckets_(kInitialBuckets, nullptr) {}

CNameValueMap::~CNameValueMap() { RemoveAll(); }

ULONG CNameValueMap::hashName(BSTR name) {
  uint32_t h = 0;
  UINT length = SysStringLen(name);
  for (UINT i = 0; i < length; ++i) h = h * 33u + static_cast<uint16_t>(name[i]);
  return h;
}

// Gives the link that holds the pair, or the null link at the end of the chain when the name is
// missing. "ab" hashes to 97 * 33 + 98 = 3299, so with 17 buckets the search starts in bucket 1.
CNameValueMap::Pair** CNameValueMap::findSlot(BSTR name, ULONG hash) {
  Pair** slot = &buckets_[hash % buckets_.size()];
  while (*slot && !((*slot)->hash == hash && ovsm::bstrEqual((*slot)->name, name))) slot = &(*slot)->next;
  return slot;
}

CNameValueMap::Pair* CNameValueMap::following(const Pair* pair) const {
  if (pair->next) return pair->next;
  for (size_t b = pair->hash % buckets_.size() + 1; b < buckets_.size(); ++b)
    if (buckets_[b]) return buckets_[b];
  return nullptr;
}

void CNameValueMap::grow() {
  // Both vectors are had before any pair moves, so a failed allocation
  // leaves the table as it was. Each chain keeps its order.
  std::vector<Pair*> grown(buckets_.size() * 2 + 1, nullptr);
  std::vector<Pair*> tails(grown.size(), nullptr);
  for (Pair* head : buckets_) {
    for (Pair* p = head; p;) {
      Pair* next = p->next;
      size_t b = p->hash % grown.size();
      // Cut loose first: the old link may lead to a pair that lands in another bucket.
      p->next = nullptr;
      (tails[b] ? tails[b]->next : grown[b]) = p;
      tails[b] = p;
      p = next;
    }
  }
  buckets_.swap(grown);
}

void CNameValueMap::freePair(Pair* pair) {
  SysFreeString(pair->name);
  SysFreeString(pair->value);
  delete pair;
}

HRESULT CNameValueMap::GetValue(BSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  Pair* pair = *findSlot(name, hashName(name));
  if (!pair) return E_INVALIDARG;
  BSTR copy;
  if (!copyText(pair->value, copy)) return E_OUTOFMEMORY;
  *value = copy;
  return S_OK;
}

HRESULT CNameValueMap::SetValue(BSTR name, BSTR value) {
  ULONG hash = hashName(name);
  BSTR copy;
  if (!copyText(value, copy)) return E_OUTOFMEMORY;
  // The new value is already copied, so the old one can be freed without the risk of ending up
  // with neither.
  if (Pair* pair = *findSlot(name, hash)) {
    SysFreeString(pair->value);
    pair->value = copy;
    return S_OK;
  }
  BSTR nameCopy;
  if (!copyText(name, nameCopy)) {
    SysFreeString(copy);
    return E_OUTOFMEMORY;
  }
  auto* pair = new (std::nothrow) Pair{nameCopy, copy, hash, nullptr};
  if (!pair) {
    SysFreeString(nameCopy);
    SysFreeString(copy);
    return E_OUTOFMEMORY;
  }
  // Allows two pairs per bucket on average: with 17 buckets the 35th pair grows the table to 35,
  // and the 71st to 71.
  if (count_ + 1 > buckets_.size() * 2) {
    try {
      grow();
    } catch (const std::bad_alloc&) {
      freePair(pair);
      return E_OUTOFMEMORY;
    }
  }
  // Picked only after the growth, since the index depends on the number of buckets.
  Pair*& bucket = buckets_[hash % buckets_.size()];
  pair->next = bucket;
  bucket = pair;
  ++count_;
  return S_OK;
}

HRESULT CNameValueMap::RemoveValue(BSTR name) {
  Pair** slot = findSlot(name, hashName(name));
  Pair* pair = *slot;
  if (!pair) return E_INVALIDARG;
  // The enumeration goes on after the removed pair, never at it.
  if (cursor_ == pair) cursor_ = following(pair);
  *slot = pair->next;
  freePair(pair);
  --count_;
  return S_OK;
}

HRESULT CNameValueMap::RemoveAll() {
  for (Pair*& head : buckets_) {
    while (Pair* pair = head) {
      head = pair->next;
      freePair(pair);
    }
  }
  count_ = 0;
  cursor_ = nullptr;
  return S_OK;
}

HRESULT CNameValueMap::Reset() {
  cursor_ = nullptr;
  for (Pair* head : buckets_) {
    if (head) {
      cursor_ = head;
      break;
    }
  }
  return cursor_ ? S_OK : E_FAIL;
}

HRESULT CNameValueMap::Next(BSTR* name, BSTR* value) {
  if (!cursor_) return E_FAIL;
  BSTR nameCopy = nullptr, valueCopy = nullptr;
  if ((name && !copyText(cursor_->name, nameCopy)) || (value && !copyText(cursor_->value, valueCopy))) {
    // Here valueCopy is null, as its copy failed or was never tried, so only the name's copy needs
    // freeing. The cursor hasn't moved, and a repeated call tries the same pair again.
    SysFreeString(nameCopy);
    return E_OUTOFMEMORY;
  }
  if (name) *name = nameCopy;
  if (value) *value = valueCopy;
  cursor_ = following(cursor_);
  return S_OK;
}
