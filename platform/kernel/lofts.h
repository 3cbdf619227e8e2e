// Lofts and skins through cross sections, blends between two sections,
// surfaces through curve networks and n-sided patches, and the annotation
// of what skinning makes.
//
// A cross section is a chain of coedges of wire (or sheet) bodies, or the
// one coedge of a point edge (an edge without a curve whose two ends are
// one vertex) for a point. Every body these calls make is new and the
// caller's. What has no counterpart in this kernel's modeller fails with
// the topology module's code 7 ("not supported by this kernel"): draft
// angles in skins, normals at a point section or together with a guide, a
// centerline, a rule or a closed loft, periodic skins, more than one guide,
// and end conditions other than those of two open sections or a point
// tangent.
//
// skin_options' no-twist matches the starts of open sections for the least
// twist (without it they are taken as they are; a closed loft always takes
// them so). Settings kept but not shaping the surface this kernel makes (read
// back through their getters): skin_options' virtual guides, align, simplify
// and arc-length parameters; QVR_BLEND_LOFT's quality, drive mode, coplanar
// point and direction, approximation and simplify; QVR_NETWORK_LOFT's
// simplify and approximation; QVR_LOFT's simplify; the bulge of end
// conditions; QVR_NPATCH's scale factor.
#pragma once

#include "kernel/geometry.h"
#include "kernel/heap.h"
#include "kernel/lists.h"
#include "kernel/outcome.h"

class BODY;
class COEDGE;
class ENTITY;
class VERTEX;

// One cross section (or guide, or centerline) of the lofting interface, as
// the kernel's default constructor leaves it. The coedge array is the
// maker's, freed by it after the call that used the record.
struct Loft_Connected_Coedge_List {
  int n_list = 0;                      // coedges in coedge_list
  COEDGE** coedge_list = nullptr;      // the chain, in order
  int law_count = 0;                   // laws along the section (none here)
  int follows_previous = -1;           // 0 the first section, 1 one taking its start from the one before, -1 unset
  int start_index = 0;                 // coedge the section starts at
  int gap = 0;                         // kept
  int cross_tangents = 1;              // 1: tangents across the section from its faces; 0: none
  unit_vector normal = {0, 0, 0};      // end normal, (0, 0, 0) for none
  int normal_set = 0;                  // kept
};

// How skins and lofts are made; read back through the getters.
class skin_options : public ACIS_OBJECT {
 public:
  void set_arc_length(bool on) { arc_length_ = on; }
  void set_no_twist(bool on) { no_twist_ = on; }
  void set_align(bool on) { align_ = on; }
  void set_simplify(bool on) { simplify_ = on; }
  void set_closed(bool on) { closed_ = on; }
  void set_periodic(bool on) { periodic_ = on; }
  void set_virtualGuides(bool on) { virtual_guides_ = on; }
  void set_solid(bool on) { solid_ = on; }
  bool get_arc_length() const { return arc_length_; }
  bool get_no_twist() const { return no_twist_; }
  bool get_align() const { return align_; }
  bool get_simplify() const { return simplify_; }
  bool get_closed() const { return closed_; }
  bool get_periodic() const { return periodic_; }
  bool get_virtualGuides() const { return virtual_guides_; }
  bool get_solid() const { return solid_; }

 private:
  bool arc_length_ = false, no_twist_ = true, align_ = true, simplify_ = true, closed_ = false, periodic_ = false,
       virtual_guides_ = false, solid_ = true;
};

// The skinning and lofting interfaces: the sections of one skin or loft,
// its guides and centerline, built into a body. Made by api_create_si or
// api_create_li, ended by api_delete_sli.
class AcisSLInterface : public ACIS_OBJECT {
 public:
  virtual ~AcisSLInterface();
  AcisSLInterface(const AcisSLInterface&) = delete;
  AcisSLInterface& operator=(const AcisSLInterface&) = delete;
  // The sections, guides, centerline and options (the kernel's own).
  struct data;
  data& sl_data() const { return *d_; }

