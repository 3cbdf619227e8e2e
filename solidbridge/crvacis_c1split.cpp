// Splines split where their tangent direction jumps (C1 discontinuities)
// into a wire of smooth pieces.
#include <vector>

#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/intersections.h"
#include "kernel/splines.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlreport.h"

namespace {
constexpr double kBadDiscTolerance = 1e-7;

void freeRecords(curve_irregularities* records) {
  // The link is read before the record that holds it is deleted.
  while (records) {
    curve_irregularities* next = records->next;
    delete records;
    records = next;
  }
}
}  // namespace

// The edge's geometry must be an intcurve, since the cast below does not check it.
Vorn::ErrorStatus makeSubCurveEdge(EDGE* edge, double t0, double t1, EDGE*& piece) {
  piece = nullptr;
  intcurve* part = nullptr;
  kernel_frame(bb_none, [&] {
    const auto& eq = static_cast<const intcurve&>(edge->geometry()->equation());
    part = eq.subset(interval(t0, t1), nullptr, nullptr);
  });
  if (!part) return Vorn::eGeneralModelingFailure;
  piece = edgeFromBs3Curve(part->cur());
  // The subset belongs to this function and is deleted whether or not an edge came of it.
  delete part;
  return piece ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerC1DiscontinuousEdgeToWireBody(EDGE* edge, int checkOnly, int& discontinuous, BODY*& wire) {
  discontinuous = 0;
  wire = nullptr;
  curve_irregularities* records = nullptr;
  int count = 0;
  outcome result = api_check_cur_smoothness(edge, records, count);
  if (!modelerReportOutcome(result, u"", false, crvutil::kAcisSourceFile, __LINE__)) {
    // A failed check may still have filled part of the list.
    freeRecords(records);
    return Vorn::eGeneralModelingFailure;
  }
  if (count < 1) return Vorn::eOK;
  discontinuous = 1;
  if (checkOnly) {
    freeRecords(records);
    return Vorn::eOK;
  }
  std::vector<double> r;
  // The parameters are copied out because the records are freed before the curve is split.
  for (curve_irregularities* c = records; c; c = c->next) r.push_back(c->par);
  freeRecords(records);
  CURVE* geometry = edge->geometry();
  bs3_curve spline = nullptr;
  if (geometry && is_INTCURVE(geometry))
    kernel_frame(bb_none, [&] { spline = static_cast<const intcurve&>(geometry->equation()).cur(); });
  // Starts as bad, so that a kernel error before the assignment also ends in failure.
  int bad = 1;
  kernel_frame(bb_none, [&] { bad = bs3_curve_find_bad_disc(spline, r.data(), count, kBadDiscTolerance); });
  if (bad) return Vorn::eGeneralModelingFailure;

  double s = edge->start_param(), e = edge->end_param();  // the curve's own range
  // The count parameters between the two ends give count + 1 pieces. A range of 0 to 10 with jumps
  // at 3 and 7 gives 0 to 3, 3 to 7 and 7 to 10, so three edges go to api_make_ewire.
  std::vector<double> breaks;
  breaks.push_back(s);
  breaks.insert(breaks.end(), r.begin(), r.end());
  breaks.push_back(e);
  std::vector<EDGE*> pieces;
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    EDGE* piece = nullptr;
    Vorn::ErrorStatus status = makeSubCurveEdge(edge, breaks[i], breaks[i + 1], piece);
    if (status != Vorn::eOK) {
      // The finished pieces are not part of a wire yet, so they are deleted one by one.
      for (EDGE* p : pieces) modelerDeleteEntity(p);
      return status;
    }
    pieces.push_back(piece);
  }
  result = api_make_ewire(count + 1, pieces.data(), wire, nullptr);
  if (!modelerReportOutcome(result, u"", false, crvutil::kAcisSourceFile, __LINE__)) {
    for (EDGE* p : pieces) modelerDeleteEntity(p);
    wire = nullptr;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerFixWireIfC1Discontinuous(ENTITY* curve, ENTITY*& result, int deleteOld) {
  int discontinuous = 0;
  BODY* wire = nullptr;
  EDGE* edge = entityToEdge(curve);
  if (!edge) return Vorn::eGeneralModelingFailure;
  Vorn::ErrorStatus status = modelerC1DiscontinuousEdgeToWireBody(edge, 0, discontinuous, wire);
  // Without a wire the old curve stays and result is not written, so a smooth curve returns eOK
  // with result as the caller left it.
  if (status != Vorn::eOK || !discontinuous || !wire) return status;
  // Deleted only once the replacement exists. curve is a copy of the caller's pointer, so the
  // caller must not use its own afterwards unless it is the variable passed as result.
  if (deleteOld) modelerDeleteEntity(curve);
  result = wire;
  return status;
}
