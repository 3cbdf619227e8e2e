// Local operations on faces of a solid and offsets and hollows of whole
// solids, over OCCT's offset, draft and defeaturing algorithms and the
// planar rebuild of face_rebuild.cpp.
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/operations/face_rebuild.h"
#include "standin/kernel/model/interrupt_poll.h"
#include "kernel/api.h"
#include "kernel/local_ops.h"
#include "standin/kernel/model/occt_util.h"

// Changes faces or the whole of one solid body by running an OCCT algorithm on its shape and
// writing the result back into the same body. An entry point refuses bad arguments, makes sure of
// one solid body with its transform folded in, and takes the shape from rep_of. The algorithm's
// result then goes through bind_result, which checks it, builds a history from old to new
// sub-shapes and hands both to sync_bodies. Face moves that are not pure shifts along the normals
// go to the planar rebuild instead, which brings its own history. Errors are raised as exceptions
// inside the api_call wrappers, and they are raised before sync_bodies is reached.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {

constexpr double kOffsetTolerance = 1e-7;

// Two equal corners are how a caller says there is no box. The tolerance of 0.0 makes corners that
// differ even slightly count as a box, which is refused rather than silently ignored.
void check_no_box(const position& low, const position& high) {
  if (!same_point(low, high, 0.0)) raise_topology_error(7);  // limiting boxes are not supported
}

// The explorer also finds solids nested in compounds, so a compound of several solids passes. The
// null test comes first because a null shape has no contents to explore.
bool has_solid(const TopoDS_Shape& s) { return !s.IsNull() && TopExp_Explorer(s, TopAbs_SOLID).More(); }

BODY* solid_body(BODY* body) {
  if (!body) raise_api_error(1);
  if (!is_BODY(body)) raise_api_error(3);
  // Folding comes before the shape is read, here and in the callers, so that the points,
  // directions and distances they pass are applied to a shape that already carries the body's
  // transform.
  fold_body_transform(body);
  if (!has_solid(rep_of(body).shape)) raise_api_error(2);
  return body;
}

// The body the faces belong to (one solid body, its transform folded in).
BODY* body_of_faces(int count, FACE* const* faces) {
  if (count < 1 || !faces) raise_api_error(2);
  BODY* body = nullptr;
  for (int i = 0; i < count; ++i) {
    if (!faces[i]) raise_api_error(1);
    if (!is_FACE(faces[i])) raise_api_error(2);
    BODY* b = faces[i]->owning_body();
    if (!b) raise_topology_error(9);
    // One algorithm run rebuilds one shape, so faces of two bodies cannot share a call. On the
    // first turn body is still null and the test is skipped.
    if (body && b != body) raise_api_error(2);
    body = b;
  }
  return solid_body(body);
}

// The face as its body's shape holds it, with its orientation there.
TopoDS_Face face_in_shape(const FACE* face) {
  // IsSame ignores orientation, so the bound face finds its twin in the shape even when the two
  // are oriented differently. The twin is what the caller needs, as its orientation tells which
  // side is outward. If the search finds nothing, the bound face is returned as it is.
  const TopoDS_Face& bound = bound_shape(face);
  for (TopExp_Explorer x(rep_of(face->owning_body()).shape, TopAbs_FACE); x.More(); x.Next())
    if (x.Current().IsSame(bound)) return TopoDS::Face(x.Current());
  return bound;
}

// A result must be valid; a solid one must enclose a positive volume.
void check_result(TopoDS_Shape& result) {
  // The null test must come first, since the analyzer and the volume computation need a shape to
  // work on.
  if (result.IsNull() || !BRepCheck_Analyzer(result).IsValid()) raise_geometry_error(1);
  if (!has_solid(result)) return;
  GProp_GProps g;
  BRepGProp::VolumeProperties(result, g);
  // A solid turned inside out can pass the analyzer but has a negative volume, for example -1 for
  // a unit cube with its faces inward. Sheets and wires have returned above, as volume says
  // nothing about them.
  if (g.Mass() <= 0) raise_geometry_error(1);
}