 protected:
  AcisSLInterface();

 private:
  data* d_;
};
class AcisSkinningInterface : public AcisSLInterface {};
class AcisLoftingInterface : public AcisSLInterface {};

enum skinning_ruled { skinning_ruled_sections = 0 };
enum skinning_normals { first_normal = 0, last_normal = 1, ends_normal = 2, all_normals = 3 };

// A skin through the wire bodies of the list (each a chain of edges, or a
// point), in order. The first form skins them smoothly, the ruled form
// ruled between each two. The normals form leaves and meets the sections
// it names along the normals of their planes (turned the way the skin runs;
// the sections matched edge to edge, one face per edge); the draft form is
// not supported (code 7). An interface made before a failure (the sections refused, or
// an unsupported form) is handed out all the same and the caller deletes
// it. bodies gets nothing here (the body comes from api_build_body_sli).
outcome api_create_si(ENTITY_LIST& wires, AcisSkinningInterface*& obj, ENTITY_LIST& bodies,
                      skin_options* opts = nullptr);
outcome api_create_si(ENTITY_LIST& wires, AcisSkinningInterface*& obj, ENTITY_LIST& bodies, skinning_ruled ruled,
                      skin_options* opts = nullptr);
outcome api_create_si(ENTITY_LIST& wires, AcisSkinningInterface*& obj, ENTITY_LIST& bodies,
                      skinning_normals normals, skin_options* opts = nullptr);
outcome api_create_si(ENTITY_LIST& wires, AcisSkinningInterface*& obj, ENTITY_LIST& bodies, skin_options* opts,
                      double draft_start, double draft_end, double draft_start_mag, double draft_end_mag,
                      const vector& start_normal, const vector& end_normal);
// A loft through the sections (count records, their coedges copied). A
// record whose normal is set gives the loft's tangent direction across that
// section, as the normals form of the skin does.
outcome api_create_li(int count, Loft_Connected_Coedge_List* sections, AcisLoftingInterface*& obj,
                      ENTITY_LIST& bodies, skin_options* opts = nullptr);
// Adds a guide (a chain the sections meet, which the surface follows);
// guide_count, how many guides the caller adds in all, is kept. A second
// guide is not supported (code 7); the first stays.
outcome api_add_guide_curve_sli(AcisSLInterface* obj, Loft_Connected_Coedge_List& guide, int guide_count = 1);
// The path the sections are carried along; the section planes keep their
// angle to it.
outcome api_set_centerline_sli(AcisSLInterface* obj, Loft_Connected_Coedge_List& path);
// The body through the sections: a solid when the options ask for one and
// every section is closed (or a point), else a sheet.
outcome api_build_body_sli(AcisSLInterface* obj, BODY*& body);
// Ends the interface.
outcome api_delete_sli(AcisSLInterface* obj);

// --- The loft classes ---------------------------------------------------------

namespace QVR_LOFT_COMMON {
// One section of the loft classes: a coedge chain or a point coedge. On
// the kernel heap (arrays of sections too).
class SECTION : public ACIS_OBJECT {
 public:
  SECTION() = default;
  SECTION(const SECTION& other);
  SECTION& operator=(const SECTION& other);
  ~SECTION();
  // Copies the pointers.
  void set_coedges(int count, COEDGE* const* coedges);
  int coedge_count() const { return count_; }
  COEDGE* coedge(int i) const { return i >= 0 && i < count_ ? coedges_[i] : nullptr; }

 private:
  int count_ = 0;
  COEDGE** coedges_ = nullptr;
};
}  // namespace QVR_LOFT_COMMON

