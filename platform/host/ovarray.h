// OvArray<T>: the host's growable array. The storage holds physicalLength()
// constructed elements, of which the first logicalLength() are in use. When an
// operation needs more room than the storage has, the storage grows to
// max(needed, physical + growLength()).
//
// An index outside the array is a caller's error: at(), operator[], first(),
// last(), insertAt() and removeAt() throw std::out_of_range for it and leave
// the array unchanged.
#pragma once

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

// Reallocators: how elements move into new storage when the array grows.
// The memory-copy one is for trivially copyable types only.
template <class T>
struct OvArrayMemCopyReallocator {
  static_assert(std::is_trivially_copyable_v<T>, "OvArrayMemCopyReallocator needs a trivially copyable type");
  static void reallocateArray(T* destination, T* source, int count) {
    if (count > 0) std::memcpy(static_cast<void*>(destination), source, sizeof(T) * static_cast<size_t>(count));
  }
};

template <class T>
struct OvArrayObjectCopyReallocator {
  static void reallocateArray(T* destination, T* source, int count) {
    for (int i = 0; i < count; ++i) destination[i] = std::move(source[i]);
  }
};

// The default picks the memory copy where it is valid.
template <class T>
using OvArrayDefaultReallocator =
    std::conditional_t<std::is_trivially_copyable_v<T>, OvArrayMemCopyReallocator<T>, OvArrayObjectCopyReallocator<T>>;

template <class T, class R = OvArrayDefaultReallocator<T>>
class OvArray {
 public:
  static constexpr int kDefaultGrowLength = 8;

  explicit OvArray(int physicalLength = 0, int growLength = kDefaultGrowLength)
      : mGrowLen(growLength > 0 ? growLength : 1) {
    if (physicalLength > 0) {
      mpArray = new T[physicalLength];
      mPhysicalLen = physicalLength;
    }
  }
  OvArray(const OvArray& other) : mGrowLen(other.mGrowLen) { copyFrom(other); }
  OvArray(OvArray&& other) noexcept
      : mpArray(other.mpArray),
        mPhysicalLen(other.mPhysicalLen),
        mLogicalLen(other.mLogicalLen),
        mGrowLen(other.mGrowLen) {
    other.mpArray = nullptr;
    other.mPhysicalLen = 0;
    other.mLogicalLen = 0;
  }
  ~OvArray() { delete[] mpArray; }

  OvArray& operator=(const OvArray& other) {
    if (this != &other) {
      if (mPhysicalLen >= other.mLogicalLen) {
        std::copy(other.begin(), other.end(), mpArray);
        mLogicalLen = other.mLogicalLen;
        mGrowLen = other.mGrowLen;
      } else {
        OvArray copy(other);
        swapContents(copy);
      }
    }
    return *this;
  }
  OvArray& operator=(OvArray&& other) noexcept {
    if (this != &other) {
      OvArray moved(std::move(other));
      swapContents(moved);
    }
    return *this;
  }

  // Element access.
  T& at(int index) { return mpArray[checked(index)]; }
  const T& at(int index) const { return mpArray[checked(index)]; }
  T& operator[](int index) { return at(index); }
  const T& operator[](int index) const { return at(index); }
  T& first() { return at(0); }
  const T& first() const { return at(0); }
  T& last() { return at(mLogicalLen - 1); }
  const T& last() const { return at(mLogicalLen - 1); }
  T* asArrayPtr() { return mpArray; }
  const T* asArrayPtr() const { return mpArray; }

  T* begin() { return mpArray; }
  T* end() { return mpArray + mLogicalLen; }
  const T* begin() const { return mpArray; }
  const T* end() const { return mpArray + mLogicalLen; }

  // Lengths.
  int length() const { return mLogicalLen; }
  int logicalLength() const { return mLogicalLen; }
  int physicalLength() const { return mPhysicalLen; }
  int growLength() const { return mGrowLen; }
  bool isEmpty() const { return mLogicalLen == 0; }

