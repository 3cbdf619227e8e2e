// The skinning and lofting interfaces: sections taken when the interface is
// made, guides and a centerline added, the body built through build_loft.
#include <BRepGProp.hxx>
#include <BRepLib_FindSurface.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/occt_util.h"
#include "kernel/lofts.h"
#include "standin/kernel/sweeps/loft_shapes.h"
#include "standin/kernel/sweeps/loft_settings.h"
#include "standin/kernel/sweeps/testing_lofts.h"

namespace {
// Collects the input for a skin or loft and builds a body from it in a separate step. A create
// call makes the interface, copies the caller's options and turns wire bodies or coedge lists into
// sections; the guide and centerline calls then add to the same data. Building reads that data,
// works out a leaving direction for the sections that have one, and hands the request to
// build_loft. The interface stays alive until the delete call, and this counter follows how many
// exist.
int g_live_interfaces = 0;
}

// What both interfaces hold.
struct AcisSLInterface::data {
  std::vector<loft_section> sections;
  std::vector<loft_section> guides;
  std::optional<loft_section> centerline;
  // A copy of the caller's options, so changes the caller makes after creation have no effect
  // here.
  skin_options options;
  bool ruled = false;
  // Sections whose plane's normal the skin leaves along, and directions
  // given for sections (zero: none).
  std::vector<bool> normal_at;
  // Both lists run parallel to sections by index, and either may stay empty, as each is filled by
  // a different way of creating the interface.
  std::vector<vector> directions;
};

// The interface owns its data from here until the destructor, which frees it and lowers the count
// again.
AcisSLInterface::AcisSLInterface() : d_(new data) { ++g_live_interfaces; }
AcisSLInterface::~AcisSLInterface() {
  delete d_;
  --g_live_interfaces;
}

namespace standin::kernel::test {
int live_skin_interfaces() { return g_live_interfaces; }
}  // namespace standin::kernel::test

