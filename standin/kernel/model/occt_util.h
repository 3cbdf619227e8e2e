// Conversions between kernel values and OCCT's, and the guard that turns
// OCCT failures into kernel errors. Internal to the kernel stand-in.
#pragma once

#include <Standard_Failure.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include "standin/kernel/model/api_call.h"
#include "kernel/geometry.h"

inline gp_Pnt to_occ(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
inline gp_Vec to_occ(const vector& v) { return gp_Vec(v.x(), v.y(), v.z()); }
inline position from_occ(const gp_Pnt& p) { return position(p.X(), p.Y(), p.Z()); }
inline vector from_occ(const gp_Vec& v) { return vector(v.X(), v.Y(), v.Z()); }
inline unit_vector from_occ(const gp_Dir& d) { return unit_vector(d.X(), d.Y(), d.Z()); }

// The OCCT transformation of a kernel transform (row vectors become columns).
gp_Trsf to_occ(const transf& t);

// Runs OCCT work; a Standard_Failure becomes the library error.
template <class F>
auto occt_guard(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const Standard_Failure&) {
    raise_library_error();
  }
}
