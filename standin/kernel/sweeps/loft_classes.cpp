// The loft classes: sections of coedges, the loft through sections with
// guides and end conditions, and the blend between two sections.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/lofts.h"
#include "standin/kernel/sweeps/loft_settings.h"
#include "standin/kernel/sweeps/loft_shapes.h"

namespace {
// One record for the whole process, overwritten by each noted build, so a reader sees just the
// latest.
standin::kernel::test::loft_build_settings g_last_build;
}

void note_loft_build(const standin::kernel::test::loft_build_settings& settings) { g_last_build = settings; }

namespace standin::kernel::test {
loft_build_settings last_loft_build() { return g_last_build; }
}  // namespace standin::kernel::test

// --- SECTION -------------------------------------------------------------------

namespace QVR_LOFT_COMMON {
// The section owns its array of pointers, not the coedges they point to, which must outlive their
// use here.
SECTION::~SECTION() { delete[] coedges_; }

// set_coedges deletes the current array, so coedges_ must already be null when this body runs.
SECTION::SECTION(const SECTION& other) { set_coedges(other.count_, other.coedges_); }

SECTION& SECTION::operator=(const SECTION& other) {
  if (this != &other) set_coedges(other.count_, other.coedges_);
  return *this;
}

void SECTION::set_coedges(int count, COEDGE* const* coedges) {
  // The copy is made before the old array is deleted, so the argument may be this section's own
  // array, and a failed allocation leaves the section as it was. A null pointer or a count of zero
  // or less empties the section.
  COEDGE** copy = count > 0 && coedges ? new COEDGE*[count] : nullptr;
  if (copy) std::copy(coedges, coedges + count, copy);
  delete[] coedges_;
  coedges_ = copy;
  count_ = copy ? count : 0;
}
}  // namespace QVR_LOFT_COMMON

// --- QVR_LOFT ------------------------------------------------------------------

struct QVR_LOFT::data {
  // The loft's whole setup, which QVR_BLEND_LOFT also uses through its own QVR_LOFT. In the
  // two-element arrays, index 0 is the first section's end and 1 the last's.
  std::vector<loft_section> sections;
  std::vector<loft_section> guides;
  int continuity[2] = {0, 0};
  double bulge[2] = {0, 0};
  // Empty means no tangent plane was asked for, which differs from a stored zero vector: that one
  // means the plane of the neighbouring section.
  std::optional<gp_Vec> point_normal[2];
  double point_bulge[2] = {1, 1};

  void set_sections(int count, const QVR_LOFT_COMMON::SECTION* s) {
    if (count < 2 || !s) raise_api_error(2);
    // Built aside and moved in at the end, so that a section_of that raises leaves the earlier
    // sections in place.
    std::vector<loft_section> made;
    for (int i = 0; i < count; ++i) made.push_back(section_of(s[i]));
    sections = std::move(made);
  }
  // A smooth end needs a section whose every edge bounds a face.
  void set_smooth(int index, int cont, double b) {
    if (index != 0 && index != 1) raise_api_error(2);
    // Sections must be set before the end conditions, because the checks below look at the end
    // section itself. Continuity 0 is refused here; set_standard is the way back to it.
    if (cont < 1 || cont > 2 || !std::isfinite(b) || sections.empty()) raise_api_error(2);
    const loft_section& s = index == 0 ? sections.front() : sections.back();
    // A point has no edges with faces beside them to be smooth with.
    if (s.point || s.faces.empty()) raise_api_error(2);
    for (const TopoDS_Face& f : s.faces)
      if (f.IsNull()) raise_api_error(2);
    // Stored only after every check has passed, so a refused call changes nothing.
    continuity[index] = cont;
    bulge[index] = b;
  }
  void set_standard(int index) {
    if (index != 0 && index != 1) raise_api_error(2);
    continuity[index] = 0;
    bulge[index] = 0;
    // point_bulge can keep its value, since skin_face reads it only at an end that has a point
    // normal.
    point_normal[index].reset();
  }
  // A point end met tangent to the plane across the vector.
  void set_point_tangent(int index, double b, const unit_vector& normal) {
    if (index != 0 && index != 1) raise_api_error(2);
    // skin_face scales the end slope by the bulge: with 10 covered across the sections, a bulge of
    // 0.5 gives a slope of length 5. Zero would remove the slope and a negative value would turn
    // it round. NaN passes b <= 0, hence the isfinite test.
    if (!std::isfinite(b) || b <= 0 || sections.empty()) raise_api_error(2);
    // A null vector: the plane of the section beside the point.
    const gp_Vec n(normal.x(), normal.y(), normal.z());
    if (!std::isfinite(n.X()) || !std::isfinite(n.Y()) || !std::isfinite(n.Z())) raise_api_error(2);
    if (!(index == 0 ? sections.front() : sections.back()).point) raise_api_error(2);
    // Kept as given, zero length included; interpolated_skin normalises it or finds the
    // neighbour's plane.
    point_normal[index] = n;
    point_bulge[index] = b;
  }
  void add_guide(const QVR_LOFT_COMMON::SECTION& g) {
    if (!guides.empty()) raise_topology_error(7);  // one guide is followed, never several
    guides.push_back(section_of(g));
  }
  // A snapshot of the setup for note_loft_build. Fields that only the blend has are filled in by
  // its build_body.
  standin::kernel::test::loft_build_settings settings(const char* maker, bool solid, bool closed,
                                                      bool simplify) const {
    standin::kernel::test::loft_build_settings s;
    s.maker = maker;
    s.sections = (int)sections.size();
    s.guides = (int)guides.size();
    s.solid = solid;
    s.closed = closed;
    s.simplify = simplify;
    std::copy(continuity, continuity + 2, s.end_continuity);
    std::copy(bulge, bulge + 2, s.end_bulge);
    return s;
  }
  BODY* build(bool solid, bool closed) const {
    // Catches a build asked for before set_sections.
    if (sections.size() < 2) raise_api_error(2);
    // The request takes copies and this method is const, so the same setup can be built again,
    // with other flags if wanted.
    loft_request r;
    r.sections = sections;
    r.guides = guides;
    r.solid = solid;
    r.closed = closed;
    std::copy(continuity, continuity + 2, r.end_continuity);
    for (int end = 0; end < 2; ++end) {
      r.point_normal[end] = point_normal[end];
      r.point_bulge[end] = point_bulge[end];
    }
    return loft_body(build_loft(r));
  }
};

