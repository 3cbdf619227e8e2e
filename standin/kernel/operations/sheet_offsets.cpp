// Offsets of sheets with their annotations, and sculpting with sheets over
// OCCT's volume maker.
#include <BOPAlgo_MakerVolume.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/operations/face_rebuild.h"
#include "standin/kernel/model/interrupt_poll.h"
#include "kernel/api.h"
#include "kernel/sheet_offsets.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/operations/sheet_side.h"

// Shapes are compared in space below, cells against sheets, so each body's transform has to be in
// its geometry before its shape is read.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {

// At least one face and no solid; a body without a shape is not a sheet.
bool is_sheet_body(BODY* b) {
  const TopoDS_Shape& s = rep_of(b).shape;
  return !s.IsNull() && TopExp_Explorer(s, TopAbs_FACE).More() && !TopExp_Explorer(s, TopAbs_SOLID).More();
}

}  // namespace

// Which side of the sheet the point lies on: 1 in front of (along) the
// normal of its nearest face, -1 behind, 0 on it.
int side_of(const TopoDS_Shape& sheet, const gp_Pnt& p) {
  // Finds the nearest point of the sheet and compares the direction from it to p with the face's
  // normal there. With a sheet in z = 0 whose normal points up, p = (0, 0, 2) gives the direction
  // (0, 0, 2) and the result 1.
  TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p);
  BRepExtrema_DistShapeShape dist(v, sheet);
  if (!dist.IsDone() || dist.NbSolution() < 1) raise_geometry_error(0);
  gp_Pnt q = dist.PointOnShape2(1);
  if (p.Distance(q) <= Precision::Confusion()) return 0;
  gp_Vec away(q, p);
  // The normal at the nearest point of the face it lies on.
  if (dist.SupportTypeShape2(1) == BRepExtrema_IsInFace) {
    TopoDS_Face f = TopoDS::Face(dist.SupportOnShape2(1));
    double u = 0, w = 0;
    dist.ParOnFaceS2(1, u, w);
    // BRepGProp_Face turns the normal with the face's orientation, so the side follows the face
    // and not the bare surface.
    BRepGProp_Face props(f);
    gp_Pnt at;
    gp_Vec n;
    props.Normal(u, w, at, n);
    return away.Dot(n) > 0 ? 1 : -1;
  }
  // Nearest at an edge or vertex: the normal of a face through it.
  for (TopExp_Explorer x(sheet, TopAbs_FACE); x.More(); x.Next()) {
    TopoDS_Face f = TopoDS::Face(x.Current());
    BRepExtrema_DistShapeShape on(v, f);
    // Only a face at the same distance as the whole sheet passes through the nearest point. The
    // first such face decides, by its normal at the middle of its parameter box.
    if (!on.IsDone() || std::fabs(on.Value() - dist.Value()) > 1e-9) continue;
    BRepGProp_Face props(f);
    double u1, u2, v1, v2;
    props.Bounds(u1, u2, v1, v2);
    gp_Pnt at;
    gp_Vec n;
    props.Normal((u1 + u2) / 2, (v1 + v2) / 2, at, n);
    return away.Dot(n) > 0 ? 1 : -1;
  }
  return 0;
}

// --- offsets ---------------------------------------------------------------

QVR_OFFSET::~QVR_OFFSET() {
  // The operation and its agent point at each other. Each clears the other's pointer when it goes,
  // so they may be destroyed in either order.
  if (agent_) agent_->operation_ = nullptr;
}

outcome QVR_OFFSET::set_attached(bool attached) {
  // Only stored here; it is compute that refuses an attached offset.
  attached_ = attached;
  return outcome();
}

outcome QVR_OFFSET::set_body(BODY* sheet, double distance) {
  return api_call("QVR_OFFSET::set_body", bb_none, [&] {
    if (!sheet) raise_api_error(1);
    if (!is_BODY(sheet)) raise_api_error(3);
    // Zero and negative distances are accepted; only infinite ones and NaN are refused.
    if (!std::isfinite(distance)) raise_api_error(2);
    sheet_ = sheet;
    distance_ = distance;
  });
}

