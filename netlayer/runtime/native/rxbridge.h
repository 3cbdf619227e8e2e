// Native bridges: host classes whose overridable virtual operations call a
// managed owner. A bridge holds a strong handle to its owner; a flag word
// with one bit per operation tells a re-entry (the override called its base)
// from a call of the host.
#pragma once

#include <cstdint>
#include <utility>

// Exports of the native half that every bridge, in any module, calls.
extern "C" {
int32_t netlayer_free_owner(void* owner) noexcept;  // frees the handle
int32_t netlayer_end_owner(void* owner) noexcept;   // clears the owner's AutoDelete and disposes it
}

// What the bridge factory asks of an object: the handle of its managed owner.
class OvMgBridge {
 public:
  virtual ~OvMgBridge() = default;
  virtual void* ownerHandle() const = 0;
};

// Sets a bit of a flag word for its scope; clears it also when an exception passes.
class WrapperCallWrapper {
 public:
  WrapperCallWrapper(int32_t* flags, int32_t bit) : mFlags(flags), mBit(bit) { *mFlags |= mBit; }
  ~WrapperCallWrapper() { *mFlags &= ~mBit; }
  WrapperCallWrapper(const WrapperCallWrapper&) = delete;
  WrapperCallWrapper& operator=(const WrapperCallWrapper&) = delete;

  // True when every bit of `bit` is set: the call is a re-entry.
  static bool IsCalling(int32_t flags, int32_t bit) { return (flags & bit) == bit; }

 private:
  int32_t* mFlags;
  int32_t mBit;
};

template <class N>
class OvMgRxObjectSimple : public N, public OvMgBridge {
 public:
  template <class... Args>
  explicit OvMgRxObjectSimple(void* owner, Args&&... args) : N(std::forward<Args>(args)...), mOwner(owner) {}
  ~OvMgRxObjectSimple() override { netlayer_free_owner(mOwner); }

  void* wrapper() const { return mOwner; }
  void setWrapper(void* owner) {
    if (owner == mOwner) return;
    netlayer_free_owner(mOwner);
    mOwner = owner;
  }
  void* ownerHandle() const override { return mOwner; }

 protected:
  int32_t mCalling = 0;

 private:
  void* mOwner;
};

template <class N>
class OvMgRxObject : public OvMgRxObjectSimple<N> {
 public:
  using OvMgRxObjectSimple<N>::OvMgRxObjectSimple;
  // The owner must not delete the object being destroyed: it lets go and is disposed.
  ~OvMgRxObject() override {
    if (this->wrapper() != nullptr) netlayer_end_owner(this->wrapper());
  }
};
