// The area a curve encloses: a copy of it, closed by a straight segment when
// it is open, covered with faces by the kernel and measured.
#include <cmath>

#include "kernel/api.h"
#include "solidbridge/crvgeometry.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmeasure.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlwires.h"

namespace {
bool reported(outcome& result, int line) {
  return modelerReportOutcome(result, nullptr, true, crvutil::kAcisSourceFile, line);
}

// The area of the covered closed wire body; false after a failure.
bool coveredArea(BODY* wire, double& area) {
  ENTITY_LIST faces;
  outcome result = api_cover_wires(wire, faces);
  if (!reported(result, __LINE__)) return false;
  return modelerEntArea(wire, area) == Vorn::eOK;
}
}  // namespace

double modelerCurveArea(const ENTITY* curve, int closed) {
  double area = -1.0;
  ENTITY* copy = nullptr;
  if (!curve || modelerCopyEntity(const_cast<ENTITY*>(curve), copy) != Vorn::eOK || !copy) return -1.0;
  bool ok = false;
  BODY* closing = nullptr;
  if (closed) {
    ok = is_BODY(copy) && coveredArea(static_cast<BODY*>(copy), area);
  } else if (EDGE* edge = entityToEdge(copy); edge && is_BODY(copy)) {
    const position e = edge->end_pos(), s = edge->start_pos();
    double points[2][3] = {{e.x(), e.y(), e.z()}, {s.x(), s.y(), s.z()}};
    double bulges[2] = {0, 0};
    if (modelerMakeWire(2, points, bulges, closing) == Vorn::eOK && closing) {
      outcome result = api_unite_wires(static_cast<BODY*>(copy), closing);
      if (reported(result, __LINE__)) {
        copy = nullptr;  // the kernel took it into the closing wire
        ok = coveredArea(closing, area);
      }
    }
  }
  if (copy && modelerDeleteEntity(copy) != Vorn::eOK) ok = false;
  if (closing && modelerDeleteEntity(closing) != Vorn::eOK) {
    if (auto print = modlintf::host().print) print(u" modelerDeleteEntity failed\n");
    ok = false;
  }
  return ok ? std::fabs(area) : -1.0;
}
