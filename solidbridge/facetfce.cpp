// Face iteration.
#include "solidbridge/facetfce.h"

#include "kernel/topology.h"
#include "win/wstring.h"

// Walks a body's faces without a stored list: each call resumes from the links of mFace, so that
// face must still be in the body when the next call comes.
FACE* FaceIterator::nextFace() {
  if (!currentBody) {
    wprintf(u"FaceIterator()::nextFace(): currentBody == NULL\n");
    return nullptr;
  }
  LUMP* lump = nullptr;
  SHELL* shell = nullptr;
  FACE* candidate = nullptr;
  if (mIndex == -1) {
    lump = currentBody->lump();
    while (lump && !lump->shell()) lump = lump->next();
    if (!lump) return nullptr;
    shell = lump->shell();
    candidate = shell->first_face();
  } else {
    shell = mFace->shell();
    lump = shell->lump();
    candidate = mFace->next_face();
  }
  // Shells without faces and lumps without shells are passed over here, also on the first call,
  // when the first shell may be empty.
  while (!candidate) {
    shell = shell->next();
    while (!shell) {
      lump = lump->next();
      if (!lump) {
        mIndex = -1;
        mFace = nullptr;
        return nullptr;
      }
      shell = lump->shell();
    }
    candidate = shell->first_face();
  }
  mFace = candidate;
  ++mIndex;
  return candidate;
}
