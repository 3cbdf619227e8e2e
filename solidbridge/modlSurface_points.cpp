// Control points, weights and control-point rows of spline faces. Reads go
// through the surface edit object over the face's own data (its truly
// periodic requests act on that data); changes build new data (a copy, or
// data made from a changed net) and hand it to replaceFaceSurface. Nothing
// here reports: only replaceFaceSurface does.
#include "solidbridge/modlSurface_points.h"

#include <vector>

#include "kernel/heap.h"
#include "kernel/spline_surface_makers.h"
#include "kernel/spline_surfaces.h"
#include "kernel/surfaces.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modlsurface_nurbs.h"
#include "solidbridge/modlsurface_knots.h"

using crvutil::pointOf;
using crvutil::positionOf;

namespace {
// A control net in the stored order: point (i, j) at i * nv + j; weights
// alike, empty for a non-rational surface.
struct Net {
  int nu = 0, nv = 0;
  std::vector<position> points;
  std::vector<double> weights;

  // Index of the point a along the direction (u when inU) and b across it.
  int at(bool inU, int a, int b) const { return inU ? a * nv + b : b * nv + a; }
  int along(bool inU) const { return inU ? nu : nv; }
  int across(bool inU) const { return inU ? nv : nu; }
};

// The truly periodic view asked of an edit, and the counts it leaves.
struct View {
  bool u = false, v = false;
  int nu = 0, nv = 0;
};

// Asks for the truly periodic view in u, then v (only in a periodic
// direction when onlyPeriodic), over the data the edit is open on.
View requestView(QVR_BS3_SURFACE_EDIT& edit, bs3_surface data, bool trulyPeriodic, bool onlyPeriodic) {
  View view;
  view.nu = bs3_surface_ncu(data);
  view.nv = bs3_surface_ncv(data);
  if (!trulyPeriodic) return view;
  if (!onlyPeriodic || bs3_surface_periodic_u(data) == 1) view.u = edit.set_truly_periodic_u(true);
  if (!onlyPeriodic || bs3_surface_periodic_v(data) == 1) view.v = edit.set_truly_periodic_v(true);
  if (view.u) view.nu -= bs3_surface_degree_u(data);
  if (view.v) view.nv -= bs3_surface_degree_v(data);
  return view;
}

// The stored net read through the edit; weights only for a rational surface.
Net readNet(QVR_BS3_SURFACE_EDIT& edit, bs3_surface data) {
  Net net;
  net.nu = edit.num_control_points_u();
  net.nv = edit.num_control_points_v();
  const int count = net.nu * net.nv;
  auto* buffer = static_cast<position*>(acis_allocate(sizeof(position) * count, eDefault, eNewArray));
  for (int k = 0; k < count; ++k) new (buffer + k) position();
  edit.control_points(buffer);
  net.points.assign(buffer, buffer + count);
  acis_discard(buffer, eDeleteArray, sizeof(position) * count);
  if (bs3_surface_const_xs(data).rational()) {
    net.weights.resize(count);
    edit.weights(net.weights.data());
  }
  return net;
}

// The replacement of the face's surface by a spline over the data, which
// the spline takes over.
Vorn::ErrorStatus replaceWith(FACE* face, bs3_surface data, BODY*& body) {
  spline* s = make_spline(data);
  const Vorn::ErrorStatus status = replaceFaceSurface(face, *s, body);
  delete s;
  return status;
}

// The knots of the direction as the view has them, wrapped back into the
// stored form when made truly periodic.
std::vector<double> storedKnots(const OvGeKnotVector& knots, bool truly, int degree) {
  if (!truly) return std::vector<double>(knots.getPtr(), knots.getPtr() + knots.length());
  OvArray<double> extended;
  extendPeriodicKnots(degree, knots, extended);
  return std::vector<double>(extended.asArrayPtr(), extended.asArrayPtr() + extended.length());
}

// New data of the degrees over the net and the knots of the view; null when
// the kernel refuses them.
bs3_surface makeData(int du, int dv, const Net& net, const OvGeKnotVector& ku, const OvGeKnotVector& kv,
                     const View& view) {
  const std::vector<double> u = storedKnots(ku, view.u, du), v = storedKnots(kv, view.v, dv);
  bs3_surface made = nullptr;
  bs3_surface_xs::make(du, net.nu, dv, net.nv, net.points.data(), net.weights.empty() ? nullptr : net.weights.data(),
                       int(u.size()), u.data(), int(v.size()), v.data(), made);
  return made;
}

// Copies new rows (columns) 0 to degree - 1 over the last degree ones, so
// that the repeated rows of a truly periodic direction follow the first.
void repeatFirstRows(Net& net, bool inU, int degree) {
  const int n = net.along(inU), m = net.across(inU);
  for (int a = 0; a < degree; ++a)
    for (int b = 0; b < m; ++b) {
      net.points[net.at(inU, n - degree + a, b)] = net.points[net.at(inU, a, b)];
      if (!net.weights.empty()) net.weights[net.at(inU, n - degree + a, b)] = net.weights[net.at(inU, a, b)];
    }
}

// The net with row (column) index replaced by a new one (insert) or left
// out (remove).
Net withRow(const Net& old, bool inU, int index, const std::vector<position>* row, const std::vector<double>* w) {
  Net net;
  const int along = old.along(inU) + (row ? 1 : -1), across = old.across(inU);
  net.nu = inU ? along : old.nu;
  net.nv = inU ? old.nv : along;
  net.points.resize(size_t(net.nu) * size_t(net.nv));
  if (!old.weights.empty()) net.weights.resize(net.points.size());
  for (int a = 0; a < along; ++a)
    for (int b = 0; b < across; ++b) {
      const int k = net.at(inU, a, b);
      if (row && a == index) {
        net.points[k] = (*row)[b];
        if (!net.weights.empty()) net.weights[k] = (*w)[b];
        continue;
      }
      const int from = old.at(inU, row ? (a < index ? a : a - 1) : (a < index ? a : a + 1), b);
      net.points[k] = old.points[from];
      if (!net.weights.empty()) net.weights[k] = old.weights[from];
    }
  return net;
}

void knotsOfView(bs3_surface data, bool trulyPeriodic, OvGeKnotVector& ku, OvGeKnotVector& kv) {
  getNurbsSurfaceKnotsU(data, ku, trulyPeriodic);
  getNurbsSurfaceKnotsV(data, kv, trulyPeriodic);
}

Vorn::ErrorStatus insertRow(FACE* face, bool inU, int index, double t, const OvArray<OvGePoint3d>& points,
                            const OvArray<double>& weights, BODY*& body, bool trulyPeriodic) {
  if (weights.length() != 0 && weights.length() != points.length()) return Vorn::eInvalidInput;
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  QVR_BS3_SURFACE_EDIT edit(data);
  const View view = requestView(edit, data, trulyPeriodic, false);
  const int du = bs3_surface_degree_u(data), dv = bs3_surface_degree_v(data);
  const bool rational = bs3_surface_const_xs(data).rational();
  // The new row, extended across by its own first points when the other
  // direction is truly periodic.
  std::vector<position> row;
  std::vector<double> rowWeights(weights.begin(), weights.end());
  for (const OvGePoint3d& p : points) row.push_back(positionOf(p));
  const bool acrossTruly = inU ? view.v : view.u;
  const int acrossDegree = inU ? dv : du;
  if (acrossTruly) {
    if (int(row.size()) < acrossDegree) return Vorn::eInvalidInput;
    for (int k = 0; k < acrossDegree; ++k) {
      row.push_back(row[k]);
      if (!rowWeights.empty()) rowWeights.push_back(rowWeights[k]);
    }
  }
  const int ncu = bs3_surface_ncu(data), ncv = bs3_surface_ncv(data);
  const int along = inU ? ncu : ncv, across = inU ? ncv : ncu;
  if (index < 0 || index > along - 1 || int(row.size()) != across || (rational && int(rowWeights.size()) != across))
    return Vorn::eInvalidInput;
  if (!rational) rowWeights.clear();
  const Net old = readNet(edit, data);
  Net net = withRow(old, inU, index, &row, &rowWeights);
  const bool alongTruly = inU ? view.u : view.v;
  const int alongDegree = inU ? du : dv;
  if (alongTruly && index < alongDegree) repeatFirstRows(net, inU, alongDegree);
  OvGeKnotVector ku, kv;
  knotsOfView(data, trulyPeriodic, ku, kv);
  (inU ? ku : kv).insert(t);
  bs3_surface made = makeData(du, dv, net, ku, kv, view);
  if (!made) return Vorn::eGeneralModelingFailure;
  return replaceWith(face, made, body);
}

Vorn::ErrorStatus removeRow(FACE* face, bool inU, int index, BODY*& body, bool trulyPeriodic) {
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  int n = 0;
  const Vorn::ErrorStatus counted = inU ? modelerNurbsSurfaceGetNumberControlPointsInU(face, n, trulyPeriodic)
                                        : modelerNurbsSurfaceGetNumberControlPointsInV(face, n, trulyPeriodic);
  if (counted != Vorn::eOK) return counted;
  if (n <= 2) return Vorn::eNotApplicable;
  QVR_BS3_SURFACE_EDIT edit(data);
  const View view = requestView(edit, data, trulyPeriodic, false);
  int du = bs3_surface_degree_u(data), dv = bs3_surface_degree_v(data);
  const int ncu = bs3_surface_ncu(data), ncv = bs3_surface_ncv(data);
  const bool truly = inU ? view.u : view.v;
  int& degree = inU ? du : dv;
  const int along = inU ? ncu : ncv;
  if (truly && along == 2 * degree) return Vorn::eNotApplicable;
  if (index < 0 || index > along - 1) return Vorn::eInvalidInput;
  const Net old = readNet(edit, data);
  Net net = withRow(old, inU, index, nullptr, nullptr);
  if (truly && index < degree) repeatFirstRows(net, inU, degree);
  OvGeKnotVector ku, kv;
  knotsOfView(data, trulyPeriodic, ku, kv);
  OvGeKnotVector& knots = inU ? ku : kv;
  if (truly) {
    knots.removeAt(index);
  } else {
    const int L = inU ? bs3_surface_const_xs(data).num_knots_u() : bs3_surface_const_xs(data).num_knots_v();
    if (along == degree + 1) {
      // A single span: one degree less, one clamping knot less at each end.
      --degree;
      knots.removeAt(knots.length() - 1);
      knots.removeAt(0);
    } else if (index >= degree) {
      knots.removeAt(index >= along - degree ? L - degree - 2 : degree + index);
    } else {
      knots.removeAt(degree + 1);
    }
  }
  bs3_surface made = makeData(du, dv, net, ku, kv, view);
  if (!made) return Vorn::eGeneralModelingFailure;
  return replaceWith(face, made, body);
}

// Control point (i, j) of the data and its weight.
void readPoint(bs3_surface data, int i, int j, position& p, double& w) {
  bs3_surface_ij_ctrlpt(data, i, j, p, w);
}

// The seam rule of one direction for a move of point `at` (along it) by
// delta: the closed seam's twin takes the new point; on a periodic surface
// of degree above 1 the seam pair and its neighbours move with it. False
// when a neighbour of the seam lies on it.
bool followSeam(bs3_surface data, bs3_surface copy, bool inU, int at, int other, const position& point,
                double weight, const vector& delta) {
  const int n = inU ? bs3_surface_ncu(data) : bs3_surface_ncv(data);
  const int degree = inU ? bs3_surface_degree_u(data) : bs3_surface_degree_v(data);
  auto write = [&](int a, const position& p, double w) {
    bs3_surface_set_ctrlpt(copy, inU ? a : other, inU ? other : a, p, w);
  };
  const bool closed = (inU ? bs3_surface_closed_u(data) : bs3_surface_closed_v(data)) == 1;
  if (closed) {
    if (at == 0) write(n - 1, point, weight);
    if (at == n - 1) write(0, point, weight);
  }
  const bool periodic = (inU ? bs3_surface_periodic_u(data) : bs3_surface_periodic_v(data)) == 1;
  if (!periodic || degree <= 1 || (at > 1 && at < n - 2)) return true;
  position A, B, C, E;
  double wa = 1, wb = 1, wc = 1, we = 1;
  auto read = [&](int a, position& p, double& w) { readPoint(data, inU ? a : other, inU ? other : a, p, w); };
  read(0, A, wa);
  read(1, B, wb);
  read(n - 2, C, wc);
  read(n - 1, E, we);
  if (at == 0 || at == n - 1) {
    write(1, B + delta, wb);
    write(n - 2, C + delta, wc);
    return true;
  }
  const vector a = A - B, b = C - E;
  if (a.is_zero(get_resabs()) || b.is_zero(get_resabs())) return false;
  const double la = a.len(), lb = b.len();
  const vector slide = delta * ((at == 1 ? lb : la) / (la + lb));
  write(0, A + slide, wa);
  write(n - 1, E + slide, we);
  return true;
}
}  // namespace

