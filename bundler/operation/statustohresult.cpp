/*
 * Maps a package status to an HRESULT through one switch that folds several statuses into one
 * code: 6 and 9 both give STG_E_PATHNOTFOUND, and a number without a case counts as success.
 */
#include "bundler/operation/statustohresult.h"

namespace bundler {

HRESULT statusToHresult(int transmittalStatus) {
  switch (transmittalStatus) {
    case 1:
      return E_INVALIDARG;
    case 2: case 3: case 4: case 12: case 13: case 14: case 15: case 16: case 17: case 19: case 21:
      return E_FAIL;
    case 5:
      return E_ABORT;
    case 6: case 9:
      return STG_E_PATHNOTFOUND;
    case 7:
      return STG_E_MEDIUMFULL;
    case 8:
      return E_ACCESSDENIED;
    case 10: case 11:
      return STG_E_ACCESSDENIED;
    default:
      // 0, 18, 20, negative values and anything above 21: the package stands.
      return S_OK;
  }
}

}  // namespace bundler
