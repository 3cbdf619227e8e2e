// The OCCT geometry behind the kernel's curve and surface definitions, and
// the shape edits behind vertex moves and edge ranges. Internal to the kernel
// stand-in (includes OCCT).
#pragma once

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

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
// The B-spline of a bs3 surface and its truly periodic view per direction.
struct bs3_surface_rep {
  Handle(Geom_BSplineSurface) s;
  bool truly_u = false, truly_v = false;
};

// The OCCT circle (ratio 1) or ellipse with the centre, normal, major axis
// (its length the major radius) and ratio of minor to major radius, by the
// angle from the major axis, as the kernel's ellipses are parameterised.
Handle(Geom_Curve)
    make_occ_ellipse(const position& centre, const vector& normal, const vector& major_axis, double ratio);

class curve;
// The OCCT curve with the parameters of the definition: a line by length
// from its root, an ellipse by angle from its major axis, an intcurve by the
// parameters of its B-spline. The view shares an intcurve's B-spline (for
// queries); the copy is the shape's own (for edges). A curve without
// geometry raises the invalid argument error.
Handle(Geom_Curve) occ_curve_view(const curve& c);
Handle(Geom_Curve) occ_curve_copy(const curve& c);

// An ellipse of any nonzero ratio as an OCCT curve by the kernel's angle
// (make_occ_ellipse gives it for ratios outside (0, 1]): a negative ratio
// as OCCT's ellipse about the turned normal, marked; a ratio above 1 as a
// curve of our own (which the saved OCCT geometry cannot hold: callers
// normalise such ratios). given_ellipse reads such a curve's data back as
// given (false for any other curve).
Handle(Geom_Curve) make_ratio_ellipse(const position& centre, const vector& normal, const vector& major_axis,
                                      double ratio);
bool given_ellipse(const Handle(Geom_Curve) & c, position& centre, unit_vector& normal, vector& major,
                   double& ratio);
// Whether the edge runs on a curve of our own that the saved OCCT geometry
// cannot hold (an ellipse of ratio above 1).
bool unsavable_curve(const TopoDS_Edge& edge);
// Puts a curve on an edge of a body's shape, keeping its range; a roll-back
// puts the old one back.
class EDGE;
void put_curve(EDGE* edge, const Handle(Geom_Curve) & c);

// The side of a cone with elliptical sections: its data (base centre, axis,
// major axis at the base, ratio, sine and cosine of the half angle) when the
// surface is one (false for any other surface); and the solid frustum of the
// base radii along x and y and the top radius (> 0) along x, the side such
// a surface.
bool given_cone(const Handle(Geom_Surface) & s, position& centre, unit_vector& axis, vector& major, double& ratio,
                double& sine, double& cosine);
TopoDS_Shape elliptical_frustum(double height, double radius1, double radius2, double top);

// A definition over an OCCT surface or B-spline (which it then holds).
// A spline (kernel/surfaces.h) for a surface of spline_type.
surface* make_surface(const Handle(Geom_Surface) & s);
// The code surface::type() gives for the OCCT surface.
int occ_surface_type(const Handle(Geom_Surface) & s);
bs3_curve make_bs3_curve(const Handle(Geom_BSplineCurve) & c);
// The OCCT B-spline of a bs3 curve; null raises the invalid argument error.
const Handle(Geom_BSplineCurve) & bs3_spline(bs3_curve cur);
// Data over the B-spline, which they then share.
bs3_surface make_bs3_surface(const Handle(Geom_BSplineSurface) & s);
// Puts the surface on a face that no body holds (a copy): its edges keep
// their parameter-space curves on it and have their curves made again from
// them, the vertices moving to the curves' ends. (face_surface_write.cpp)
void put_surface_on_face(const TopoDS_Face& face, const Handle(Geom_Surface) & s);

class EDGE;
class VERTEX;
class COEDGE;
class FACE;
// OCCT's curve of the coedge's edge on the face, with the edge curve's
// parameters and range (first, last); the seam's side is the coedge's. Null
// when it has none.
Handle(Geom2d_Curve) occ_pcurve(const COEDGE* coedge, const FACE* face, double& first, double& last);
// Moves the vertex in its body's shape and binds the body's graph again,
// every entity kept; undoable in the open bulletin board.
void move_vertex_in_shape(VERTEX* vertex, const position& p);
// Sets the edge's parameter range in its body's shape, likewise.
void set_edge_range_in_shape(EDGE* edge, double start, double end);
// True when the edge is bound to a sub-shape of its body's shape.
bool edge_in_shape(const EDGE* edge);

// The edges whose curve equations hold B-splines: a change made in place to
// such a B-spline by the curve edits is written through to the edge (its
// curve, range and vertices), undoably in the open bulletin board.
void note_edge_spline(bs3_curve cur, EDGE* edge);
void forget_edge_spline(const bs3_curve_def* cur);
EDGE* spline_edge(bs3_curve cur);
void spline_changed(bs3_curve cur);
