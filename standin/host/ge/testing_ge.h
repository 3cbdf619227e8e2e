// Test helpers of the geometry library stand-in: knot vectors and weights
// from lists. Deliverables never include this header.
#pragma once

#include <initializer_list>

#include "host/geknotvector.h"
#include "host/ovarray.h"

namespace standin::host::test {

inline OvGeKnotVector knotsOf(std::initializer_list<double> values) {
  OvGeKnotVector knots;
  for (double v : values) knots.append(v);
  return knots;
}

inline OvArray<double> weightsOf(std::initializer_list<double> values) {
  OvArray<double> weights;
  for (double v : values) weights.append(v);
  return weights;
}

}  // namespace standin::host::test
