// Scope guards for the host's drawing objects: every object opened on the way
// is closed, and every object made is deleted, on every path out of a scope.
#pragma once

#include <array>

#include "host/dbhandle.h"
#include "host/dbobject.h"

namespace ovsm {

// Closes the held open object when the scope ends.
template <class T>
class AutoCloser {
 public:
  AutoCloser() = default;
  explicit AutoCloser(T* object) : object_(object) {}
  ~AutoCloser() { close(); }
  AutoCloser(const AutoCloser&) = delete;
  AutoCloser& operator=(const AutoCloser&) = delete;

  T*& ref() { return object_; }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void close() {
    if (object_) object_->close();
    object_ = nullptr;
  }

 private:
  T* object_ = nullptr;
};

// Deletes the held object when the scope ends.
template <class T>
class AutoDeleter {
 public:
  explicit AutoDeleter(T* object = nullptr) : object_(object) {}
  ~AutoDeleter() { delete object_; }
  AutoDeleter(const AutoDeleter&) = delete;
  AutoDeleter& operator=(const AutoDeleter&) = delete;

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T* release() {
    T* held = object_;
    object_ = nullptr;
    return held;
  }

 private:
  T* object_ = nullptr;
};

// A handle's text as the host writes it, in a zeroed buffer of 20 units.
using HandleText = std::array<WCHAR, 20>;
inline HandleText handleText(const OvDbHandle& handle) {
  HandleText text{};
  handle.getIntoAsciiBuffer(text.data(), text.size());
  return text;
}

}  // namespace ovsm
