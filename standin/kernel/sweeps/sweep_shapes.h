// Shapes shared by the sweeps of faces and of profiles with options.
// Internal to the kernel stand-in (includes OCCT).
#pragma once

#include <BRepBuilderAPI_TransitionMode.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>
#include <gp_Trsf.hxx>

// A solid with positive volume, checked; raises for an invalid one.
void check_solid(TopoDS_Shape& solid);
// The planar face swept along n by distance (> 0) with its sides leaning
// outwards by draft_angle (inwards when negative): ruled between the face's
// wire and its sharp-cornered offset for a face of one wire, OCCT's draft
// prism (outward corners rounded) for a face with holes; checked.
TopoDS_Shape drafted_prism(const TopoDS_Face& f, const gp_Dir& n, double distance, double draft_angle);

// A draft along a path: the sides lean outwards by angle (inwards when
// negative) from start_dist along the path to end_dist before its end, the
// profile's offset kept as it is before and after.
struct drafted_path {
  double angle = 0, start_dist = 0, end_dist = 0;
  BRepBuilderAPI_TransitionMode transition = BRepBuilderAPI_RightCorner;
};
// The planar profile wire swept along the spine with the draft, its offsets
// in its own plane carried in the path's minimum-rotation frame as the
// sections of one pipe shell; capped when solid. first and last get the
// sweep's end sections.
TopoDS_Shape drafted_pipe(const TopoDS_Wire& spine, const TopoDS_Wire& profile, const drafted_path& d, bool solid,
                          TopoDS_Shape& first, TopoDS_Shape& last);
// The profile wire swept along the spine with the rail as the auxiliary
// spine, stretched in its plane by the rail's distance from the path
// (relative to the start): across the path towards the rail when across,
// and at right angles to that when along; capped when solid.
TopoDS_Shape one_way_scaled_pipe(const TopoDS_Wire& spine, const TopoDS_Wire& rail, const TopoDS_Wire& profile,
                                 bool across, bool along, BRepBuilderAPI_TransitionMode transition, bool solid,
                                 TopoDS_Shape& first, TopoDS_Shape& last);
// The motion that carries what lies at the spine's start along it by the
// arc length s, in its minimum-rotation frame.
gp_Trsf carried_along(const TopoDS_Wire& spine, double s);