// The images of a sub-shape of the argument in the result: what the
// operation says it became (modified, else generated, of the same kind).
template <class Op>
TopTools_ListOfShape images_of(Op& op, const TopoDS_Shape& s, const TopTools_IndexedMapOfShape& in_result) {
  TopTools_ListOfShape out;
  for (const TopTools_ListOfShape* list : {&op.Modified(s), &op.Generated(s)}) {
    // An operation may name shapes of another kind, such as a face that grew out of an edge, or
    // intermediate shapes that did not reach the result. Both are dropped, because an entity can
    // only be carried on by a shape of its own kind that the result holds.
    for (const TopoDS_Shape& x : *list)
      if (x.ShapeType() == s.ShapeType() && in_result.Contains(x)) out.Append(x);
    if (!out.IsEmpty()) break;
  }
  return out;
}

// The history of the operation on arg, completed where the operation tells
// only of faces (the offsets): an edge or vertex without images of its own
// becomes the one sub-shape of the result that the images of all its faces
// share.
template <class Op>
Handle(BRepTools_History) face_led_history(Op& op, const TopoDS_Shape& arg, const TopoDS_Shape& result) {
  Handle(BRepTools_History) h = new BRepTools_History;
  TopTools_IndexedMapOfShape in_result;
  TopExp::MapShapes(result, in_result);
  TopTools_DataMapOfShapeListOfShape face_images;
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(arg, TopAbs_FACE, faces);
  for (int i = 1; i <= faces.Extent(); ++i) {
    // A face that is still in the result needs no entry, since a history without one means
    // unchanged. It gets no entry in face_images either, which the edge and vertex pass below
    // relies on.
    if (in_result.Contains(faces(i))) continue;
    TopTools_ListOfShape img = images_of(op, faces(i), in_result);
    // The list is bound even when it is empty, so that a removed face can be told from an
    // unchanged one later.
    face_images.Bind(faces(i), img);
    if (img.IsEmpty())
      h->Remove(faces(i));
    else
      for (const TopoDS_Shape& x : img) h->AddModified(faces(i), x);
  }
  // Faces are finished first because this pass derives edges and vertices from face_images. On a
  // box whose faces A and B became A' and B', the edge between A and B maps to the one edge that
  // A' and B' have in common, and a corner maps to the one vertex shared by its three face images.
  for (TopAbs_ShapeEnum kind : {TopAbs_EDGE, TopAbs_VERTEX}) {
    TopTools_IndexedDataMapOfShapeListOfShape owners;
    TopExp::MapShapesAndAncestors(arg, kind, TopAbs_FACE, owners);
    for (int i = 1; i <= owners.Extent(); ++i) {
      const TopoDS_Shape& s = owners.FindKey(i);
      if (in_result.Contains(s)) continue;
      TopTools_ListOfShape img = images_of(op, s, in_result);
      if (img.IsEmpty()) {
        // The sub-shapes every face image holds.
        TopTools_MapOfShape common;
        bool first = true;
        for (const TopoDS_Shape& f : owners(i)) {
          // There are three cases. A changed face contributes the sub-shapes of its images, an
          // unchanged face contributes its own, and a removed face contributes nothing. The last
          // makes the intersection empty, so a sub-shape bordering a removed face has no derived
          // image.
          const TopTools_ListOfShape* fi = face_images.Seek(f);
          TopTools_MapOfShape here;
          if (fi)
            for (const TopoDS_Shape& g : *fi)
              for (TopExp_Explorer x(g, kind); x.More(); x.Next()) here.Add(x.Current());
          else if (in_result.Contains(f))
            for (TopExp_Explorer x(f, kind); x.More(); x.Next()) here.Add(x.Current());
          // The first set is copied, as intersecting with the still empty common would leave it
          // empty for good.
          if (first)
            common = here;
          else
            common.Intersect(here);
          first = false;
        }
        // Two or more shared candidates are ambiguous, for instance when two face images meet
        // along two separate edges. Rather than pick one at random, the sub-shape is left without
        // an image and recorded as removed below.
        if (common.Extent() == 1) img.Append(TopTools_MapIteratorOfMapOfShape(common).Value());
      }
      if (img.IsEmpty())
        h->Remove(s);
      else
        for (const TopoDS_Shape& x : img) h->AddModified(s, x);
    }
  }
  return h;
}

