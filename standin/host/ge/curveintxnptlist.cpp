/*
 * Appends one intersection record per call, with the types of either curve copied only when given.
 */
#include "host/curveintxnptlist.h"

void CurveIntxnPtList::addPoint(double x, double y, double z, double param1, double param2, CurveSegIntType* types1,
                                CurveSegIntType* types2, int flag) {
  Entry e;
  e.point = OvGePoint3d(x, y, z);
  e.param1 = param1;
  e.param2 = param2;
  e.flag = flag;
  // A non-null pointer must lead to two elements.
  if (types1) {
    e.hasTypes1 = true;
    e.types1[0] = types1[0];
    e.types1[1] = types1[1];
  }
  if (types2) {
    e.hasTypes2 = true;
    e.types2[0] = types2[0];
    e.types2[1] = types2[1];
  }
  entries_.push_back(e);
}