namespace {
// A wire's centre is weighted by edge length, so splitting an edge in two does not move it.
gp_Pnt centre(const loft_section& s) {
  if (s.point) return s.at;
  GProp_GProps g;
  BRepGProp::LinearProperties(s.wire, g);
  return g.CentreOfMass();
}

AcisSLInterface::data& data_of(AcisSLInterface* obj) {
  if (!obj) raise_api_error(1);
  return obj->sl_data();
}

// The section of a wire body: its point, or its first wire.
loft_section section_of_body(ENTITY* entity) {
  // Error 1 stands for a null pointer throughout these functions, and error 2 for an argument of
  // the wrong kind or number.
  if (!entity) raise_api_error(1);
  if (!is_BODY(entity)) raise_api_error(2);
  auto* body = static_cast<BODY*>(entity);
  const BODY_REP& rep = rep_of(body);
  if (rep.edges.size() == 1 && rep.edges[0] && rep.edges[0]->coedge()) {
    EDGE* e = rep.edges[0];
    // A lone edge without geometry marks a point section, so it goes through its coedge instead of
    // the wire search below. The temporary vector lives until the call returns, which keeps the
    // pointer valid for it.
    if (!e->geometry()) return section_of(std::vector<COEDGE*>{e->coedge()}.data(), 1);
  }
  if (body->lump()) raise_api_error(2);  // a wire body only
  loft_section s;
  TopExp_Explorer wires(model_shape(body), TopAbs_WIRE);
  if (!wires.More()) raise_api_error(2);
  s.wire = TopoDS::Wire(wires.Current());
  // One empty entry is added per edge, so faces stays in step with the edges of the wire.
  for (TopExp_Explorer x(s.wire, TopAbs_EDGE); x.More(); x.Next()) s.faces.emplace_back();
  return s;
}

// The unit normal of a section's plane, turned the way the skin runs on
// from it (towards the next section, or on from the one before).
gp_Vec plane_normal(const AcisSLInterface::data& d, size_t i) {
  const loft_section& s = d.sections[i];
  if (s.point) raise_topology_error(7);  // a point has no plane
  return occt_guard([&] {
    // The negative tolerance makes OCCT use the tolerances of the edges themselves, and the flag
    // accepts planes only, so a wire that does not lie flat ends in the error below.
    BRepLib_FindSurface plane(s.wire, -1, Standard_True);
    if (!plane.Found()) raise_topology_error(5);
    gp_Vec n(GeomAdaptor_Surface(plane.Surface()).Plane().Axis().Direction());
    const bool last = i + 1 == d.sections.size();
    // The last section has no successor and looks back instead, which needs at least two sections.
    // With centres at z = 0, 5 and 10, section 2 takes 5 as there and 10 as here, so on is (0, 0,
    // 5) and a normal of (0, 0, -1) is reversed.
    const gp_Pnt here = centre(s), there = centre(d.sections[last ? i - 1 : i + 1]);
    const gp_Vec on = last ? gp_Vec(there, here) : gp_Vec(here, there);
    if (n.Dot(on) < 0) n.Reverse();
    return n;
  });
}

// Gives one entry per section, left empty where nothing was asked for. The size checks allow for
// lists that were never filled. A direction overrides a plane normal and is scaled to unit length,
// so (0, 0, 4) becomes (0, 0, 1).
std::vector<std::optional<gp_Vec>> section_tangents(const AcisSLInterface::data& d) {
  std::vector<std::optional<gp_Vec>> t(d.sections.size());
  for (size_t i = 0; i < d.sections.size(); ++i) {
    if (i < d.normal_at.size() && d.normal_at[i]) t[i] = plane_normal(d, i);
    if (i < d.directions.size() && d.directions[i].len() > 0) {
      const vector& v = d.directions[i];
      t[i] = gp_Vec(v.x(), v.y(), v.z()).Normalized();
    }
  }
  return t;
}

// A new interface of the kind, handed out in obj.
template <class I>
I* new_interface(I*& obj, const skin_options* opts) {
  obj = new I;
  if (opts) obj->sl_data().options = *opts;
  return obj;
}

// Reads the sections in list order, which is the order the skin runs through them. The list is
// rewound first because its iteration position may have been left anywhere, and fewer than two
// sections are refused.
template <class I>
void take_wires(I* obj, ENTITY_LIST& wires) {
  wires.init();
  for (ENTITY* e = wires.next(); e; e = wires.next()) obj->sl_data().sections.push_back(section_of_body(e));
  if (obj->sl_data().sections.size() < 2) raise_api_error(2);
}
}  // namespace

outcome api_create_si(ENTITY_LIST& wires, AcisSkinningInterface*& obj, ENTITY_LIST&, skin_options* opts) {
  obj = nullptr;
  return api_call("api_create_si", bb_normal, [&] { take_wires(new_interface(obj, opts), wires); });
}

outcome api_create_si(ENTITY_LIST& wires, AcisSkinningInterface*& obj, ENTITY_LIST&, skinning_ruled,
                      skin_options* opts) {
  obj = nullptr;
  return api_call("api_create_si", bb_normal, [&] {
    take_wires(new_interface(obj, opts), wires);
    obj->sl_data().ruled = true;
  });
}

outcome api_create_si(ENTITY_LIST& wires, AcisSkinningInterface*& obj, ENTITY_LIST&, skinning_normals normals,
                      skin_options* opts) {
  obj = nullptr;
  return api_call("api_create_si", bb_normal, [&] {
    take_wires(new_interface(obj, opts), wires);
    AcisSLInterface::data& d = obj->sl_data();
    const size_t n = d.sections.size();
    // front and back rely on take_wires having ensured two sections. For three sections,
    // ends_normal gives true, false, true, while all_normals sets every entry here already.
    d.normal_at.assign(n, normals == all_normals);
    if (normals == first_normal || normals == ends_normal) d.normal_at.front() = true;
    if (normals == last_normal || normals == ends_normal) d.normal_at.back() = true;
  });
}