// Checking before sync_bodies means a bad result raises while the body still has its old shape and
// entities. The arg passed in must be the very shape the operation was run on, since its
// sub-shapes are the keys of the history.
template <class Op>
void bind_result(BODY* body, const TopoDS_Shape& arg, Op& op, TopoDS_Shape result) {
  check_result(result);
  sync_bodies(body, {body}, result, face_led_history(op, arg, result));
}

// Offsets the listed faces of the body (the others stay) with their
// neighbours extended or trimmed to meet them.
void offset_faces_of(BODY* body, const std::vector<std::pair<FACE*, double>>& offsets) {
  // Held by value, so the old shape stays available for the history while the body is given the
  // new one.
  const TopoDS_Shape shape = rep_of(body).shape;
  occt_guard([&] {
    Handle(interrupt_poll) poll = new interrupt_poll("local operation");
    BRepOffset_MakeOffset op;
    // The overall offset of 0.0 is what keeps the unlisted faces in place; the loop below then
    // sets a distance for each listed face. GeomAbs_Intersection extends neighbouring faces until
    // they meet, where an arc join would put rounded faces between them.
    op.Initialize(shape, 0.0, kOffsetTolerance, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Intersection,
                  Standard_False, Standard_False);
    for (const auto& [face, distance] : offsets) op.SetOffsetOnFace(face_in_shape(face), distance);
    op.MakeOffsetShape(poll->Start());
    // An interrupted run also ends as not done, so the break is looked at first. Otherwise a
    // user's interrupt would be reported as a geometry error.
    poll->raise_if_broken();
    if (!op.IsDone()) raise_geometry_error(0);
    bind_result(body, shape, op, op.Shape());
  });
}

// The distance the motion moves a planar face along its outward normal when
// it is a pure translation along that normal; false otherwise.
bool normal_translation(FACE* face, const transf& motion, double& distance) {
  if (motion.rotate() || motion.reflect() || std::fabs(motion.scaling() - 1) > 1e-12) return false;
  gp_Pln p;
  BRepAdaptor_Surface s(face_in_shape(face), Standard_True);
  if (s.GetType() != GeomAbs_Plane) return false;
  p = s.Plane();
  gp_Dir n = p.Axis().Direction();
  // The plane's axis belongs to the surface and knows nothing of the face's orientation, so a
  // reversed face has its outward normal the other way.
  if (face_in_shape(face).Orientation() == TopAbs_REVERSED) n.Reverse();
  gp_Vec t = to_occ(motion.translation());
  distance = t.Dot(gp_Vec(n));
  // The part of the translation across the normal must vanish within get_resabs(). With normal
  // (0,0,1), a translation of (0,0,3) gives distance 3 and no remainder. With (1,0,3) the distance
  // is again 3, but a remainder of length 1 is left to compare. The distance is written in both
  // cases, so callers must look at the return value first.
  return (t - distance * gp_Vec(n)).Magnitude() <= get_resabs();
}

}  // namespace