QVR_LOFT::QVR_LOFT() : d_(new data) {}
// Deleted here, where data is a complete type.
QVR_LOFT::~QVR_LOFT() { delete d_; }

outcome QVR_LOFT::set_sections(int count, const QVR_LOFT_COMMON::SECTION* sections) {
  return api_call("QVR_LOFT::set_sections", bb_none, [&] { d_->set_sections(count, sections); });
}

// The unnamed flag and pointer are accepted but ignored.
outcome QVR_LOFT::set_boundary_smooth(int index, int continuity, double bulge, bool, void*) {
  return api_call("QVR_LOFT::set_boundary_smooth", bb_none, [&] { d_->set_smooth(index, continuity, bulge); });
}

outcome QVR_LOFT::set_boundary_standard(int index, void*) {
  return api_call("QVR_LOFT::set_boundary_standard", bb_none, [&] { d_->set_standard(index); });
}

outcome QVR_LOFT::set_boundary_point_tangent(int index, double bulge, const unit_vector& tangent) {
  return api_call("QVR_LOFT::set_boundary_point_tangent", bb_none,
                  [&] { d_->set_point_tangent(index, bulge, tangent); });
}

outcome QVR_LOFT::add_guide(const QVR_LOFT_COMMON::SECTION& guide) {
  return api_call("QVR_LOFT::add_guide", bb_none, [&] { d_->add_guide(guide); });
}

outcome QVR_LOFT::build_body(BODY*& body) {
  // Cleared first, so a build that fails leaves the caller with null and not an old pointer.
  body = nullptr;
  return api_call("QVR_LOFT::build_body", bb_normal, [&] {
    // Noted before building, so the record also covers a build that then raises.
    note_loft_build(d_->settings("QVR_LOFT::build_body", solid_, closed_, simplify_));
    body = d_->build(solid_, closed_);
  });
}

// --- QVR_BLEND_LOFT --------------------------------------------------------------

QVR_BLEND_LOFT::QVR_BLEND_LOFT() = default;
QVR_BLEND_LOFT::~QVR_BLEND_LOFT() = default;

outcome QVR_BLEND_LOFT::set_sections(const QVR_LOFT_COMMON::SECTION& first, const QVR_LOFT_COMMON::SECTION& second) {
  return api_call("QVR_BLEND_LOFT::set_sections", bb_none, [&] {
    // data::set_sections wants a contiguous array, so the two are copied side by side; each copy
    // has its own pointer array, freed on return.
    const QVR_LOFT_COMMON::SECTION both[2] = {first, second};
    // Going straight to the inner data keeps the work within this one api_call, under the blend's
    // own name.
    loft_.d_->set_sections(2, both);
  });
}

outcome QVR_BLEND_LOFT::set_boundary_smooth(int index, int continuity, double bulge, bool, void*) {
  // The same checks apply as for QVR_LOFT, with index 0 for the first section and 1 for the
  // second.
  return api_call("QVR_BLEND_LOFT::set_boundary_smooth", bb_none,
                  [&] { loft_.d_->set_smooth(index, continuity, bulge); });
}

outcome QVR_BLEND_LOFT::set_boundary_standard(int index, void*) {
  return api_call("QVR_BLEND_LOFT::set_boundary_standard", bb_none, [&] { loft_.d_->set_standard(index); });
}

outcome QVR_BLEND_LOFT::build_body(BODY*& body) {
  body = nullptr;
  return api_call("QVR_BLEND_LOFT::build_body", bb_normal, [&] {
    // A blend between two sections is never closed, so false is passed both here and to build.
    auto s = loft_.d_->settings("QVR_BLEND_LOFT::build_body", solid_, false, simplify_);
    s.approximate = approximate_;
    s.quality = quality_;
    s.drive_mode = drive_mode_;
    s.coplanar_point = has_point_;
    s.coplanar_direction = has_direction_;
    // The record is stored by value, so the fields above have to be set before this call.
    note_loft_build(s);
    body = loft_.d_->build(solid_, false);
  });
}
