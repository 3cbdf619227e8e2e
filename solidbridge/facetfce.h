// Face iteration over a body: lump by lump, shell by shell, in the kernel's
// own order.
#pragma once

#include <cstdint>

class BODY;
class FACE;

class FaceIterator {
 public:
  explicit FaceIterator(BODY* body) : currentBody(body) {}

  // The next face, or null after the last (the following call starts over
  // at the first). Without a body it prints a message and returns null.
  FACE* nextFace();
  FACE* currentFace() const { return mFace; }
  // The 0-based number of the current face; -1 before the first and after
  // the last.
  int32_t index() const { return mIndex; }

  BODY* currentBody;  // not owned

 private:
  FACE* mFace = nullptr;
  int32_t mIndex = -1;
};
