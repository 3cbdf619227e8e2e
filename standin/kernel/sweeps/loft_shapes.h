// Cross sections of lofts as OCCT shapes, and the loft builders shared by
// the skinning interfaces and the loft classes. Internal to the kernel
// stand-in (includes OCCT).
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <optional>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "kernel/lofts.h"
#include "kernel/topology.h"

// A section in model coordinates: a point, or a wire of edges in chain
// order, each with the face it bounds (null for a wire's edge).
struct loft_section {
  bool point = false;
  gp_Pnt at;
  TopoDS_Wire wire;
  std::vector<TopoDS_Face> faces;
  std::vector<COEDGE*> coedges;
  bool closed() const;
};

// The section of a coedge chain; raises api error 2 for an empty chain,
// a coedge of no body or edges that do not join.
loft_section section_of(COEDGE* const* coedges, int count);
loft_section section_of(const QVR_LOFT_COMMON::SECTION& s);
loft_section section_of(const Loft_Connected_Coedge_List& list);

// What one loft is made of. end_continuity: 0 none, 1 tangent, 2 curvature
// to the faces of the first and last section.
struct loft_request {
  std::vector<loft_section> sections;
  std::vector<loft_section> guides;
  std::optional<loft_section> centerline;
  bool solid = false, ruled = false, closed = false, periodic = false;
  // The sections' starts matched to the least twist (open lofts).
  bool no_twist = true;
  int end_continuity[2] = {0, 0};
  // The skin's tangent across each section where one is prescribed (by
  // section, in order; empty for none): its direction and size.
  std::vector<std::optional<gp_Vec>> tangents;
  // A point end (0 first, 1 last) with the normal of the plane the skin
  // meets it tangent to, and its bulge (the tangents' size, 1 natural).
  std::optional<gp_Vec> point_normal[2];
  double point_bulge[2] = {1, 1};
};

// The loft's shape: through the sections (OCCT's section lofter), along
// the centerline or the one guide (its pipe shell), or, with end
// conditions, the four-sided filling between two open sections. Raises
// topology error 7 for what this kernel does not build and geometry error
// 0 when OCCT fails; polls the interrupt checker.
TopoDS_Shape build_loft(const loft_request& request);

// The skin through wire sections with the tangents where given (one per
// section): each pole column of the compatible sections interpolated with
// them; a point end with its plane normal is met tangent to that plane;
// capped into a solid when solid. Raises topology error 7 for other point
// sections and sections whose weights differ.
TopoDS_Shape interpolated_skin(const loft_request& r, const std::vector<std::optional<gp_Vec>>& tangents,
                               bool solid);

// The face a coedge's edge bounds, in model coordinates (null for none).
TopoDS_Face face_of(COEDGE* coedge);

// A new body of the shape (a solid, shell or face).
BODY* loft_body(const TopoDS_Shape& shape);