Vorn::ErrorStatus modelerNurbsSurfaceGetWeights(FACE*& face, int& nu, int& nv, OvArray<double>& weights,
                                                bool trulyPeriodic) {
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  if (!bs3_surface_const_xs(data).rational()) {
    nu = nv = 0;
    weights.setLogicalLength(0);
    return Vorn::eOK;
  }
  int ncu = 0, ncv = 0;
  double* stored = nullptr;
  bs3_surface_weights(data, ncu, ncv, stored);
  View view;
  view.nu = ncu;
  view.nv = ncv;
  if (trulyPeriodic) {
    QVR_BS3_SURFACE_EDIT edit(data);
    view = requestView(edit, data, true, false);
  }
  nu = view.nu;
  nv = view.nv;
  weights.setLogicalLength(0);
  weights.setPhysicalLength(nu * nv);
  for (int i = 0; i < ncu; ++i)
    for (int j = 0; j < ncv; ++j)
      if (i < nu && j < nv) weights.append(stored[i * ncv + j]);
  acis_discard(stored, eBs3Block, 0);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerNurbsSurfaceGetControlPoints(FACE*& face, int& nu, int& nv, OvArray<OvGePoint3d>& points,
                                                      bool trulyPeriodic) {
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  QVR_BS3_SURFACE_EDIT edit(data);
  const View view = requestView(edit, data, trulyPeriodic, false);
  const Net net = readNet(edit, data);
  nu = view.nu;
  nv = view.nv;
  points.setLogicalLength(0);
  points.setPhysicalLength(nu * nv);
  for (int i = 0; i < net.nu; ++i)
    for (int j = 0; j < net.nv; ++j)
      if (i < nu && j < nv) points.append(pointOf(net.points[i * net.nv + j]));
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerNurbsSurfaceSetControlPoints(FACE*& face, int nu, int nv, const OvArray<OvGePoint3d>& points,
                                                      BODY*& body, bool trulyPeriodic) {
  bs3_surface data = faceSplineSurface(face);
  if (!data || nu < 0 || nv < 0 || static_cast<long long>(points.length()) != static_cast<long long>(nu) * nv) return Vorn::eInvalidInput;
  bs3_surface copy = bs3_surface_copy(data);
  QVR_BS3_SURFACE_EDIT edit(copy);
  View view = requestView(edit, copy, trulyPeriodic, true);
  if (view.nu != nu || view.nv != nv) {
    bs3_surface_delete(copy);
    return Vorn::eInvalidInput;
  }
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) edit.change_control_point(i, j, positionOf(points[i * nv + j]));
  return replaceWith(face, copy, body);
}

Vorn::ErrorStatus modelerNurbsSurfaceGetControlPointAndWeight(FACE* face, int i, int j, OvGePoint3d& point,
                                                              double& weight, bool trulyPeriodic) {
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  if (i < 0 || j < 0 || i > bs3_surface_ncu(data) - 1 || j > bs3_surface_ncv(data) - 1) return Vorn::eOutOfRange;
  QVR_BS3_SURFACE_EDIT edit(data);
  const View view = requestView(edit, data, trulyPeriodic, false);
  if (i > view.nu - 1 || j > view.nv - 1) return Vorn::eOutOfRange;
  point = pointOf(edit.get_control_point(i, j));
  weight = edit.get_weight(i, j);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerNurbsSurfaceSetControlPointAndWeight(FACE*& face, int i, int j, const OvGePoint3d& point,
                                                              double weight, BODY*& body, bool trulyPeriodic) {
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  const int ncu = bs3_surface_ncu(data), ncv = bs3_surface_ncv(data);
  if (i < 0 || j < 0 || i > ncu - 1 || j > ncv - 1) return Vorn::eOutOfRange;
  bs3_surface copy = bs3_surface_const_xs(data).make_copy();
  const int du = bs3_surface_degree_u(data), dv = bs3_surface_degree_v(data);
  QVR_BS3_SURFACE_EDIT edit(copy);
  const View view = requestView(edit, copy, trulyPeriodic, true);
  const position P = positionOf(point);
  if ((view.u && i < du) || (view.v && j < dv)) {
    // A first row of a truly periodic direction: its repeated row follows.
    edit.change_control_point(i, j, P);
    if (bs3_surface_const_xs(data).rational()) edit.change_weight(i, j, weight);
  } else if (!view.u && !view.v) {
    position Q;
    double w = 1;
    readPoint(data, i, j, Q, w);
    const vector delta = P - Q;
    if (!followSeam(data, copy, true, i, j, P, weight, delta) || !followSeam(data, copy, false, j, i, P, weight, delta)) {
      bs3_surface_delete(copy);
      return Vorn::eGeneralModelingFailure;
    }
  }
  if (!((view.u && i < du) || (view.v && j < dv))) bs3_surface_set_ctrlpt(copy, i, j, P, weight);
  return replaceWith(face, copy, body);
}

Vorn::ErrorStatus modelerNurbsSurfaceInsertControlPointsAtU(FACE* face, int index, double t,
                                                            const OvArray<OvGePoint3d>& points,
                                                            const OvArray<double>& weights, BODY*& body,
                                                            bool trulyPeriodic) {
  return insertRow(face, true, index, t, points, weights, body, trulyPeriodic);
}

Vorn::ErrorStatus modelerNurbsSurfaceInsertControlPointsAtV(FACE* face, int index, double t,
                                                            const OvArray<OvGePoint3d>& points,
                                                            const OvArray<double>& weights, BODY*& body,
                                                            bool trulyPeriodic) {
  return insertRow(face, false, index, t, points, weights, body, trulyPeriodic);
}

Vorn::ErrorStatus modelerNurbsSurfaceRemoveControlPointsAtU(FACE* face, int index, BODY*& body, bool trulyPeriodic) {
  return removeRow(face, true, index, body, trulyPeriodic);
}

Vorn::ErrorStatus modelerNurbsSurfaceRemoveControlPointsAtV(FACE* face, int index, BODY*& body, bool trulyPeriodic) {
  return removeRow(face, false, index, body, trulyPeriodic);
}
