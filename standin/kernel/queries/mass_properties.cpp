// Volume and surface mass properties of bodies and their parts, principal
// moments and axes, plane area properties of planar faces, and the faces'
// attached display meshes.
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <ShapeUpgrade_ShapeDivideAngle.hxx>
#include <ShapeUpgrade_ShapeDivideArea.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <math_Jacobi.hxx>
#include <math_Matrix.hxx>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/model/testing_state.h"

double symmetric_tensor::at(int i, int j) const {
  if (i == j) return e_[i];
  int k = i + j;  // 1: xy, 2: zx, 3: yz
  return k == 1 ? e_[5] : k == 2 ? e_[4] : e_[3];
}

namespace {
bool finite_accuracy(double a) { return a > 0 && std::isfinite(a); }

// The mass and area integrals take 0 as "no accuracy asked for": the
// kernel's default relative accuracy.
constexpr double kDefaultIntegralAccuracy = 1e-6;
double integral_accuracy(double a) { return a == 0 ? kDefaultIntegralAccuracy : a; }

// The face as its shell holds it, in model coordinates.
TopoDS_Shape oriented_face(const FACE* f) {
  TopoDS_Shape s = bound_shape(f).Oriented(f->sense() == REVERSED ? TopAbs_REVERSED : TopAbs_FORWARD);
  return model_shape(f->owning_body(), s);
}

TopoDS_Shape shell_shape(const SHELL* shell) {
  BRep_Builder b;
  TopoDS_Shell s;
  b.MakeShell(s);
  for (FACE* f = shell->first_face(); f; f = f->next_face()) b.Add(s, oriented_face(f));
  s.Closed(BRep_Tool::IsClosed(s));
  return s;
}

// The shape of a body, lump, shell or face in model coordinates.
TopoDS_Shape measured_shape(const ENTITY* e) {
  if (!e) raise_api_error(1);
  if (is_BODY(e)) return model_shape(static_cast<const BODY*>(e));
  auto* t = dynamic_cast<const TOPOLOGY*>(e);
  if (!t || !t->owning_body()) raise_api_error(2);
  if (is_FACE(e)) return oriented_face(static_cast<const FACE*>(e));
  BRep_Builder b;
  TopoDS_Compound c;
  b.MakeCompound(c);
  if (is_SHELL(e)) {
    b.Add(c, shell_shape(static_cast<const SHELL*>(e)));
  } else if (is_LUMP(e)) {
    for (SHELL* s = static_cast<const LUMP*>(e)->shell(); s; s = s->next()) b.Add(c, shell_shape(s));
  } else {
    raise_api_error(2);
  }
  return c;
}

bool has_closed_shell(const TopoDS_Shape& s) {
  if (TopExp_Explorer(s, TopAbs_SOLID).More()) return true;
  for (TopExp_Explorer x(s, TopAbs_SHELL); x.More(); x.Next())
    if (x.Current().Closed()) return true;
  return false;
}

// How far two integrations of the same shape differ, relative to each
// integral's size: the mass, the first moments (against the centroid's
// distance from the origin or the radius of gyration, whichever is larger)
// and every element of the inertia matrix (against its trace).
double relative_difference(const GProp_GProps& a, const GProp_GProps& b) {
  const double mass = std::fabs(a.Mass());
  if (mass == 0) return std::fabs(b.Mass()) == 0 ? 0 : 1;
  double d = std::fabs(a.Mass() - b.Mass()) / mass;
  const gp_Mat ia = a.MatrixOfInertia(), ib = b.MatrixOfInertia();
  const double trace = std::fabs(ia(1, 1) + ia(2, 2) + ia(3, 3));
  const double reach = std::max(a.CentreOfMass().XYZ().Modulus(), std::sqrt(trace / (2 * mass)));
  if (reach > 0) d = std::max(d, a.CentreOfMass().Distance(b.CentreOfMass()) / reach);
  if (trace > 0)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) d = std::max(d, std::fabs(ia(i, j) - ib(i, j)) / trace);
  return d;
}

GProp_GProps gauss_integration(const TopoDS_Shape& s, bool volume) {
  GProp_GProps g;
  if (volume)
    BRepGProp::VolumeProperties(s, g, Standard_True);
  else
    BRepGProp::SurfaceProperties(s, g);
  return g;
}

// Whether a face lies on a surface that is neither a plane nor one of
// revolution of the elementary kinds.
bool has_free_form_face(const TopoDS_Shape& s, int& faces) {
  bool any = false;
  faces = 0;
  for (TopExp_Explorer x(s, TopAbs_FACE); x.More(); x.Next(), ++faces) {
    switch (BRepAdaptor_Surface(TopoDS::Face(x.Current()), Standard_False).GetType()) {
      case GeomAbs_Plane: case GeomAbs_Cylinder: case GeomAbs_Cone: case GeomAbs_Sphere: case GeomAbs_Torus:
        break;
      default:
        any = true;
    }
  }
  return any;
}