// Splits a 3x3 matrix into a pure rotation part and one uniform scale. Rows of twice the identity
// with scale 3 have lengths 2, 2, 2 and so a mean of 2; dividing by it leaves the identity, and
// the transform gets scale 2 * 3 = 6. The three flags are ignored.
transf restore_transf(const double rows[9], const vector& translation, double scale, bool, bool, bool) {
  double len[3];
  for (int i = 0; i < 3; ++i)
    len[i] = std::sqrt(rows[3 * i] * rows[3 * i] + rows[3 * i + 1] * rows[3 * i + 1] + rows[3 * i + 2] * rows[3 * i + 2]);
  double mean = (len[0] + len[1] + len[2]) / 3;
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(mean > 0) || !(scale > 0) || !std::isfinite(mean)) raise_topology_error(8);
  double unit[9];
  for (int i = 0; i < 9; ++i) unit[i] = rows[i] / mean;
  for (int i = 0; i < 3; ++i) {
    // Lengths are compared relative to the mean, so the test does not depend on the size of the
    // matrix. Unequal rows mean a stretch, and a dot product away from zero means a shear; a
    // single scale factor can express neither.
    if (std::fabs(len[i] / mean - 1) > get_resnor()) raise_topology_error(8);
    for (int j = i + 1; j < 3; ++j) {
      double dot = unit[3 * i] * unit[3 * j] + unit[3 * i + 1] * unit[3 * j + 1] + unit[3 * i + 2] * unit[3 * j + 2];
      if (std::fabs(dot) > get_resnor()) raise_topology_error(8);
    }
  }
  return transf::from_parts(unit, mean * scale, translation);
}

// Two routes. If no corner moves are given and every face shifts along its own normal, the offset
// algorithm does the work, curved neighbours included. Otherwise each face gets its transformed
// plane and the body is rebuilt from the planes and moved points. The moves are taken by value
// because the planes are added to them here.
void move_faces_and_corners(BODY* body, const std::vector<std::pair<FACE*, transf>>& faces, face_moves moves) {
  if (moves.points.empty() && !faces.empty()) {
    std::vector<std::pair<FACE*, double>> offsets;
    for (const auto& [face, motion] : faces) {
      double d = 0;
      // Stopping at the first face that does not fit leaves offsets shorter than faces, so the
      // size test below sends the whole set to the rebuild. The routes are not mixed within one
      // call.
      if (!normal_translation(face, motion, d)) break;
      offsets.emplace_back(face, d);
    }
    if (offsets.size() == faces.size()) {
      offset_faces_of(body, offsets);
      return;
    }
  }
  for (const auto& [face, motion] : faces) {
    // Rotations and sideways shifts are accepted here; mirroring and scaling are not.
    if (motion.reflect() || std::fabs(motion.scaling() - 1) > 1e-12) raise_topology_error(7);
    BRepAdaptor_Surface s(bound_shape(face), Standard_False);
    if (s.GetType() != GeomAbs_Plane) raise_topology_error(7);  // curved faces move only along normals
    moves.planes[body_builder::slot_of(face)] = s.Plane().Transformed(to_occ(motion));
  }
  const BODY_REP& r = rep_of(body);
  rebuilt_shape made = occt_guard([&] { return rebuild_with_moves(r, moves); });
  // The test looks at the old shape: a body that was solid must come out valid and with positive
  // volume, while a sheet body skips the check.
  if (has_solid(r.shape)) check_result(made.shape);
  sync_bodies(body, {body}, made.shape, made.history);
}

outcome api_move_faces(int count, FACE* const* faces, const transf& motion, const position& box_low,
                       const position& box_high) {
  return api_call("api_move_faces", bb_normal, [&] {
    check_no_box(box_low, box_high);
    BODY* body = body_of_faces(count, faces);
    std::vector<std::pair<FACE*, transf>> moved;
    // All faces share one motion, yet their offsets can differ. Moving the top and bottom of a box
    // by (0,0,1) gives +1 for the top and -1 for the bottom, whose outward normal points down.
    for (int i = 0; i < count; ++i) moved.emplace_back(faces[i], motion);
    move_faces_and_corners(body, moved, face_moves());
  });
}

