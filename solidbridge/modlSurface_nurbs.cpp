// NURBS surface queries of modlSurface: the B-spline description of a
// spline face read straight from its data and through the surface edit
// object, outside any kernel frame and without reports.
#include <cstddef>

#include "kernel/heap.h"
#include "kernel/spline_surfaces.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modlsurface_knots.h"

using crvutil::pointOf;

namespace {
// A block of the kernel heap for count elements, handed back on exit.
template <class T>
class KernelBuffer {
 public:
  // A count of zero or less still asks for one element, so callers may pass a computed size that
  // comes out empty. The count isn't kept, so indexing has no bounds check and the caller must
  // stay within what it asked for.
  explicit KernelBuffer(int count)
      : data_(static_cast<T*>(acis_allocate(sizeof(T) * static_cast<size_t>(count > 0 ? count : 1)))) {}
  ~KernelBuffer() { acis_discard(data_); }
  // The destructor hands the block back, so a copy would discard the same block twice.
  KernelBuffer(const KernelBuffer&) = delete;
  KernelBuffer& operator=(const KernelBuffer&) = delete;
  T* get() const { return data_; }
  T& operator[](int i) const { return data_[i]; }

 private:
  T* data_;
};

// Runs f on the face's B-spline data only when there are some. On eInvalidInput f hasn't run, so
// outputs that f would write keep their old values. Nothing f returns is looked at, so a query
// that can fail on its own, such as spanRange, can't use this.
template <class F>
Vorn::ErrorStatus withData(FACE* face, F&& f) {
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  f(data);
  return Vorn::eOK;
}

// True when the flag asks for the truly periodic view, the data are
// periodic in the direction and the request is granted.
bool trulyPeriodicView(bs3_surface data, bool inU, bool trulyPeriodic) {
  if (!trulyPeriodic) return false;
  QVR_BS3_SURFACE_EDIT edit(data);
  // The order of the operands matters: the periodicity test comes first, so the request isn't made
  // for a direction that is not periodic.
  if (inU) return bs3_surface_periodic_u(data) == 1 && edit.set_truly_periodic_u(true);
  return bs3_surface_periodic_v(data) == 1 && edit.set_truly_periodic_v(true);
}

// A truly periodic view leaves out the last degree rows, which repeat the first ones. With 7
// stored rows of degree 3 the count is 7 - 3 = 4; if the view isn't granted it stays 7.
Vorn::ErrorStatus controlPointCount(FACE* face, int& count, bool trulyPeriodic, bool inU) {
  return withData(face, [&](bs3_surface data) {
    // Stored count and degree are both read before the periodic request is made, so the
    // subtraction starts from the stored form.
    const int stored = inU ? bs3_surface_ncu(data) : bs3_surface_ncv(data);
    const int degree = inU ? bs3_surface_degree_u(data) : bs3_surface_degree_v(data);
    count = trulyPeriodicView(data, inU, trulyPeriodic) ? stored - degree : stored;
  });
}

// Here the degree comes off twice, because the stored vector carries degree extra knots at each
// end. With 11 stored knots of degree 3 the count is 11 - 6 = 5, one more than the 4 control
// points of the same direction.
Vorn::ErrorStatus knotCount(FACE* face, int& count, bool trulyPeriodic, bool inU) {
  return withData(face, [&](bs3_surface data) {
    const bs3_surface_const_xs xs(data);
    const int stored = inU ? xs.num_knots_u() : xs.num_knots_v();
    const int degree = inU ? xs.degree_u() : xs.degree_v();
    count = trulyPeriodicView(data, inU, trulyPeriodic) ? stored - 2 * degree : stored;
  });
}

Vorn::ErrorStatus spanRange(FACE* face, int span, OvGeInterval& range, bool inU) {
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  // A span the data do not have has no range to give.
  if (span < 0 || span >= (inU ? bs3_surface_nspans_u(data) : bs3_surface_nspans_v(data))) return Vorn::eInvalidInput;
  // Spans count from 0, so with 3 spans the valid indices are 0 to 2; range is written only once
  // the index has passed.
  range = toOvGeInterval(inU ? bs3_surface_span_range_u(span, data) : bs3_surface_span_range_v(span, data));
  return Vorn::eOK;
}

// The knots kept of a direction: those of one period when made truly
// periodic (read through the edit), else all stored ones from the data.
void keptKnots(bs3_surface data, QVR_BS3_SURFACE_EDIT& edit, bool truly, bool inU, OvGeKnotVector& out) {
  const bs3_surface_const_xs xs(data);
  const int m = inU ? xs.num_knots_u() : xs.num_knots_v();
  // With d at 0 the loop below copies the whole vector, so one loop serves both views.
  const int d = truly ? (inU ? xs.degree_u() : xs.degree_v()) : 0;
  // Sized for all m stored knots even when fewer are kept, since the trimming happens only while
  // copying out.
  KernelBuffer<double> knots(m);
  if (truly)
    inU ? edit.knots_u(knots.get()) : edit.knots_v(knots.get());
  else
    inU ? xs.knots_u(knots.get()) : xs.knots_v(knots.get());
  // Keeps the requested capacity from going negative when m is smaller than 2d; the loop then
  // appends nothing.
  const int kept = m - 2 * d > 0 ? m - 2 * d : 0;
  out.setPhysicalLength(kept);
  // Drops what the caller's vector held, so that the appends start at its first place.
  out.setLogicalLength(0);
  // For m = 11 and d = 3 this keeps indices 3 to 7, five knots.
  for (int k = d; k < m - d; ++k) out.append(knots[k]);
}
}  // namespace