// The shape with its faces cut finer the higher the round: faces of
// revolution into turns of 90 degrees / 2^round, and, when it has free-form
// faces, every face into pieces of at most a quarter of its mean area /
// 4^round. Null when nothing was cut.
TopoDS_Shape divided(const TopoDS_Shape& s, int round) {
  TopoDS_Shape out;
  ShapeUpgrade_ShapeDivideAngle turns(M_PI / 2 / (1 << round), s);
  if (turns.Perform() && !turns.Result().IsNull()) out = turns.Result();
  int faces = 0;
  if (has_free_form_face(s, faces) && faces > 0) {
    GProp_GProps area;
    BRepGProp::SurfaceProperties(s, area);
    ShapeUpgrade_ShapeDivideArea pieces(out.IsNull() ? s : out);
    pieces.MaxArea() = std::fabs(area.Mass()) / (4.0 * faces) / (1 << (2 * round));
    if (pieces.Perform() && !pieces.Result().IsNull()) out = pieces.Result();
  }
  return out;
}

// Volume (closed shells) or surface integrals by fixed-order Gauss
// integration, with an error estimate that covers all of them: the
// integration is repeated on the shape with its faces cut finer (divided),
// round by round, until two successive results agree to the accuracy in the
// mass, the first moments and every element of the inertia matrix (four
// rounds at most). The last result is kept; the difference of the last two
// is returned as its relative error. A shape of planes only is integrated
// exactly at once.
double measure(const TopoDS_Shape& s, GProp_GProps& g, double eps, bool volume) {
  GProp_GProps previous = gauss_integration(s, volume);
  double estimate = 0;
  for (int round = 0; round < 4; ++round) {
    const TopoDS_Shape finer_shape = divided(s, round);
    if (finer_shape.IsNull()) break;
    GProp_GProps finer = gauss_integration(finer_shape, volume);
    estimate = relative_difference(finer, previous);
    previous = finer;
    if (estimate <= eps) break;
  }
  g = previous;
  return estimate;
}

double measure(const TopoDS_Shape& s, GProp_GProps& g, double eps) { return measure(s, g, eps, has_closed_shell(s)); }

// The eigenvalues (ascending) and unit eigenvectors of a symmetric matrix.
void eigen(const double m[3][3], double values[3], vector vectors[3]) {
  math_Matrix a(1, 3, 1, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a(i + 1, j + 1) = m[i][j];
  math_Jacobi jacobi(a);
  if (!jacobi.IsDone()) raise_geometry_error(0);
  std::array<int, 3> order = {1, 2, 3};
  std::sort(order.begin(), order.end(), [&](int x, int y) { return jacobi.Value(x) < jacobi.Value(y); });
  for (int k = 0; k < 3; ++k) {
    values[k] = jacobi.Value(order[k]);
    math_Vector v(1, 3);
    jacobi.Vector(order[k], v);
    vectors[k] = vector(v(1), v(2), v(3));
  }
}
}  // namespace

outcome api_body_mass_pr(BODY* body, const position&, const unit_vector& direction, int selector,
                         double requested_accuracy, double& volume, position& centre, tensor& inertia,
                         double principal_moments[3], unit_vector principal_axes[3], double& achieved,
                         bool sheets_as_solids) {
  requested_accuracy = integral_accuracy(requested_accuracy);
  return api_call("api_body_mass_pr", bb_none, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    if (!finite_accuracy(requested_accuracy) || selector < 0 || selector > 2 || sheets_as_solids ||
        direction.is_zero(get_resnor()))
      raise_api_error(2);
    volume = 0;
    centre = position();
    inertia = tensor();
    for (int i = 0; i < 3; ++i) principal_moments[i] = 0, principal_axes[i] = unit_vector();
    double estimate = 0;
    TopoDS_Shape shape = model_shape(body);
    if (!shape.IsNull())
      occt_guard([&] {
        GProp_GProps g;
        estimate = measure(shape, g, requested_accuracy, true);
        volume = g.Mass();
        if (volume == 0 || selector == 2) return;
        centre = from_occ(g.CentreOfMass());
        if (selector == 1) return;
        gp_Mat m = g.MatrixOfInertia();
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) inertia.element(i, j) = m(i + 1, j + 1);
        GProp_PrincipalProps p = g.PrincipalProperties();
        p.Moments(principal_moments[0], principal_moments[1], principal_moments[2]);
        principal_axes[0] = unit_vector(from_occ(gp_Vec(p.FirstAxisOfInertia())));
        principal_axes[1] = unit_vector(from_occ(gp_Vec(p.SecondAxisOfInertia())));
        principal_axes[2] = unit_vector(from_occ(gp_Vec(p.ThirdAxisOfInertia())));
      });
    achieved = reported_accuracy("api_body_mass_pr", requested_accuracy, estimate);
  });
}