// Offsets a copy, so the sheet itself stays as it was, and notes for an active agent which face of
// the copy came from which face of the sheet.
outcome QVR_OFFSET::compute() {
  // Cleared before anything can fail, so the agent never shows pairs of an earlier run after a
  // failed one.
  if (agent_) agent_->records_.clear();
  return api_call("QVR_OFFSET::compute", bb_normal, [&] {
    if (!sheet_) raise_api_error(1);
    if (attached_) raise_api_error(4);
    if (!is_sheet_body(sheet_)) raise_api_error(2);
    ENTITY* made = nullptr;
    outcome copied = api_copy_entity(sheet_, made);
    if (!copied.ok()) sys_error(copied.error_number());
    BODY* copy = static_cast<BODY*>(made);
    // The copy's faces pair with the sheet's by position.
    std::vector<std::pair<FACE*, FACE*>> from;
    const BODY_REP& a = rep_of(sheet_);
    const BODY_REP& b = rep_of(copy);
    // Paired before the fold and the offset, while both bodies still list their faces in the same
    // order.
    for (size_t i = 0; i < a.faces.size() && i < b.faces.size(); ++i) from.emplace_back(b.faces[i], a.faces[i]);
    fold_body_transform(copy);
    offset_whole_in_place(copy, distance_);
    // A result nobody fetched still belongs to this object and is deleted before the new one takes
    // its place.
    if (result_ && !result_->is_lost()) result_->lose();
    result_ = copy;
    // Faces that the offset removed are left out, so each record names a face that is still there.
    if (agent_ && agent_->active_)
      for (const auto& [face, source] : from)
        if (face && !face->is_lost()) agent_->records_.emplace_back(face, source);
  });
}

outcome QVR_OFFSET::get_sheet(BODY*& offset) {
  offset = nullptr;
  return api_call("QVR_OFFSET::get_sheet", bb_none, [&] {
    if (!result_) raise_api_error(1);
    // The caller owns the sheet from here on. Forgetting it keeps the next compute from deleting
    // it, and a second call without a compute is refused.
    offset = result_;
    result_ = nullptr;
  });
}

anno_agent_v216::anno_agent_v216(QVR_OFFSET* operation, int operation_type) : operation_(operation), type_(operation_type) {
  if (operation_) operation_->agent_ = this;
}
anno_agent_v216::~anno_agent_v216() {
  if (operation_) operation_->agent_ = nullptr;
}
void anno_agent_v216::set_active(bool on) { active_ = on; }
bool anno_agent_v216::active() const { return active_; }
int anno_agent_v216::count() const { return static_cast<int>(records_.size()); }
// The first of each pair is the offset's face and the second the sheet's; an index out of range
// gives null.
ENTITY* anno_agent_v216::made(int i) const { return i >= 0 && i < count() ? records_[i].first : nullptr; }
ENTITY* anno_agent_v216::source(int i) const { return i >= 0 && i < count() ? records_[i].second : nullptr; }
void anno_agent_v216::clear() { records_.clear(); }

// --- sculpting --------------------------------------------------------------

outcome QVR_SCULPT_WITH_SHEETS::set_body(BODY* body) {
  return api_call("QVR_SCULPT_WITH_SHEETS::set_body", bb_none, [&] {
    if (!body) raise_api_error(1);
    if (!is_BODY(body)) raise_api_error(3);
    if (rep_of(body).shape.IsNull()) raise_api_error(2);
    body_ = body;
  });
}

outcome QVR_SCULPT_WITH_SHEETS::add_limit_sheet(BODY* sheet, int side, bool) {
  return api_call("QVR_SCULPT_WITH_SHEETS::add_limit_sheet", bb_none, [&] {
    if (!sheet) raise_api_error(1);
    if (!is_BODY(sheet)) raise_api_error(3);
    if (side != 0 || !is_sheet_body(sheet)) raise_api_error(2);
    // Sheets add up from call to call, and compute applies them all.
    sheets_.push_back(sheet);
  });
}