// A loft through sections, optionally along guides, with end conditions.
class QVR_LOFT {
 public:
  QVR_LOFT();
  ~QVR_LOFT();
  QVR_LOFT(const QVR_LOFT&) = delete;
  QVR_LOFT& operator=(const QVR_LOFT&) = delete;
  void set_simplify(bool on) { simplify_ = on; }
  void set_closed(bool on) { closed_ = on; }
  void set_solid(bool on) { solid_ = on; }
  bool simplify() const { return simplify_; }
  // Closed: the loft runs on from the last section back to the first.
  bool closed() const { return closed_; }
  bool solid() const { return solid_; }
  // At least two sections, none empty (code 2 of the api module).
  outcome set_sections(int count, const QVR_LOFT_COMMON::SECTION* sections);
  // End conditions of the first (index 0) or last (index 1) section.
  // Smooth: the surface meets the section's face with continuity 1 (tangent)
  // or 2 (curvature); the section must be an open chain of edges each on
  // one face, and a smooth end is built only for a loft of two such
  // sections (else code 7 at the build). A bulge that is not finite is
  // refused (code 2 of the api module). Standard: no condition.
  outcome set_boundary_smooth(int index, int continuity, double bulge, bool at_end, void* data = nullptr);
  outcome set_boundary_standard(int index, void* data = nullptr);
  // Point tangent: the end, a point section beside a chain of edges, is met
  // tangent to the plane across the vector, each pole column of the surface
  // running in that plane towards the next section; bulge (> 0, 1 natural)
  // scales how far it runs so; a null vector takes the plane of the section
  // beside the point. An end that is not a point or a bulge that is not
  // positive is refused (code 2 of the api module); standard clears it.
  outcome set_boundary_point_tangent(int index, double bulge, const unit_vector& tangent);
  outcome add_guide(const QVR_LOFT_COMMON::SECTION& guide);
  outcome build_body(BODY*& body);

 private:
  friend class QVR_BLEND_LOFT;
  struct data;
  data* d_;
  bool simplify_ = true, closed_ = false, solid_ = false;
};

// A blend surface between two sections.
class QVR_BLEND_LOFT {
 public:
  QVR_BLEND_LOFT();
  ~QVR_BLEND_LOFT();
  QVR_BLEND_LOFT(const QVR_BLEND_LOFT&) = delete;
  QVR_BLEND_LOFT& operator=(const QVR_BLEND_LOFT&) = delete;
  void set_simplify(bool on) { simplify_ = on; }
  void set_solid(bool on) { solid_ = on; }
  void set_approximate(bool on) { approximate_ = on; }
  void set_quality(int quality) { quality_ = quality; }
  void set_coplanar_point(const position& p) { coplanar_point_ = p, has_point_ = true; }
  void set_coplanar_direction(const unit_vector& d) { coplanar_direction_ = d, has_direction_ = true; }
  // 0 the first section drives, 1 the second, 2 both.
  void set_drive_mode(int mode) { drive_mode_ = mode; }
  bool simplify() const { return simplify_; }
  bool solid() const { return solid_; }
  bool approximate() const { return approximate_; }
  int quality() const { return quality_; }
  bool coplanar_point(position& p) const { return p = coplanar_point_, has_point_; }
  bool coplanar_direction(unit_vector& d) const { return d = coplanar_direction_, has_direction_; }
  int drive_mode() const { return drive_mode_; }
  outcome set_sections(const QVR_LOFT_COMMON::SECTION& first, const QVR_LOFT_COMMON::SECTION& second);
  // As QVR_LOFT's.
  outcome set_boundary_smooth(int index, int continuity, double bulge, bool at_end, void* data = nullptr);
  outcome set_boundary_standard(int index, void* data = nullptr);
  outcome build_body(BODY*& body);

 private:
  QVR_LOFT loft_;
  bool simplify_ = true, solid_ = false, approximate_ = true, has_point_ = false, has_direction_ = false;
  int quality_ = 0, drive_mode_ = 2;
  position coplanar_point_;
  unit_vector coplanar_direction_;
};