// --- QVR_MASSPROP ----------------------------------------------------------------

namespace {
// Runs take(shape, g) over the entity's shape in OCCT's guard when it has
// one; the accuracy reached (OCCT's estimate, or what the test interface
// set) is recorded under the function's name.
template <class F>
double measured(const char* function, const ENTITY* entity, double accuracy, F&& take) {
  accuracy = integral_accuracy(accuracy);
  if (!finite_accuracy(accuracy)) raise_api_error(2);
  TopoDS_Shape s = measured_shape(entity);
  double estimate = 0;
  if (!s.IsNull())
    occt_guard([&] {
      GProp_GProps g;
      estimate = take(s, g);
    });
  return reported_accuracy(function, accuracy, estimate);
}
}  // namespace

outcome QVR_MASSPROP::compute_area(double& area, double& achieved) {
  area = achieved = 0;
  const char* name = "QVR_MASSPROP::compute_area";
  return api_call(name, bb_none, [&] {
    achieved = measured(name, entity_, accuracy_, [&](const TopoDS_Shape& s, GProp_GProps& g) {
      double err = std::fabs(BRepGProp::SurfaceProperties(s, g, integral_accuracy(accuracy_)));
      area = g.Mass();
      return err;
    });
  });
}

outcome QVR_MASSPROP::compute_surface_cog(double& area, position& centre, double& achieved) {
  area = achieved = 0;
  centre = position();
  const char* name = "QVR_MASSPROP::compute_surface_cog";
  return api_call(name, bb_none, [&] {
    achieved = measured(name, entity_, accuracy_, [&](const TopoDS_Shape& s, GProp_GProps& g) {
      double err = std::fabs(BRepGProp::SurfaceProperties(s, g, integral_accuracy(accuracy_)));
      area = g.Mass();
      if (area != 0) centre = from_occ(g.CentreOfMass());
      return err;
    });
  });
}

outcome QVR_MASSPROP::compute_moments_inertia(double& mass, position& centroid, vector& moments, vector& products,
                                              double& achieved) {
  mass = achieved = 0;
  centroid = position();
  moments = products = vector();
  const char* name = "QVR_MASSPROP::compute_moments_inertia";
  return api_call(name, bb_none, [&] {
    achieved = measured(name, entity_, accuracy_, [&](const TopoDS_Shape& s, GProp_GProps& g) {
      double err = measure(s, g, integral_accuracy(accuracy_));
      mass = g.Mass();
      if (mass == 0) return err;
      centroid = from_occ(g.CentreOfMass());
      gp_Mat m = g.MatrixOfInertia();
      moments = vector(m(1, 1), m(2, 2), m(3, 3));
      products = vector(-m(1, 2), -m(1, 3), -m(2, 3));
      return err;
    });
  });
}

outcome QVR_MASSPROP::principal_moments_inertia(double, const position&, const vector& moments,
                                                const vector& products, double principal[3], unit_vector axes[3]) {
  return api_call("QVR_MASSPROP::principal_moments_inertia", bb_none, [&] {
    const double m[3][3] = {{moments.x(), -products.x(), -products.y()},
                            {-products.x(), moments.y(), -products.z()},
                            {-products.y(), -products.z(), moments.z()}};
    vector v[3];
    occt_guard([&] { eigen(m, principal, v); });
    for (int i = 0; i < 3; ++i) axes[i] = unit_vector(v[i]);
  });
}

// --- mass_property -------------------------------------------------------------------

position mass_property::centroid() const {
  if (volume_ == 0) return position();
  return position(first_.x() / volume_, first_.y() / volume_, first_.z() / volume_);
}

namespace {
void second_moments_about(const mass_property& p, bool about_centroid, double m[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      m[i][j] = p.second_moment().at(i, j);
      if (about_centroid && p.volume() != 0)
        m[i][j] -= p.first_moment().component(i) * p.first_moment().component(j) / p.volume();
    }
}
}  // namespace

vector mass_property::princ_inertias(bool about_centroid) const {
  double m[3][3], values[3];
  vector vectors[3];
  second_moments_about(*this, about_centroid, m);
  occt_guard([&] { eigen(m, values, vectors); });
  return vector(values[0], values[1], values[2]);
}

tensor mass_property::princ_axes(bool about_centroid) const {
  double m[3][3], values[3];
  vector vectors[3];
  second_moments_about(*this, about_centroid, m);
  occt_guard([&] { eigen(m, values, vectors); });
  tensor t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.element(i, j) = vectors[i].component(j);
  return t;
}