// The distance is measured along each face's outward normal. Offsetting the top of a unit cube by
// 0.5 makes the cube 1.5 high, its side faces growing to match.
outcome api_offset_faces(int count, FACE* const* faces, double distance, const position& box_low,
                         const position& box_high, int vents) {
  return api_call("api_offset_faces", bb_normal, [&] {
    check_no_box(box_low, box_high);
    if (vents != 0) raise_topology_error(7);
    if (!std::isfinite(distance)) raise_api_error(2);
    BODY* body = body_of_faces(count, faces);
    std::vector<std::pair<FACE*, double>> offsets;
    for (int i = 0; i < count; ++i) offsets.emplace_back(faces[i], distance);
    offset_faces_of(body, offsets);
  });
}

// Each face turns about the line where it meets the neutral plane, which passes through point at
// right angles to direction. For a planar face parallel to the direction, angle 0.1 shifts the
// face at height 10 above that plane by 10 * tan(0.1), about 1.003.
outcome api_taper_faces(int count, FACE* const* faces, const position& point, const unit_vector& direction,
                        double angle, const position& box_low, const position& box_high) {
  return api_call("api_taper_faces", bb_normal, [&] {
    check_no_box(box_low, box_high);
    if (!std::isfinite(angle) || std::fabs(angle) >= M_PI / 2) raise_api_error(2);
    // gp_Dir normalizes its arguments and throws on a zero vector, so this is refused beforehand
    // as a bad argument.
    if (direction.is_zero()) raise_api_error(2);
    BODY* body = body_of_faces(count, faces);
    const TopoDS_Shape shape = rep_of(body).shape;
    occt_guard([&] {
      gp_Dir d(direction.x(), direction.y(), direction.z());
      gp_Pln neutral(to_occ(point), d);
      BRepOffsetAPI_DraftAngle op(shape);
      for (int i = 0; i < count; ++i) {
        // This algorithm is given no progress range here, so interrupts are polled once per face
        // instead, and not during Build.
        acis_check_interrupt("local operation");
        op.Add(face_in_shape(faces[i]), d, angle, neutral);
        // A face that cannot be drafted must stop the run at once, as the algorithm cannot go on
        // to Build with a failed face in it.
        if (!op.AddDone()) raise_geometry_error(0);
      }
      op.Build();
      if (!op.IsDone()) raise_geometry_error(0);
      bind_result(body, shape, op, op.Shape());
    });
  });
}

// Expects a body that has already been through solid_body, as it neither checks nor folds anything
// itself.
void offset_whole_in_place(BODY* body, double distance) {
  const TopoDS_Shape shape = rep_of(body).shape;
  occt_guard([&] {
    Handle(interrupt_poll) poll = new interrupt_poll("local operation");
    BRepOffsetAPI_MakeOffsetShape op;
    // The arc join fills the gaps at convex edges when growing: a unit cube offset by 0.5 gets
    // quarter cylinders along its edges and sphere pieces at its corners.
    op.PerformByJoin(shape, distance, kOffsetTolerance, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Arc,
                     Standard_False, poll->Start());
    poll->raise_if_broken();
    if (!op.IsDone()) raise_geometry_error(0);
    bind_result(body, shape, op, op.Shape());
  });
}

outcome api_offset_body(BODY* body, double distance, const position& box_low, const position& box_high) {
  return api_call("api_offset_body", bb_normal, [&] {
    check_no_box(box_low, box_high);
    if (!std::isfinite(distance)) raise_api_error(2);
    // Called for its checks and for folding the transform; the returned pointer is the same body.
    solid_body(body);
    offset_whole_in_place(body, distance);
  });
}

