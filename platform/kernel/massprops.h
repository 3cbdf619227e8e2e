// Mass and area properties: the volume query with its selector, the
// mass-property interface of bodies and their parts, mass-property values
// with their principal axes, the plane area properties of planar faces, and
// the mesh attribute that faces carry for display.
#pragma once

#include "kernel/attrib.h"
#include "kernel/geometry.h"
#include "kernel/meshes.h"
#include "kernel/outcome.h"
#include "kernel/topology.h"

// A symmetric 3 x 3 tensor, elements (xx, yy, zz, yz, zx, xy).
class symmetric_tensor {
 public:
  symmetric_tensor() = default;
  symmetric_tensor(double xx, double yy, double zz, double yz, double zx, double xy) : e_{xx, yy, zz, yz, zx, xy} {}
  double element(int k) const { return e_[k]; }
  void set_element(int k, double v) { e_[k] = v; }
  // Row i, column j (0..2).
  double at(int i, int j) const;

 private:
  double e_[6] = {0, 0, 0, 0, 0, 0};
};

// A 3 x 3 tensor, rows then columns.
class tensor {
 public:
  double element(int i, int j) const { return m_[i][j]; }
  double& element(int i, int j) { return m_[i][j]; }

 private:
  double m_[3][3] = {};
};

// Volume properties of the closed shells of a body in model coordinates:
// the volume, centre of gravity, inertia tensor about the centre of gravity
// (moments on the diagonal, products negated off it), principal moments and
// axes, to the requested relative accuracy (> 0), the accuracy reached in
// achieved. root and direction are where and along what the kernel projects
// (kept for its signature); selector 0 computes everything, 1 the volume and
// centre, 2 the volume only (the rest is zero). sheets_as_solids is kept for
// the signature and must be false: open shells add nothing.
outcome api_body_mass_pr(BODY* body, const position& root, const unit_vector& direction, int selector,
                         double requested_accuracy, double& volume, position& centre, tensor& inertia,
                         double principal_moments[3], unit_vector principal_axes[3], double& achieved,
                         bool sheets_as_solids = false);

// Second moments of a mass (the integrals of x x, y y, z z, y z, z x, x y),
// with its volume and first moment, about the origin.
class mass_property {
 public:
  void set_volume(double v) { volume_ = v; }
  void set_first_moment(const vector& m) { first_ = m; }
  void set_second_moment(const symmetric_tensor& t) { second_ = t; }
  double volume() const { return volume_; }
  const vector& first_moment() const { return first_; }
  const symmetric_tensor& second_moment() const { return second_; }
  position centroid() const;
  // The eigenvalues of the second-moment tensor, about the centroid when
  // about_centroid (the tensor is moved there first), ascending.
  vector princ_inertias(bool about_centroid) const;
  // The matching unit eigenvectors as the rows.
  tensor princ_axes(bool about_centroid) const;

 private:
  double volume_ = 0;
  vector first_;
  symmetric_tensor second_;
};

// Mass properties of a body, lump, shell or face in model coordinates. A
// solid is measured by its volume; anything without a closed shell (a
// sheet, a face) as a surface, its mass its area.
class QVR_MASSPROP {
 public:
  void set_data(ENTITY* entity) { entity_ = entity; }
  void set_accuracy(double requested) { accuracy_ = requested; }
  outcome compute_area(double& area, double& achieved);
  // The area of the entity's faces and their centre of gravity.
  outcome compute_surface_cog(double& area, position& centre, double& achieved);
  // Mass, centroid, moments of inertia about axes through the centroid
  // parallel to x, y and z, and the products of inertia (the integrals of
  // x y, x z, y z about the centroid).
  outcome compute_moments_inertia(double& mass, position& centroid, vector& moments, vector& products,
                                  double& achieved);
  // The principal moments of inertia (ascending) and their axes from such
  // values.
  static outcome principal_moments_inertia(double mass, const position& centroid, const vector& moments,
                                           const vector& products, double principal[3], unit_vector axes[3]);

 private:
  ENTITY* entity_ = nullptr;
  double accuracy_ = 0.001;
};

// The area and centroid of a planar face (model coordinates) to the
// requested relative accuracy; raises the kernel's errors for a face that
// is not planar or has no body. Not an api function.
void planar_face_pr(const FACE* face, double req_rel_accy, double& area, position& centroid, double& est_rel_accy);

// Plane area properties of a face in a frame of its plane (origin, unit
// axes x and y, x cross y the face's normal): area, first moments (the
// integrals of u and v, the frame coordinates) and the second-moment tensor
// about the origin in frame coordinates (elements uu, vv, ww, vw, wu, uv).
class area_property {
 public:
  area_property() = default;
  area_property(double area, double first_u, double first_v, const symmetric_tensor& second)
      : area_(area), first_u_(first_u), first_v_(first_v), second_(second) {}
  double area() const { return area_; }
  double first_moment_a() const { return first_u_; }
  double first_moment_b() const { return first_v_; }
  // The second moment about the frame's x axis (the integral of v v), about
  // its y axis (of u u), and the product (of u v).
  double second_moment_a() const { return second_.element(1); }
  double second_moment_b() const { return second_.element(0); }
  double second_moment_ab() const { return second_.element(5); }
  const symmetric_tensor& second_moments() const { return second_; }
  void set_second_moments(const symmetric_tensor& t) { second_ = t; }

 private:
  double area_ = 0, first_u_ = 0, first_v_ = 0;
  symmetric_tensor second_;
};

// The area properties of a planar face (model coordinates) in the frame the
// face's plane gives: origin its root point, x its reference direction, y
// turned so that x cross y is the face's normal (its sense applied). Raises
// as planar_face_pr. Not an api function.
area_property face_area_prop(const FACE* face, double req_rel_accy, double& est_rel_accy, position& origin,
                             unit_vector& x_axis, unit_vector& y_axis);

// The display mesh attached to a face ("attached_mesh-eye-attrib") under an
// application and a user id (af_update's, 0 and 0 otherwise). The attribute
// owns the mesh it holds; set_mesh replaces it without freeing the one it
// held, which the caller then owns. Any change of the owner (split, merge,
// transform) deletes the mesh.
extern int ATTRIB_EYE_TYPE;
extern int ATTRIB_EYE_ATTACHED_MESH_TYPE;
class ATTRIB_EYE_ATTACHED_MESH : public ATTRIB {
 public:
  explicit ATTRIB_EYE_ATTACHED_MESH(ENTITY* owner = nullptr, MESH* mesh = nullptr, unsigned app_id = 0,
                                    unsigned user_id = 0);
  int identity(int level = 0) const override;
  const char* type_name() const override { return "attached_mesh"; }
  int level() const override { return 3; }
  MESH* mesh() const { return mesh_; }
  unsigned app_id() const { return app_id_; }
  unsigned user_id() const { return user_id_; }
  // Not recorded in the bulletin board: callers that detach meshes around
  // a trial frame put them back themselves.
  void set_mesh(MESH* mesh) { mesh_ = mesh; }
  void split_owner(ENTITY* new_piece) override;
  void merge_owner(ENTITY* other, bool deleting_owner) override;
  void trans_owner(const transf& t) override;
  bool savable() const override { return false; }
  bool copyable() const override { return false; }

 protected:
  ~ATTRIB_EYE_ATTACHED_MESH() override;

 private:
  MESH* mesh_;
  unsigned app_id_, user_id_;
};