  // A negative length counts as 0. Elements that come into use keep whatever
  // the storage holds (default-constructed when the storage is new).
  OvArray& setLogicalLength(int length) {
    length = std::max(length, 0);
    reserveFor(length);
    mLogicalLen = length;
    return *this;
  }
  // Exactly this much storage; a shorter storage also shortens the logical length.
  OvArray& setPhysicalLength(int length) {
    length = std::max(length, 0);
    if (length != mPhysicalLen) reallocate(length);
    return *this;
  }
  // A grow length below 1 counts as 1.
  OvArray& setGrowLength(int length) {
    mGrowLen = std::max(length, 1);
    return *this;
  }

  // Adding. append() returns the index of the new element.
  int append(const T& value) {
    if (mLogicalLen < mPhysicalLen) {
      mpArray[mLogicalLen] = value;
    } else {
      T copy(value);  // value may live in the storage that is about to move
      reserveFor(mLogicalLen + 1);
      mpArray[mLogicalLen] = std::move(copy);
    }
    return mLogicalLen++;
  }
  // index may be 0 .. length(); at length() it appends.
  OvArray& insertAt(int index, const T& value) {
    if (index < 0 || index > mLogicalLen) throw std::out_of_range("OvArray::insertAt: index out of range");
    T copy(value);
    reserveFor(mLogicalLen + 1);
    std::move_backward(mpArray + index, mpArray + mLogicalLen, mpArray + mLogicalLen + 1);
    mpArray[index] = std::move(copy);
    ++mLogicalLen;
    return *this;
  }

  // Removing. Storage is kept.
  OvArray& removeAt(int index) {
    checked(index);
    std::move(mpArray + index + 1, mpArray + mLogicalLen, mpArray + index);
    --mLogicalLen;
    return *this;
  }
  // Nothing happens on an empty array.
  OvArray& removeLast() {
    if (mLogicalLen > 0) --mLogicalLen;
    return *this;
  }
  // Removes the first element equal to value at or after start; false when none.
  bool remove(const T& value, int start = 0) {
    int index = -1;
    if (!find(value, index, start)) return false;
    removeAt(index);
    return true;
  }
  OvArray& removeAll() {
    mLogicalLen = 0;
    return *this;
  }

  // Searching from start; a start outside the array finds nothing.
  bool find(const T& value, int& foundAt, int start = 0) const {
    for (int i = std::max(start, 0); i < mLogicalLen; ++i) {
      if (mpArray[i] == value) {
        foundAt = i;
        return true;
      }
    }
    return false;
  }
  bool contains(const T& value, int start = 0) const {
    int index = -1;
    return find(value, index, start);
  }

  // Rearranging.
  OvArray& setAll(const T& value) {
    std::fill(begin(), end(), value);
    return *this;
  }
  OvArray& reverse() {
    std::reverse(begin(), end());
    return *this;
  }
  // Exchanges two elements.
  OvArray& swap(int index1, int index2) {
    std::swap(at(index1), at(index2));
    return *this;
  }

 private:
  int checked(int index) const {
    if (index < 0 || index >= mLogicalLen) throw std::out_of_range("OvArray: index out of range");
    return index;
  }
  void reserveFor(int needed) {
    if (needed > mPhysicalLen) reallocate(std::max(needed, mPhysicalLen + mGrowLen));
  }
  void reallocate(int physicalLength) {
    T* storage = physicalLength > 0 ? new T[physicalLength] : nullptr;
    const int kept = std::min(mLogicalLen, physicalLength);
    R::reallocateArray(storage, mpArray, kept);
    delete[] mpArray;
    mpArray = storage;
    mPhysicalLen = physicalLength;
    mLogicalLen = kept;
  }
  void copyFrom(const OvArray& other) {
    if (other.mPhysicalLen > 0) {
      mpArray = new T[other.mPhysicalLen];
      mPhysicalLen = other.mPhysicalLen;
      std::copy(other.begin(), other.end(), mpArray);
      mLogicalLen = other.mLogicalLen;
    }
  }
  void swapContents(OvArray& other) noexcept {
    std::swap(mpArray, other.mpArray);
    std::swap(mPhysicalLen, other.mPhysicalLen);
    std::swap(mLogicalLen, other.mLogicalLen);
    std::swap(mGrowLen, other.mGrowLen);
  }

  // Layout: data pointer, physical length, logical length, grow length.
  T* mpArray = nullptr;
  int mPhysicalLen = 0;
  int mLogicalLen = 0;
  int mGrowLen = kDefaultGrowLength;
};