outcome api_hollow_body(BODY* body, int count, FACE* const* open_faces, double thickness, const position& box_low,
                        const position& box_high) {
  return api_call("api_hollow_body", bb_normal, [&] {
    check_no_box(box_low, box_high);
    if (!std::isfinite(thickness) || thickness == 0) raise_api_error(2);
    // A count of 0 may come with a null list.
    if (count < 0 || (count > 0 && !open_faces)) raise_api_error(2);
    solid_body(body);
    // Ownership is tested here for each face, as body_of_faces, which does so elsewhere, is not
    // used.
    for (int i = 0; i < count; ++i)
      if (!open_faces[i] || !is_FACE(open_faces[i]) || open_faces[i]->owning_body() != body) raise_api_error(2);
    const TopoDS_Shape shape = rep_of(body).shape;
    occt_guard([&] {
      Handle(interrupt_poll) poll = new interrupt_poll("local operation");
      TopTools_ListOfShape open;
      for (int i = 0; i < count; ++i) open.Append(face_in_shape(open_faces[i]));
      BRepOffsetAPI_MakeThickSolid op;
      // The sign is turned because a positive thickness means walls inside the old surface. A cube
      // of side 10 with thickness 1 and its top open keeps a cavity of 8 x 8 x 9, so the volume
      // falls from 1000 to 424. A negative thickness is accepted and puts the walls outside.
      op.MakeThickSolidByJoin(shape, open, -thickness, kOffsetTolerance, BRepOffset_Skin, Standard_False,
                              Standard_False, GeomAbs_Arc, Standard_False, poll->Start());
      poll->raise_if_broken();
      if (!op.IsDone()) raise_geometry_error(0);
      bind_result(body, shape, op, op.Shape());
    });
  });
}

outcome QVR_REMOVE_AND_REPAIR::add_faces(const ENTITY_LIST& faces) {
  return api_call("QVR_REMOVE_AND_REPAIR::add_faces", bb_none, [&] {
    // Faces from earlier calls fix the body, so the new ones must belong to it too.
    BODY* body = faces_.count() ? static_cast<FACE*>(faces_[0])->owning_body() : nullptr;
    for (int i = 0; i < faces.count(); ++i) {
      ENTITY* e = faces[i];
      if (!e) raise_api_error(1);
      if (!is_FACE(e) || !static_cast<FACE*>(e)->owning_body()) raise_api_error(2);
      if (body && static_cast<FACE*>(e)->owning_body() != body) raise_api_error(2);
      body = static_cast<FACE*>(e)->owning_body();
    }
    // Added in a second loop, once the whole list has passed, so a bad entry leaves faces_ as it
    // was.
    for (int i = 0; i < faces.count(); ++i) faces_.add(faces[i]);
  });
}

outcome QVR_REMOVE_AND_REPAIR::set_bound(const position& box_low, const position& box_high) {
  return api_call("QVR_REMOVE_AND_REPAIR::set_bound", bb_none, [&] {
    check_no_box(box_low, box_high);
    bounded_ = true;
  });
}

outcome QVR_REMOVE_AND_REPAIR::compute() {
  return api_call("QVR_REMOVE_AND_REPAIR::compute", bb_normal, [&] {
    if (faces_.count() == 0) raise_api_error(2);
    std::vector<FACE*> faces;
    for (int i = 0; i < faces_.count(); ++i) faces.push_back(static_cast<FACE*>(faces_[i]));
    // The faces were collected in earlier calls and the body may have changed since, so ownership
    // and solidity are established again here.
    BODY* body = body_of_faces(static_cast<int>(faces.size()), faces.data());
    const TopoDS_Shape shape = rep_of(body).shape;
    occt_guard([&] {
      Handle(interrupt_poll) poll = new interrupt_poll("local operation");
      BRepAlgoAPI_Defeaturing op;
      op.SetShape(shape);
      // Defeaturing takes the faces out and extends their neighbours to close the gap. Removing
      // the cylindrical wall of a drilled hole, for example, fills the hole.
      for (FACE* f : faces) op.AddFaceToRemove(face_in_shape(f));
      op.SetRunParallel(Standard_False);
      op.Build(poll->Start());
      poll->raise_if_broken();
      if (!op.IsDone() || op.HasErrors()) raise_geometry_error(0);
      bind_result(body, shape, op, op.Shape());
    });
  });
}
