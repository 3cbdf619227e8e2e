// Mass properties of bodies and the checksum texts built on them.
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <math_Matrix.hxx>
#include <sstream>
#include <string>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/model/testing_state.h"

// Measures volume, area and inertia with OCCT's BRepGProp and turns those figures, with entity
// counts and a bounding box, into a checksum text that can be compared part by part. The measuring
// calls check their arguments, fetch a shape through model_shape and run the OCCT work under
// occt_guard. make_checksum builds on the body and area calls; the comparison parses two such
// texts back into number lists and tests the parts a bit mask selects. Writer and parser share
// labels and list lengths, so they must change together.
outcome api_body_mass_pr(BODY* body, mass_props& props, double requested_accuracy) {
  return api_call("api_body_mass_pr", bb_none, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    // Written as !(x > 0) so that NaN is rejected along with zero and negatives; isfinite then
    // catches infinity.
    if (!(requested_accuracy > 0) || !std::isfinite(requested_accuracy)) raise_api_error(2);
    // Reset after the argument checks: a rejected call leaves the caller's props alone, while a
    // body without a shape succeeds with default values.
    props = mass_props();
    TopoDS_Shape shape = model_shape(body);
    if (shape.IsNull()) return;
    occt_guard([&] {
      GProp_GProps g;
      // Standard_True limits the integration to closed shells, so an open sheet adds no volume.
      double err = BRepGProp::VolumeProperties(shape, g, requested_accuracy, Standard_True);
      props.volume = g.Mass();
      props.achieved_accuracy = std::fabs(err);
      // With no volume there is no centre of mass or principal frame to derive, so those fields
      // keep their reset values.
      if (props.volume == 0) return;
      props.centroid = from_occ(g.CentreOfMass());
      gp_Mat m = g.MatrixOfInertia();
      // gp_Mat counts rows and columns from 1, the result array from 0.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) props.inertia[i][j] = m(i + 1, j + 1);
      GProp_PrincipalProps p = g.PrincipalProperties();
      p.Moments(props.principal_moments[0], props.principal_moments[1], props.principal_moments[2]);
      props.principal_axes[0] = unit_vector(from_occ(gp_Vec(p.FirstAxisOfInertia())));
      props.principal_axes[1] = unit_vector(from_occ(gp_Vec(p.SecondAxisOfInertia())));
      props.principal_axes[2] = unit_vector(from_occ(gp_Vec(p.ThirdAxisOfInertia())));
    });
  });
}

outcome api_ent_area(ENTITY* entity, double requested_accuracy, double& area, double& achieved) {
  // Cleared outside api_call so that both outputs are defined even when the call fails.
  area = achieved = 0;
  return api_call("api_ent_area", bb_none, [&] {
    if (!entity) raise_api_error(1);
    TopoDS_Shape shape;
    // A face is measured through its owning body, which model_shape needs; a face without one ends
    // in error 2.
    if (is_BODY(entity))
      shape = model_shape(static_cast<BODY*>(entity));
    else if (is_FACE(entity) && static_cast<FACE*>(entity)->owning_body())
      shape = model_shape(static_cast<FACE*>(entity)->owning_body(), bound_shape(static_cast<FACE*>(entity)));
    else
      raise_api_error(2);
    if (shape.IsNull()) return;
    occt_guard([&] {
      GProp_GProps g;
      // Zero, negative and NaN requests fall back to 1e-6 here, whereas the body and planar face
      // calls reject them.
      double eps = requested_accuracy > 0 ? requested_accuracy : 1e-6;
      achieved = reported_accuracy("api_ent_area", eps, std::fabs(BRepGProp::SurfaceProperties(shape, g, eps)));
      area = g.Mass();
    });
  });
}

