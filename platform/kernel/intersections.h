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

// A point where two curves meet, with its parameter on each curve.
class curve_curve_int : public ACIS_OBJECT {
 public:
  curve_curve_int(curve_curve_int* next, const position& point, double param1, double param2)
      : next(next), int_point(point), param1(param1), param2(param2) {}

  curve_curve_int* next;
  position int_point;
  double param1, param2;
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
