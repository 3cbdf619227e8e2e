// Hides the run-time classes of the "BVQ" family from the host while a
// drawing read for the package is open, and puts them back.
#pragma once

#include <cstdint>

#include "host/ovarray.h"

class OvRxClass;

namespace bundler {

class BvqClassSuppressor {
 public:
  // Saves the host variable "rqxalctl".
  BvqClassSuppressor();
  // Restores what is still hidden.
  ~BvqClassSuppressor();
  BvqClassSuppressor(const BvqClassSuppressor&) = delete;
  BvqClassSuppressor& operator=(const BvqClassSuppressor&) = delete;

  // Unless the machine value "SuppressZRBOE" is 0: removes every class of
  // "ClassDictionary" whose name starts with "BVQ" or "OVBVQ" (any case) and
  // sets "rqxalctl" to 0.
  void hide();
  // Puts the hidden classes back under their names and writes the saved
  // "rqxalctl" back. Does nothing when nothing was hidden.
  void restore();

  int hiddenCount() const { return mHidden.length(); }

 private:
  OvArray<OvRxClass*> mHidden;
  int16_t mSavedAllocControl = 0;
  bool mActive = false;
};

}  // namespace bundler
