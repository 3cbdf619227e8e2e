// Intersection results, each a record in a chain through its next link, and
// the surface-surface intersection. Records live on the kernel heap; deleting
// one frees only that record (and what it owns), so a chain is freed record
// by record.
#pragma once

#include "kernel/curves.h"
#include "kernel/geometry.h"
#include "kernel/heap.h"
#include "kernel/splines.h"

class surface;

// A piece of the intersection of two surfaces: a curve, which the record
// owns, from start_param to end_param.
class surf_surf_int : public ACIS_OBJECT {
 public:
  surf_surf_int(curve* cur, double start_param, double end_param, surf_surf_int* next = nullptr)
      : next(next), cur(cur), start_param(start_param), end_param(end_param) {}
  ~surf_surf_int() { delete cur; }
  surf_surf_int(const surf_surf_int&) = delete;
  surf_surf_int& operator=(const surf_surf_int&) = delete;

  surf_surf_int* next;
  curve* cur;
  double start_param, end_param;
};

// How two curves relate on one side of a point where they meet.
enum curve_curve_rel : int {
  cur_cur_unknown = 0,  // not known (nothing beyond an end of either curve)
  cur_cur_normal = 1,   // the curves cross there
  cur_cur_tangent = 2,  // the tangents are parallel there
  cur_cur_coin = 3      // the curves run together on that side
};

// A point where two curves meet, with its parameter on each curve and the
// curves' relation below (low_rel) and above (high_rel) param1.
class curve_curve_int : public ACIS_OBJECT {
 public:
  curve_curve_int(curve_curve_int* next, const position& point, double param1, double param2,
                  curve_curve_rel low = cur_cur_normal, curve_curve_rel high = cur_cur_normal)
      : next(next), int_point(point), param1(param1), param2(param2), low_rel(low), high_rel(high) {}

  curve_curve_int* next;
  position int_point;
  double param1, param2;
  curve_curve_rel low_rel, high_rel;
};

// A point where a curve meets a surface: the curve parameter and the surface
// parameters there.
class curve_surf_int : public ACIS_OBJECT {
 public:
  curve_surf_int(curve_surf_int* next, const position& point, double param, const par_pos& surf_param)
      : next(next), int_point(point), param(param), surf_param(surf_param) {}

  curve_surf_int* next;
  position int_point;
  double param;
  par_pos surf_param;
};

// A parameter where a curve is less smooth, with the order of the first
// derivative that jumps there.
class curve_irregularities : public ACIS_OBJECT {
 public:
  curve_irregularities(curve_irregularities* next, double par, int order) : next(next), par(par), order(order) {}

  curve_irregularities* next;
  double par;
  int order;
};

// The intersection curves of two surfaces inside region, each piece inside
// the box one record, in the order found; null when they do not meet there.
// Curves are fitted to fit_tolerance; lines come back as straights. An OCCT
// failure raises the geometry module's library error.
surf_surf_int* d3_sf_sf_int(const surface& first, const surface& second, const box& region, double fit_tolerance);

class EDGE;
class outcome;
// Where the two edges meet within their ranges, as a new chain (the
// caller's) in increasing param1, parameters those of the edges' curves: a
// crossing as one record, a stretch where they run together as the records
// of its two ends (the side along the stretch cur_cur_coin), a touch where
// the tangents are parallel within resnor as one record tangent on both
// sides. Null when they do not meet.
outcome api_inter_ed_ed(EDGE* edge1, EDGE* edge2, curve_curve_int*& inters);
// The points at which the edges' curves meet (zero distance), within the
// edges when bounded is nonzero, along the whole curves otherwise, in
// increasing param1; a failure hands back no records.
outcome api_intersect_curves(EDGE* edge1, EDGE* edge2, int bounded, curve_curve_int*& inters);
// The points where the spline crosses itself, as a new chain (param1 below
// param2); a stretch along which it runs over itself gives the pair of its
// ends, coincident on the side along it. Null when it does not. A null
// spline raises the invalid argument error.
curve_curve_int* bs3_curve_self_int(bs3_curve cur);
