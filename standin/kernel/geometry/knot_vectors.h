// Full knot vectors split into OCCT's distinct knots and multiplicities.
// Internal to the kernel stand-in (includes OCCT).
#pragma once

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>

struct knot_vector {
  TColStd_Array1OfReal knots;
  TColStd_Array1OfInteger mults;
};

// The distinct knots and their multiplicities of a full knot vector, checked
// against the degree (>= 1) and the number of control points (> degree,
// num_knots = num_ctrlpts + degree + 1, knots non-decreasing, weights all
// above 0 when given); bad data raise the api module's invalid argument
// error.
knot_vector check_and_split(int degree, int num_ctrlpts, const void* ctrlpts, const double* weights, int num_knots,
                            const double* knots);