Vorn::ErrorStatus modelerNurbsSurfaceGetDegreeInU(FACE*& face, int& degree) {
  return withData(face, [&](bs3_surface data) { degree = bs3_surface_degree_u(data); });
}
Vorn::ErrorStatus modelerNurbsSurfaceGetDegreeInV(FACE*& face, int& degree) {
  return withData(face, [&](bs3_surface data) { degree = bs3_surface_degree_v(data); });
}
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberControlPointsInU(FACE*& face, int& count, bool trulyPeriodic) {
  return controlPointCount(face, count, trulyPeriodic, true);
}
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberControlPointsInV(FACE*& face, int& count, bool trulyPeriodic) {
  return controlPointCount(face, count, trulyPeriodic, false);
}
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberSpansInU(FACE*& face, int& count) {
  return withData(face, [&](bs3_surface data) { count = bs3_surface_nspans_u(data); });
}
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberSpansInV(FACE*& face, int& count) {
  return withData(face, [&](bs3_surface data) { count = bs3_surface_nspans_v(data); });
}
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberKnotsInU(FACE*& face, int& count, bool trulyPeriodic) {
  return knotCount(face, count, trulyPeriodic, true);
}
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberKnotsInV(FACE*& face, int& count, bool trulyPeriodic) {
  return knotCount(face, count, trulyPeriodic, false);
}
Vorn::ErrorStatus modelerNurbsSurfaceIsRational(FACE*& face, bool& rational) {
  return withData(face, [&](bs3_surface data) { rational = bs3_surface_const_xs(data).rational(); });
}
Vorn::ErrorStatus modelerNurbsSurfaceGetSpanParamRangeInU(FACE*& face, int span, OvGeInterval& range) {
  return spanRange(face, span, range, true);
}
Vorn::ErrorStatus modelerNurbsSurfaceGetSpanParamRangeInV(FACE*& face, int span, OvGeInterval& range) {
  return spanRange(face, span, range, false);
}
Vorn::ErrorStatus modelerNurbsSurfaceGetPolesInU(FACE*& face, int& poles) {
  return withData(face, [&](bs3_surface data) { poles = bs3_surface_poles_u(data); });
}
Vorn::ErrorStatus modelerNurbsSurfaceGetPolesInV(FACE*& face, int& poles) {
  return withData(face, [&](bs3_surface data) { poles = bs3_surface_poles_v(data); });
}
Vorn::ErrorStatus modelerNurbsSurfaceGetUknots(FACE*& face, OvGeKnotVector& knots, bool trulyPeriodic) {
  return withData(face, [&](bs3_surface data) { getNurbsSurfaceKnotsU(data, knots, trulyPeriodic); });
}
Vorn::ErrorStatus modelerNurbsSurfaceGetVknots(FACE*& face, OvGeKnotVector& knots, bool trulyPeriodic) {
  return withData(face, [&](bs3_surface data) { getNurbsSurfaceKnotsV(data, knots, trulyPeriodic); });
}

// Outputs are all written from one edit object, so counts, points, weights and knots describe the
// same view. Each direction is decided separately: a surface periodic only in u is trimmed only in
// u.
Vorn::ErrorStatus modelerNurbsSurfaceGetAllData(FACE*& face, int& du, int& dv, bool& rational, int& nu, int& nv,
                                                OvArray<OvGePoint3d>& points, OvArray<double>& weights,
                                                OvGeKnotVector& uKnots, OvGeKnotVector& vKnots, bool trulyPeriodic) {
  return withData(face, [&](bs3_surface data) {
    const bs3_surface_const_xs xs(data);
    du = xs.degree_u();
    dv = xs.degree_v();
    rational = xs.rational();
    // These stay the stored counts throughout; they size the buffers and give the stride of the
    // net, while nu and nv only say how much of it is kept.
    const int ncu = xs.num_control_points_u(), ncv = xs.num_control_points_v();
    QVR_BS3_SURFACE_EDIT edit(data);
    // A refused request leaves the flag false, and the direction is then given in full, repeated
    // rows included.
    const bool trulyU = trulyPeriodic && xs.periodic_u() && edit.set_truly_periodic_u(true);
    const bool trulyV = trulyPeriodic && xs.periodic_v() && edit.set_truly_periodic_v(true);
    nu = trulyU ? ncu - du : ncu;
    nv = trulyV ? ncv - dv : ncv;
    points.setLogicalLength(0);
    // Emptied for every surface, so a non-rational one returns no weights, not those of an earlier
    // call.
    weights.setLogicalLength(0);
    KernelBuffer<position> net(ncu * ncv);
    edit.control_points(net.get());
    points.setPhysicalLength(nu * nv);
    KernelBuffer<double> netWeights(rational ? ncu * ncv : 0);
    if (rational) {
      edit.weights(netWeights.get());
      weights.setPhysicalLength(nu * nv);
    }
    for (int i = 0; i < ncu; ++i)
      for (int j = 0; j < ncv; ++j) {
        // Skips the repeated last rows and columns. Stepping through the full net keeps the
        // u-major order, but the packing changes: with ncv = 7 and nv = 4, point (1, 0) is read
        // from net[7] and lands at points[4].
        if (i >= nu || j >= nv) continue;
        points.append(pointOf(net[i * ncv + j]));
        if (rational) weights.append(netWeights[i * ncv + j]);
      }
    // Passes the granted flag, not the caller's wish, so that the knots are trimmed exactly when
    // the control points were.
    keptKnots(data, edit, trulyU, true, uKnots);
    keptKnots(data, edit, trulyV, false, vKnots);
  });
}
