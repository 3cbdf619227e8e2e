/*
 * Defines the identity mapper and an equality that compares the modes first, then the matrix
 * entries exactly, with no tolerance.
 */
#include "host/gimapper.h"

// Initialised at compile time, so other static initialisers can read it in whatever order they
// run.
constinit const OvGiMapper OvGiMapper::kIdentity;

bool OvGiMapper::operator==(const OvGiMapper& other) const {
  if (mProjection != other.mProjection || mUTiling != other.mUTiling || mVTiling != other.mVTiling ||
      mAutoTransform != other.mAutoTransform) {
    return false;
  }
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (mTransform.entry[row][column] != other.mTransform.entry[row][column]) return false;
    }
  }
  return true;
}
