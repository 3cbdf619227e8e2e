// Shapes shared by the sweeps of faces and of profiles with options.
// Internal to the kernel stand-in (includes OCCT).
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

// A solid with positive volume, checked; raises for an invalid one.
void check_solid(TopoDS_Shape& solid);
// The planar face swept along n by distance (> 0) with its sides leaning
// outwards by draft_angle (inwards when negative): ruled between the face's
// wire and its sharp-cornered offset for a face of one wire, OCCT's draft
// prism (outward corners rounded) for a face with holes; checked.
TopoDS_Shape drafted_prism(const TopoDS_Face& f, const gp_Dir& n, double distance, double draft_angle);