// --- plane area properties ----------------------------------------------------------------

namespace {
void check_planar_face(const FACE* face, double req_rel_accy) {
  if (!face) raise_api_error(1);
  if (!is_FACE(face)) raise_api_error(2);
  if (!face->owning_body()) raise_topology_error(9);
  if (!finite_accuracy(req_rel_accy)) raise_api_error(2);
  Handle(Geom_Surface) s = BRep_Tool::Surface(bound_shape(face));
  if (s.IsNull() || !GeomLib_IsPlanarSurface(s, get_resabs()).IsPlanar()) raise_topology_error(5);
}
}  // namespace

void planar_face_pr(const FACE* face, double req_rel_accy, double& area, position& centroid, double& est_rel_accy) {
  check_planar_face(face, req_rel_accy);
  occt_guard([&] {
    GProp_GProps g;
    double err = BRepGProp::SurfaceProperties(oriented_face(face), g, req_rel_accy);
    area = g.Mass();
    centroid = from_occ(g.CentreOfMass());
    est_rel_accy = reported_accuracy("planar_face_pr", req_rel_accy, std::fabs(err));
  });
}

area_property face_area_prop(const FACE* face, double req_rel_accy, double& est_rel_accy, position& origin,
                             unit_vector& x_axis, unit_vector& y_axis) {
  check_planar_face(face, req_rel_accy);
  return occt_guard([&] {
    const TopoDS_Face f = TopoDS::Face(oriented_face(face));
    gp_Pln pln = BRepAdaptor_Surface(f, Standard_False).Plane();
    gp_Dir n = pln.Axis().Direction();
    if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
    gp_Dir x = pln.XAxis().Direction();
    gp_Dir y = n.Crossed(x);
    origin = from_occ(pln.Location());
    x_axis = from_occ(x);
    y_axis = from_occ(y);
    GProp_GProps g;
    est_rel_accy = reported_accuracy("face_area_prop", req_rel_accy,
                                     std::fabs(BRepGProp::SurfaceProperties(f, g, req_rel_accy)));
    const double a = g.Mass();
    if (a == 0) return area_property();
    // Second moments about the centroid from the inertia matrix, moved to
    // the origin, then read in the frame (u, v, w along x, y, n).
    gp_Mat inertia = g.MatrixOfInertia();
    const double trace = inertia(1, 1) + inertia(2, 2) + inertia(3, 3);
    const gp_Vec d(pln.Location(), g.CentreOfMass());
    double s[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        s[i][j] = (i == j ? trace / 2 : 0) - inertia(i + 1, j + 1) + a * d.Coord(i + 1) * d.Coord(j + 1);
    const gp_Dir axes[3] = {x, y, n};
    auto in_frame = [&](int p, int q) {
      double v = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) v += axes[p].Coord(i + 1) * s[i][j] * axes[q].Coord(j + 1);
      return v;
    };
    symmetric_tensor second(in_frame(0, 0), in_frame(1, 1), in_frame(2, 2), in_frame(1, 2), in_frame(2, 0),
                            in_frame(0, 1));
    return area_property(a, a * d.Dot(gp_Vec(x)), a * d.Dot(gp_Vec(y)), second);
  });
}

// --- attached meshes ------------------------------------------------------------------------

int ATTRIB_EYE_TYPE = new_entity_type();
int ATTRIB_EYE_ATTACHED_MESH_TYPE = new_entity_type();

ATTRIB_EYE_ATTACHED_MESH::ATTRIB_EYE_ATTACHED_MESH(ENTITY* owner, MESH* mesh, unsigned app_id, unsigned user_id)
    : ATTRIB(owner), mesh_(mesh), app_id_(app_id), user_id_(user_id) {}

// A mesh no longer fits an owner that changed.
void ATTRIB_EYE_ATTACHED_MESH::split_owner(ENTITY*) {
  delete mesh_;
  mesh_ = nullptr;
}
void ATTRIB_EYE_ATTACHED_MESH::merge_owner(ENTITY*, bool) {
  delete mesh_;
  mesh_ = nullptr;
}
void ATTRIB_EYE_ATTACHED_MESH::trans_owner(const transf&) {
  delete mesh_;
  mesh_ = nullptr;
}

ATTRIB_EYE_ATTACHED_MESH::~ATTRIB_EYE_ATTACHED_MESH() { delete mesh_; }

int ATTRIB_EYE_ATTACHED_MESH::identity(int level) const {
  if (level == 0 || level == 3) return ATTRIB_EYE_ATTACHED_MESH_TYPE;
  if (level == 2 || level == -1) return ATTRIB_EYE_TYPE;
  if (level > 3) return -1;
  return ATTRIB::identity(level < 0 ? level + 2 : level);
}
