// Surfaces as B-spline surfaces: the conversion of a surface definition over
// a region, and the data of a bs3 surface in arrays.
#pragma once

#include "kernel/geometry.h"
#include "kernel/spline_surfaces.h"

class surface;

// A new B-spline surface (the caller's) of the surface over its parameter
// range, a direction without bounds limited to the parameters of the region
// box's corners; exact for planes, cones, spheres, tori and B-splines
// (actual_tol 0), else fitted to tol (actual_tol the fit reached).
// param_transf is kept for the kernel's signature and must be null. An empty
// region or a surface that cannot be converted raises the geometry error.
bs3_surface bs3_surface_make_sur(const surface& sur, const box& region, double tol, double& actual_tol,
                                 const void* param_transf = nullptr);

// Forms of a direction: 0 open, 1 closed (its ends meet), 2 periodic. Pole
// codes: 0 none, 1 the start of the direction shrinks to a point, 2 its end,
// 3 both.
//
// The surface's definition in new[] arrays the caller frees (weights null
// unless rational in a direction); control point (i, j) at i * num_v + j; a
// periodic direction (form 2) in the stored form of kernel/spline_surfaces.h
// (its first degree rows repeated, num + degree + 1 knots), the others with
// the full knot vectors of the bs3 curve routines. dim is 3. The data of
// bs3_surface_make_sur have no periodic direction: a periodic surface comes
// out of it in its clamped form over one period.
void bs3_surface_to_array(bs3_surface sur, int& dim, int& rational_u, int& rational_v, int& form_u, int& form_v,
                          int& pole_u, int& pole_v, int& num_u, int& num_v, position*& ctrlpts, double*& weights,
                          int& degree_u, int& num_knots_u, double*& knots_u, int& degree_v, int& num_knots_v,
                          double*& knots_v);