outcome api_planar_face_pr(const FACE* face, double req_rel_accy, double& area, position& centroid,
                           double& est_rel_accy) {
  return api_call("api_planar_face_pr", bb_none, [&] {
    if (!face) raise_api_error(1);
    if (!is_FACE(face)) raise_api_error(2);
    if (!face->owning_body()) raise_topology_error(9);
    if (!(req_rel_accy > 0) || !std::isfinite(req_rel_accy)) raise_api_error(2);
    occt_guard([&] {
      const TopoDS_Face& f = bound_shape(face);
      Handle(Geom_Surface) s = BRep_Tool::Surface(f);
      // Planarity is judged on the geometry within resabs, not on the surface's class, so a spline
      // surface that is flat passes too.
      if (s.IsNull() || !GeomLib_IsPlanarSurface(s, get_resabs()).IsPlanar()) raise_topology_error(5);
      GProp_GProps g;
      double err = BRepGProp::SurfaceProperties(model_shape(face->owning_body(), f), g, req_rel_accy);
      // Assigned after the integration, so a call that fails before this point leaves the caller's
      // values untouched.
      area = g.Mass();
      centroid = from_occ(g.CentreOfMass());
      est_rel_accy = std::fabs(err);
    });
  });
}

// --- checksums -------------------------------------------------------------------

namespace {
// Parts of a checksum, in text order, each with the bit that selects it.
struct checksum_parts {
  // parse insists on 8 kinds, 8 counts, 1 volume, 1 area, 3 centroid and 6 box values.
  std::vector<double> kinds, counts, volume, area, centroid, bounds;
};

// How many faces have each kind of surface (plane, cone, sphere, torus,
// spline) and edges each kind of curve (straight, ellipse, intcurve).
std::string geometry_kinds(const BODY_REP& rep) {
  // Slots 0 to 4 count faces and 5 to 7 count edges. A plain cuboid gives 6 0 0 0 0 12 0 0.
  int n[8] = {};
  for (FACE* f : rep.faces)
    if (f && f->geometry()) {
      const int t = f->geometry()->identity(0);
      // Slot 4 takes every surface that is none of the four named types, just as slot 7 does for
      // curves.
      n[t == PLANE_TYPE ? 0 : t == CONE_TYPE ? 1 : t == SPHERE_TYPE ? 2 : t == TORUS_TYPE ? 3 : 4]++;
    }
  for (EDGE* e : rep.edges)
    if (e && e->geometry()) {
      const int t = e->geometry()->identity(0);
      n[t == STRAIGHT_TYPE ? 5 : t == ELLIPSE_TYPE ? 6 : 7]++;
    }
  std::string s;
  for (int v : n) s += " " + std::to_string(v);
  return s;
}

std::string make_checksum(BODY* body) {
  const BODY_REP& rep = rep_of(body);
  // Face, edge and vertex lists may hold null slots, so their size would overstate the count.
  auto live = [](const auto& v) {
    int n = 0;
    for (auto* e : v) n += e != nullptr;
    return n;
  };
  mass_props mp;
  outcome r = api_body_mass_pr(body, mp, 1e-6);
  // Passes the nested call's error number on, so the checksum call fails with the same cause.
  if (!r.ok()) sys_error(r.error_number());
  double area = 0, achieved = 0;
  r = api_ent_area(body, 1e-6, area, achieved);
  if (!r.ok()) sys_error(r.error_number());
  box b = body->bound();
  std::ostringstream s;
  // Ten significant digits keep the rounding of the text far below the 1e-6 tolerance used by
  // same.
  s.precision(10);
  s << "kinds" << geometry_kinds(rep) << " counts " << rep.lumps.size() << " " << rep.shells.size() << " " << live(rep.faces) << " " << rep.loops.size()
    << " " << rep.coedges.size() << " " << live(rep.edges) << " " << live(rep.vertices) << " " << rep.wires.size()
    << " volume " << mp.volume << " area " << area << " centroid " << mp.centroid.x() << ' ' << mp.centroid.y() << ' '
    << mp.centroid.z() << " box " << b.low().x() << ' ' << b.low().y() << ' ' << b.low().z() << ' ' << b.high().x()
    << ' ' << b.high().y() << ' ' << b.high().z();
  return s.str();
}

bool parse(const char* text, checksum_parts& p) {
  // A null text is read as empty and then fails the size test at the end.
  std::istringstream s(text ? text : "");
  std::string word;
  std::vector<double>* part = nullptr;
  while (s >> word) {
    if (word == "kinds")
      part = &p.kinds;
    else if (word == "counts")
      part = &p.counts;
    else if (word == "volume")
      part = &p.volume;
    else if (word == "area")
      part = &p.area;
    else if (word == "centroid")
      part = &p.centroid;
    else if (word == "box")
      part = &p.bounds;
    else if (part) {
      // The whole word must be a number: for "12x" strtod stops at the x and the text is rejected.
      char* end = nullptr;
      double v = std::strtod(word.c_str(), &end);
      if (*end) return false;
      part->push_back(v);
    } else {
      // A word before the first label belongs to no part.
      return false;
    }
  }
  return p.kinds.size() == 8 && p.counts.size() == 8 && p.volume.size() == 1 && p.area.size() == 1 && p.centroid.size() == 3 &&
         p.bounds.size() == 6;
}

// Relative comparison; lengths below resabs count as equal.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
  // Walks by the length of the first list, so the second must be as long; the sizes enforced by
  // parse ensure that.
  for (size_t i = 0; i < a.size(); ++i) {
    // The floor of 1 makes the tolerance absolute for small values and relative for large ones:
    // 1000 and 1000.0005 match, as 0.0005 is below 0.001. Counts that differ by one stay distinct
    // below a million.
    double scale = std::max(1.0, std::max(std::fabs(a[i]), std::fabs(b[i])));
    if (std::fabs(a[i] - b[i]) > 1e-6 * scale) return false;
  }
  return true;
}