// A surface through a network of u curves crossing v curves: bounded by the
// first and last of each, passing through the inner ones.
class QVR_NETWORK_LOFT {
 public:
  QVR_NETWORK_LOFT();
  ~QVR_NETWORK_LOFT();
  QVR_NETWORK_LOFT(const QVR_NETWORK_LOFT&) = delete;
  QVR_NETWORK_LOFT& operator=(const QVR_NETWORK_LOFT&) = delete;
  void set_simplify(bool on) { simplify_ = on; }
  void set_approximate(bool on) { approximate_ = on; }
  bool simplify() const { return simplify_; }
  bool approximate() const { return approximate_; }
  // At least two of each, none empty (code 2 of the api module).
  outcome set_sections(int u_count, const QVR_LOFT_COMMON::SECTION* u_sections, int v_count,
                       const QVR_LOFT_COMMON::SECTION* v_sections);
  // A one-face sheet; its boundary edges are annotated while a
  // SkinAnnoManager exists.
  outcome build_body(BODY*& body);

 private:
  struct data;
  data* d_;
  bool simplify_ = false, approximate_ = false;
};

// An n-sided patch filling a closed boundary of edges, under edge and
// vertex constraints. Polls the interrupt checker while it computes (a user
// break is code 12 of the base module).
class QVR_NPATCH {
 public:
  QVR_NPATCH();
  ~QVR_NPATCH();
  QVR_NPATCH(const QVR_NPATCH&) = delete;
  QVR_NPATCH& operator=(const QVR_NPATCH&) = delete;
  // The patch surface's degrees (at least 1 each; the larger is used).
  outcome set_degree(int u_degree, int v_degree);
  // The boundary edges, in any order, forming one closed loop. tangent: the
  // patch meets the face of each edge tangentially (G1); set_boundary_G2
  // with curvature too. An edge without a face is met in position (G0).
  outcome set_boundary(const ENTITY_LIST& edges, bool tangent);
  outcome set_boundary_G2(const ENTITY_LIST& edges);
  // Edges the patch passes through (tangent to their faces as above); an
  // empty list constrains nothing.
  outcome set_constraint(const ENTITY_LIST& edges, bool tangent);
  outcome set_constraint_G2(const ENTITY_LIST& edges);
  // A point the patch passes through; normal and curvature are not used.
  outcome set_constraint(VERTEX* vertex, const unit_vector* normal, const double* curvature);
  void set_scale_factor(double factor) { scale_factor_ = factor; }
  double scale_factor() const { return scale_factor_; }
  int degree() const;
  outcome compute(BODY*& body);

 private:
  struct data;
  data* d_;
  double scale_factor_ = 1.0;
};

// --- Annotation of skinning -----------------------------------------------

// Where an entity a kernel operation made comes from.
class Progenitor : public ACIS_OBJECT {
 public:
  virtual ~Progenitor();
  // The kind of origin (10: an edge along one of a network's curves).
  virtual int kind() const = 0;
};
class SkinProgenitor : public Progenitor {
 public:
  SkinProgenitor(int kind, ENTITY* source) : kind_(kind), source_(source) {}
  int kind() const override { return kind_; }
  // The coedge of the curve it was made along.
  ENTITY* source() const { return source_; }

 private:
  int kind_;
  ENTITY* source_;
};

// While one exists, the network surfaces built record the progenitors of
// their edges. Made on the kernel heap.
class SkinAnnoManager : public ACIS_OBJECT {
 public:
  SkinAnnoManager();
  ~SkinAnnoManager();
  SkinAnnoManager(const SkinAnnoManager&) = delete;
  SkinAnnoManager& operator=(const SkinAnnoManager&) = delete;
  // Adds the entity's progenitors (Progenitor*) to the list.
  void get_progenitors(ENTITY* entity, VOID_LIST& progenitors) const;
  // Forgets every progenitor recorded.
  void reset_annotation();
  // The innermost manager alive, or null (for the builders).
  static SkinAnnoManager* current();
  void annotate(ENTITY* entity, Progenitor* progenitor);

 private:
  struct data;
  data* d_;
  SkinAnnoManager* outer_;
};
