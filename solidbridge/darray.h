// Darray: the modeler's growable array of untyped pointers. It crosses the
// boundary between the host and the modeler by reference, so its layout is
// fixed and its operations are inline: both sides build, read and free it.
//
// Up to four entries live in the inline room; growth is geometric (1.5x, at
// least four more slots). Null entries are allowed and trailing null entries
// do not count. The array does not own what its entries point at.
//
// Allocation failures leave the array as it was: setCapacity, appendAll and
// assign return false, append and appendUnique return -1. at() and copy
// construction, which cannot return a failure, throw std::bad_alloc (at()
// throws std::out_of_range for a negative index); the modeler's exports catch
// both.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

class Darray {
 public:
  Darray() = default;
  Darray(const Darray& other) {
    if (!assign(other)) throw std::bad_alloc();
  }
  Darray& operator=(const Darray& other) {
    if (!assign(other)) throw std::bad_alloc();
    return *this;
  }
  ~Darray() {
    if (mCapacity > 4) std::free(mData);
    mData = nullptr;
    mCapacity = 0;
    mCount = 0;
  }

  // Trims trailing null entries from the stored count and returns it.
  int length() {
    mCount = count();
    return mCount;
  }
  // The count up to and including the last non-null entry, not stored.
  int count() const {
    int n = mCount;
    while (n > 0 && mData[n - 1] == nullptr) --n;
    return n;
  }
  int storedCount() const { return mCount; }
  int capacity() const { return mCapacity; }
  bool usesInlineRoom() const { return mCapacity == 4 && mData == mInline; }

  // The entry at index when it is below the stored count, else null.
  void* operator[](int index) const { return index >= 0 && index < mCount ? mData[index] : nullptr; }

  // The slot at index, extending the count (and the storage) to reach it.
  void*& at(int index) {
    if (index < 0) throw std::out_of_range("Darray::at");
    if (index == INT32_MAX) throw std::bad_alloc();  // more slots than a count can hold
    if (index >= mCapacity && !setCapacity(grown(index + 1))) throw std::bad_alloc();
    if (index >= mCount) mCount = index + 1;
    return mData[index];
  }

  // Stores p after the effective length; its index, or -1 when the storage
  // could not grow.
  int append(void* p) {
    length();
    if (mCount == INT32_MAX) return -1;
    if (mCount == mCapacity && !setCapacity(grown(mCount + 1))) return -1;
    mData[mCount] = p;
    return mCount++;
  }

  // Appends the other's effective entries; false when the storage could not
  // grow (nothing appended).
  bool appendAll(const Darray& other) {
    const int n = other.count();
    if (n == 0) return true;
    length();
    if (n > INT32_MAX - mCount) return false;
    if (mCount + n > mCapacity && !setCapacity(grown(mCount + n))) return false;
    std::memcpy(mData + mCount, other.mData, sizeof(void*) * n);
    mCount += n;
    return true;
  }

  // 1 when p was appended, 0 for null or a pointer already held, -1 when the
  // storage could not grow.
  int appendUnique(void* p) {
    if (p == nullptr) return 0;
    length();
    for (int i = 0; i < mCount; ++i)
      if (mData[i] == p) return 0;
    return append(p) < 0 ? -1 : 1;
  }

  // Frees a heap block and empties the array (capacity and count 0).
  void clear() { setCapacity(0); }

  // Resizes the storage to n slots (the inline room for up to four). False,
  // with the array unchanged, when a heap block cannot be had.
  bool setCapacity(int n) {
    if (n < 0) return false;
    if (n == 0) {
      if (mCapacity > 4) std::free(mData);
      mCapacity = 0;
      mCount = 0;
      return true;
    }
    if (mCapacity == 0) {
      if (n > 4) {
        void** block = static_cast<void**>(std::calloc(n, sizeof(void*)));
        if (!block) return false;
        mData = block;
        mCapacity = n;
      } else {
        std::memset(mInline, 0, sizeof mInline);
        mData = mInline;
        mCapacity = 4;
      }
      return true;
    }
    if (n > mCapacity) {
      if (mData == mInline) {
        void** block = static_cast<void**>(std::calloc(n, sizeof(void*)));
        if (!block) return false;
        std::memcpy(block, mInline, sizeof mInline);
        mData = block;
      } else {
        void** block = static_cast<void**>(std::realloc(mData, sizeof(void*) * n));
        if (!block) return false;
        std::memset(block + mCapacity, 0, sizeof(void*) * (n - mCapacity));
        mData = block;
      }
      mCapacity = n;
      return true;
    }
    if (n < mCapacity) {
      if (mData == mInline) {
        for (int i = n; i < 4; ++i) mInline[i] = nullptr;
      } else if (n <= 4) {
        std::memset(mInline, 0, sizeof mInline);
        std::memcpy(mInline, mData, sizeof(void*) * n);
        std::free(mData);
        mData = mInline;
        mCapacity = 4;
      } else {
        void** block = static_cast<void**>(std::realloc(mData, sizeof(void*) * n));
        if (!block) return false;
        mData = block;
        mCapacity = n;
      }
      if (mCount > mCapacity) mCount = mCapacity;
      return true;
    }
    return true;
  }

  // Makes this a copy of other's entries up to its stored count; false, with
  // this unchanged, when the storage cannot be had.
  bool assign(const Darray& other) {
    if (&other == this) return true;
    Darray copy;
    if (other.mCount > 0) {
      if (!copy.setCapacity(other.mCount)) return false;
      std::memcpy(copy.mData, other.mData, sizeof(void*) * other.mCount);
      copy.mCount = other.mCount;
    }
    swap(copy);
    return true;
  }

  void swap(Darray& other) noexcept {
    Darray* a = this;
    Darray* b = &other;
    const bool aInline = a->mData == a->mInline, bInline = b->mData == b->mInline;
    void* tmp[4];
    std::memcpy(tmp, a->mInline, sizeof tmp);
    std::memcpy(a->mInline, b->mInline, sizeof tmp);
    std::memcpy(b->mInline, tmp, sizeof tmp);
    void** data = a->mData;
    a->mData = bInline ? a->mInline : b->mData;
    b->mData = aInline ? b->mInline : data;
    std::swap(a->mCapacity, b->mCapacity);
    std::swap(a->mCount, b->mCount);
  }

 private:
  // The growth rule: max(trunc(1.5 * needed), capacity + 4), at most the
  // largest count.
  int grown(int needed) const {
    const double byFactor = 1.5 * static_cast<double>(needed);
    const double atLeast = static_cast<double>(mCapacity) + 4;
    const double slots = byFactor > atLeast ? byFactor : atLeast;
    return slots >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int>(slots);
  }

  void** mData = nullptr;
  int32_t mCapacity = 0;
  int32_t mCount = 0;
  void* mInline[4] = {nullptr, nullptr, nullptr, nullptr};
};