// Cuts the space bounded by the body and the sheets into solid cells, keeps those inside the body
// and on the wanted side of every sheet, and fuses them into one shape. Each cell is judged by its
// centre of mass alone.
outcome QVR_SCULPT_WITH_SHEETS::compute(int operation) {
  return api_call("QVR_SCULPT_WITH_SHEETS::compute", bb_normal, [&] {
    if (!body_) raise_api_error(1);
    if (sheets_.empty() || (operation != 0 && operation != 1)) raise_api_error(2);
    fold_body_transform(body_);
    for (BODY* s : sheets_) fold_body_transform(s);
    const TopoDS_Shape body_shape = rep_of(body_).shape;
    // Operation 0 keeps what lies behind the sheets and 1 what lies in front. For a cube from 0 to
    // 2 cut at z = 0.5 by a sheet facing up, the cells have centres at z = 0.25 and 1.25; 0 keeps
    // the lower and 1 the upper.
    const int keep_side = operation == 0 ? -1 : 1;
    TopoDS_Shape result = occt_guard([&] {
      Handle(interrupt_poll) poll = new interrupt_poll("sculpt");
      BOPAlgo_MakerVolume maker;
      TopTools_ListOfShape args;
      args.Append(body_shape);
      for (BODY* s : sheets_) args.Append(rep_of(s).shape);
      maker.SetArguments(args);
      maker.SetRunParallel(Standard_False);
      if (tol_ > 0) maker.SetFuzzyValue(tol_);
      maker.Perform(poll->Start());
      poll->raise_if_broken();
      if (maker.HasErrors()) raise_geometry_error(0);
      TopoDS_Shape kept;
      for (TopExp_Explorer x(maker.Shape(), TopAbs_SOLID); x.More(); x.Next()) {
        acis_check_interrupt("sculpt");
        GProp_GProps g;
        BRepGProp::VolumeProperties(x.Current(), g);
        gp_Pnt c = g.CentreOfMass();
        // A cell whose centre falls outside it is judged at no point.
        if (BRepClass3d_SolidClassifier(x.Current(), c, 1e-7).State() != TopAbs_IN) continue;
        // The volume maker also returns cells that the sheets enclose outside the body; a cell
        // counts only if one of the body's solids holds its centre.
        bool inside = false;
        for (TopExp_Explorer s(body_shape, TopAbs_SOLID); s.More() && !inside; s.Next())
          inside = BRepClass3d_SolidClassifier(s.Current(), c, 1e-7).State() == TopAbs_IN;
        if (!inside) continue;
        bool wanted = true;
        // All sheets must agree. A centre on a sheet gives 0, which matches neither side, so that
        // cell is dropped.
        for (BODY* s : sheets_)
          if (side_of(rep_of(s).shape, c) != keep_side) wanted = false;
        if (!wanted) continue;
        kept = kept.IsNull() ? x.Current() : BRepAlgoAPI_Fuse(kept, x.Current()).Shape();
      }
      if (kept.IsNull()) raise_geometry_error(0);  // nothing on the kept side
      // Fusing cells leaves the seams where the sheets cut them; faces and edges on the same
      // geometry are merged again.
      ShapeUpgrade_UnifySameDomain unify(kept, Standard_True, Standard_True, Standard_False);
      unify.Build();
      TopoDS_Shape out = unify.Shape();
      // Checked while the body still has its old shape, so an invalid result changes nothing.
      if (!BRepCheck_Analyzer(out).IsValid()) raise_geometry_error(1);
      return out;
    });
    // With the copy asked for, the result is a new body and the given one keeps its shape;
    // otherwise the given body takes the new shape and is itself the result.
    if (autocopy_) {
      result_ = make_body(result, false);
    } else {
      replace_shape(body_, result, false);
      result_ = body_;
    }
  });
}
