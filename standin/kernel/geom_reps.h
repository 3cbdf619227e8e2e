// The OCCT geometry behind the kernel's curve and surface definitions.
// Internal to the kernel stand-in (includes OCCT).
#pragma once

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Surface.hxx>

#include "kernel/surfaces.h"

struct surface_rep {
  Handle(Geom_Surface) s;
};
struct bs3_curve_rep {
  Handle(Geom_BSplineCurve) c;
};
struct bs2_curve_rep {
  Handle(Geom2d_BSplineCurve) c;
};

// A definition over an OCCT surface or B-spline (which it then holds).
surface* make_surface(const Handle(Geom_Surface) & s);
bs3_curve make_bs3_curve(const Handle(Geom_BSplineCurve) & c);