outcome api_create_si(ENTITY_LIST& wires, AcisSkinningInterface*& obj, ENTITY_LIST&, skin_options* opts, double,
                      double, double, double, const vector&, const vector&) {
  obj = nullptr;
  return api_call("api_create_si", bb_normal, [&] {
    // The wires are read before the refusal, so a bad list is reported with its own error.
    take_wires(new_interface(obj, opts), wires);
    raise_topology_error(7);  // draft angles are not built
  });
}

outcome api_create_li(int count, Loft_Connected_Coedge_List* sections, AcisLoftingInterface*& obj, ENTITY_LIST&,
                      skin_options* opts) {
  obj = nullptr;
  return api_call("api_create_li", bb_normal, [&] {
    if (count < 2 || !sections) raise_api_error(2);
    new_interface(obj, opts);
    for (int i = 0; i < count; ++i) obj->sl_data().sections.push_back(section_of(sections[i]));
    for (int i = 0; i < count; ++i) {
      const vector& v = sections[i].normal;
      // A NaN length would fail the test for a positive one and silently count as no direction,
      // and an infinite one cannot be normalised, so both are refused here.
      if (!std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z())) raise_api_error(2);
      // Zero vectors are stored too, so that indices keep matching the sections.
      obj->sl_data().directions.push_back(v);
    }
  });
}

outcome api_add_guide_curve_sli(AcisSLInterface* obj, Loft_Connected_Coedge_List& guide, int) {
  return api_call("api_add_guide_curve_sli", bb_normal, [&] {
    if (!obj) raise_api_error(1);
    AcisSLInterface::data& d = data_of(obj);
    // One guide is followed; several have no builder here.
    if (!d.guides.empty()) raise_topology_error(7);
    d.guides.push_back(section_of(guide));
  });
}

outcome api_set_centerline_sli(AcisSLInterface* obj, Loft_Connected_Coedge_List& path) {
  return api_call("api_set_centerline_sli", bb_normal, [&] {
    if (!obj) raise_api_error(1);
    // The path is converted before anything is stored, so a failure keeps the earlier centerline.
    // Unlike a guide, a second centerline replaces the first.
    loft_section s = section_of(path);
    if (s.point) raise_api_error(2);
    data_of(obj).centerline = s;
  });
}

outcome api_build_body_sli(AcisSLInterface* obj, BODY*& body) {
  body = nullptr;
  return api_call("api_build_body_sli", bb_normal, [&] {
    if (!obj) raise_api_error(1);
    // Building only reads the interface, so it can be built from again.
    const AcisSLInterface::data& d = data_of(obj);
    loft_request r;
    r.sections = d.sections;
    r.guides = d.guides;
    r.centerline = d.centerline;
    r.solid = d.options.get_solid();
    r.closed = d.options.get_closed();
    r.periodic = d.options.get_periodic();
    r.ruled = d.ruled;
    r.no_twist = d.options.get_no_twist();
    r.tangents = section_tangents(d);
    standin::kernel::test::loft_build_settings s;
    s.maker = "api_build_body_sli";
    s.sections = (int)r.sections.size();
    s.guides = (int)r.guides.size();
    s.centerline = r.centerline.has_value();
    s.ruled = r.ruled;
    s.solid = r.solid;
    s.closed = r.closed;
    s.periodic = r.periodic;
    // Simplify, arc length, align and virtual guides go into this record only; the request to
    // build_loft does not carry them.
    s.simplify = d.options.get_simplify();
    s.arc_length = d.options.get_arc_length();
    s.no_twist = d.options.get_no_twist();
    s.align = d.options.get_align();
    s.virtual_guides = d.options.get_virtualGuides();
    // Noted before the build, so a loft that fails in build_loft is still recorded, whereas a
    // failure in section_tangents comes earlier and leaves no record.
    note_loft_build(s);
    body = loft_body(build_loft(r));
  });
}

// Deleting a null interface does nothing.
outcome api_delete_sli(AcisSLInterface* obj) {
  return api_call("api_delete_sli", bb_none, [&] { delete obj; });
}