// The size includes the terminating zero. The caller owns the array and releases it with delete[].
char* copy_text(const std::string& s) {
  char* t = new char[s.size() + 1];
  std::memcpy(t, s.c_str(), s.size() + 1);
  return t;
}
}  // namespace

outcome api_entity_checksum(ENTITY* entity, char*& text, int) {
  text = nullptr;
  return api_call("api_entity_checksum", bb_none, [&] {
    if (!entity) raise_api_error(1);
    if (!is_BODY(entity)) raise_api_error(3);
    text = copy_text(make_checksum(static_cast<BODY*>(entity)));
  });
}

outcome api_compare_entity_checksums(const char* first, const char* second, int mask, int& differ, char*& text) {
  text = nullptr;
  return api_call("api_compare_entity_checksums", bb_none, [&] {
    checksum_parts a, b;
    if (!parse(first, a) || !parse(second, b)) raise_api_error(2);
    std::string report;
    // Appends the name of each selected part that differs, separated by spaces, for example
    // "volume centroid".
    auto check = [&](int bit, const char* name, const std::vector<double>& x, const std::vector<double>& y) {
      if ((mask & (1 << bit)) && !same(x, y)) report += std::string(report.empty() ? "" : " ") + name;
    };
    check(0, "kinds", a.kinds, b.kinds);
    check(1, "counts", a.counts, b.counts);
    check(2, "volume", a.volume, b.volume);
    check(3, "area", a.area, b.area);
    check(4, "centroid", a.centroid, b.centroid);
    check(5, "box", a.bounds, b.bounds);
    differ = report.empty() ? 0 : 1;
    // When nothing differs the text stays null.
    if (differ) text = copy_text(report);
  });
}

QVR_DEBUG::entity_checksum::~entity_checksum() { delete[] text_; }

outcome QVR_DEBUG::entity_checksum::set(ENTITY* entity, bool) {
  // The old text goes first and the pointer is nulled, so a failed call leaves no dangling text
  // for the destructor to delete again.
  delete[] text_;
  text_ = nullptr;
  return api_entity_checksum(entity, text_, 0);
}

outcome entity_checksum_compare::compare(const QVR_DEBUG::entity_checksum& first,
                                         const QVR_DEBUG::entity_checksum& second, bool& same_shape) {
  same_shape = false;
  // Shape selects bits 0, 1 and 5 (35), mass properties bits 2, 3 and 4 (28), both together 63.
  // With neither the mask is 0, and two well-formed texts count as the same.
  int mask = (shape_ ? 1 | (1 << 1) | (1 << 5) : 0) | (massprops_ ? (1 << 2) | (1 << 3) | (1 << 4) : 0);
  int differ = 1;
  char* text = nullptr;
  outcome r = api_compare_entity_checksums(first.text(), second.text(), mask, differ, text);
  delete[] text;
  // A failed comparison reports false together with its error outcome, so callers must check the
  // outcome to tell it from a real difference.
  if (r.ok()) same_shape = differ == 0;
  return r;
}
