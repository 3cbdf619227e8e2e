// Auxiliary spines that turn a swept profile and the scale a second rail
// gives it, for sweeps with options. Internal to the kernel stand-in
// (includes OCCT).
#pragma once

#include <Geom_Curve.hxx>
#include <Law_Function.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <vector>

#include "kernel/sweep_options.h"

class EDGE;
namespace Yvk {
class transf;
}
using Yvk::transf;

// An edge of a path in chain order, and whether the chain runs against it.
struct path_edge {
  EDGE* edge;
  bool reversed;
};

gp_Pnt start_of(const TopoDS_Wire& w);
double wire_length(const TopoDS_Shape& w);
// The part of the wire between the arc lengths s0 < s1 from its start, its
// edges at the ends cut at those lengths.
TopoDS_Wire wire_between(const TopoDS_Wire& w, double s0, double s1);
// The arc length from the wire's start to its point nearest p.
double length_to_nearest(const TopoDS_Wire& w, const gp_Pnt& p);
// Beside each path edge (in body coordinates, moved by t when given) at the
// offset along its rail law's direction (one law per edge, in chain order).
TopoDS_Wire rail_law_spine(const std::vector<path_edge>& path, const transf* t, const sweep_options& o,
                           double offset);
// Beside the path at the offset, along its minimum-rotation frame turned by
// the twist in proportion to the length covered.
TopoDS_Wire twist_spine(const TopoDS_Wire& spine, double twist, double offset);
// The rail's distance from the path in the path's normal planes, relative
// to its distance at the start, over the path's fraction [0, 1].
Handle(Law_Function) rail_distance_law(const TopoDS_Wire& spine, const TopoDS_Wire& rail);
// The curves of a rail's edges, trimmed; raises for a rail without any.
std::vector<Handle(Geom_Curve)> rail_curves(const TopoDS_Wire& rail);
// Where the path's normal plane at p (its tangent there) meets the rail
// nearest p; the nearest point of the rail where it does not meet it.
gp_Pnt rail_point(const std::vector<Handle(Geom_Curve)>& rails, const gp_Pnt& p, const gp_Vec& tangent);
