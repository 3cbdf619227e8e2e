// The kernel's sheet extension and sheet fillet: what they refuse, what a
// user break leaves, and the faces that keep their SURFACEs through them.
#include <string>
#include <vector>

#include "kernel/ent_blends.h"
#include "kernel/sheet_extension.h"
#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/operations/testing_sheets.h"

namespace {

// Drives the sheet extension and the sheet fillet on small planar sheets whose edges and faces the
// tests can name by coordinates. The helpers build the sheets, find an edge by its midpoint and
// wrap the calls. The tests then look at error codes, at face counts and bounds after a failure,
// and at whether faces still hold the same SURFACE pointers.
class KernelSheetBuilds : public KernelTest {
 protected:
  // A planar sheet over the closed polyline through the corners.
  static BODY* planar(std::vector<position> corners) {
    // Closes the polyline by repeating its first corner: four corners become five points. The list
    // is taken by value, so the caller's stays as it was; it must not be empty.
    corners.push_back(corners.front());
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(corners.size()), corners.data(), w).ok());
    ENTITY_LIST faces;
    EXPECT_TRUE(api_cover_wires(w, faces).ok());
    // Covering works on the wire body itself, so the body returned as the sheet is the one made as
    // the wire.
    return w;
  }
  // The first edge whose midpoint lies within 1e-9 of the point, or null. The bottom of the square
  // from (0, 0) to (2, 2) is found by (1, 0, 0).
  static EDGE* edge_with_mid(BODY* b, const position& mid) {
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    for (int i = 0; i < edges.count(); ++i)
      if ((static_cast<EDGE*>(edges[i])->mid_pos() - mid).len() < 1e-9) return static_cast<EDGE*>(edges[i]);
    return nullptr;
  }
  static FACE* first_face(BODY* b) { return b->lump()->shell()->first_face(); }
  static outcome extend(BODY* sheet, std::vector<EDGE*> edges, double distance, int mode = QVR_LEGACY::EXTEND_NATURAL) {
    // A new extender for each call, so no sheet, edge or mode carries over between cases. The
    // setters' outcomes are not looked at; what the tests judge is the outcome of extend_edges.
    QVR_LEGACY::EXTEND_SHEET_ADVANCED x;
    ENTITY_LIST list;
    for (EDGE* e : edges) list.add(e);
    x.set_sheet(sheet);
    x.set_edges(list);
    x.set_extension_mode(mode);
    return x.extend_edges(distance, 0);
  }
  // Sheets in z = 0 and x = 0 crossing along the y axis (0 to 2), combined
  // into one body: the first's faces moved into the second.
  static BODY* crossing(BODY*& a) {
    // Both bodies come back separate. A test takes its face pointers from a and b first and
    // combines them afterwards, since from then on a's face is found in b.
    a = planar({{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}});
    BODY* b = planar({{0, 0, -1}, {0, 2, -1}, {0, 2, 1}, {0, 0, 1}});
    return b;
  }
  static QVR_ENT_BLEND::helppoint help(FACE* f, const position& p) {
    QVR_ENT_BLEND::helppoint h;
    h.entity = f;
    h.pos = p;
    return h;
  }
};

// Breaks at the first poll of the extension's or the fillet's own work.
void break_in_extension(const char* where) {
  // Only the poll with this tag breaks, so polls made under other tags pass. The null check comes
  // first because a std::string cannot be built from a null pointer.
  if (where && std::string(where) == "extend") sys_error(get_baseutil_errorbase_errmod().message_code(12));
}
void break_in_fillet(const char* where) {
  if (where && std::string(where) == "blend") sys_error(get_baseutil_errorbase_errmod().message_code(12));
}

TEST_F(KernelSheetBuilds, ExtensionRefusesEdgesItCannotContinue) {
  BODY* sheet = planar({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  BODY* other = planar({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}});
  EDGE* bottom = edge_with_mid(sheet, position(1, 0, 0));
  const int bad_argument = get_kernel_api_errmod().message_code(2);
  // This first extension succeeds and sets up the first case: the bottom edge now lies between the
  // old face and the new one, and is no longer free. The low y goes from 0 to -1.
  ASSERT_TRUE(extend(sheet, {bottom}, 1).ok());
  EXPECT_NEAR(sheet->bound().low().y(), -1, 1e-6);
  struct Case {
    const char* what;
    std::vector<EDGE*> edges;
    double distance;
    int error;
  };
  // The top edge, with its midpoint at (1, 2, 0), is still free after the extension, so the last
  // case can fail only for its distance of 0. The second case finds a sound edge, but one owned by
  // the other sheet.
  const Case cases[] = {
      {"an edge between two faces", {bottom}, 1, bad_argument},
      {"an edge of another body", {edge_with_mid(other, position(5.5, 0.5, 0))}, 1,
       get_kernel_api_errmod().message_code(3)},
      {"no edges", {}, 1, bad_argument},
      {"no distance", {edge_with_mid(sheet, position(1, 2, 0))}, 0, bad_argument},
  };
  for (const Case& c : cases) {
    outcome r = extend(sheet, c.edges, c.distance);
    EXPECT_EQ(r.error_number(), c.error) << c.what;
  }
  // The slanted side of the triangle, extended within its own body.
  EXPECT_EQ(extend(other, {edge_with_mid(other, position(5.5, 0.5, 0))}, 1).error_number(), bad_argument);
  // Each setter refuses a value outside its own set, and extend_edges refuses to run before a
  // sheet is given.
  QVR_LEGACY::EXTEND_SHEET_ADVANCED x;
  EXPECT_FALSE(x.set_extension_mode(3).ok());
  EXPECT_FALSE(x.set_side_edge_extension_type(2).ok());
  EXPECT_FALSE(x.extend_edges(1, 0).ok());  // no sheet
  api_del_entity(sheet);
  api_del_entity(other);
}

TEST_F(KernelSheetBuilds, AUserBreakLeavesTheBodiesAsTheyWere) {
  BODY* sheet = planar({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  acis_interrupt_checker previous = set_acis_interrupt_checker(break_in_extension);
  outcome broken = extend(sheet, {edge_with_mid(sheet, position(1, 0, 0))}, 1);
  // Put back straight after the call and before any check, so that a failing check can't leave the
  // breaking checker in place for later tests.
  set_acis_interrupt_checker(previous);
  EXPECT_EQ(broken.error_number(), get_baseutil_errorbase_errmod().message_code(12));
  // One face and a low y of 0 show that nothing of the new face stayed behind.
  EXPECT_EQ(standin::kernel::test::count_entities(sheet).faces, 1);
  EXPECT_NEAR(sheet->bound().low().y(), 0, 1e-6);
  api_del_entity(sheet);

  BODY* a = nullptr;
  BODY* b = crossing(a);
  // Taken while each sheet is still a body of its own; the faces live on through the combination,
  // as the owner check at the end shows.
  FACE* fa = first_face(a);
  FACE* fb = first_face(b);
  ASSERT_TRUE(api_combine_body(a, b).ok());
  QVR_ENT_ENT_BLEND blend(b);
  // One point on each sheet, 0.5 away from the crossing line: on the x > 0 half of the first and
  // on the z > 0 half of the second.
  const QVR_ENT_BLEND::helppoint h1 = help(fa, position(0.5, 1, 0)), h2 = help(fb, position(0, 1, 0.5));
  bool two = false;
  ASSERT_TRUE(blend.set_data(1, &h1, 1, &h2, two, 0.25, 2, 2).ok());
  previous = set_acis_interrupt_checker(break_in_fillet);
  broken = blend.compute();
  set_acis_interrupt_checker(previous);
  EXPECT_EQ(broken.error_number(), get_baseutil_errorbase_errmod().message_code(12));
  // A broken compute gives no result body, and both sheets are still there whole.
  EXPECT_EQ(blend.body(), nullptr);
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, 2);
  EXPECT_EQ(fa->owning_body(), b);
  api_del_entity(b);
}

TEST_F(KernelSheetBuilds, TheFilletKeepsTheSurfacesOfTheFacesItTrimsOrLeaves) {
  BODY* a = nullptr;
  BODY* b = crossing(a);
  BODY* far = planar({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}});
  FACE* fa = first_face(a);
  FACE* fb = first_face(b);
  FACE* untouched = first_face(far);
  // Pointers saved before both combinations and the fillet, to be compared with what the faces
  // hold afterwards.
  SURFACE* sa = fa->geometry();
  SURFACE* s_far = untouched->geometry();
  ASSERT_TRUE(api_combine_body(far, b).ok());
  ASSERT_TRUE(api_combine_body(a, b).ok());
  EXPECT_EQ(fa->geometry(), sa);  // moved whole into b
  QVR_ENT_ENT_BLEND blend(b);
  EXPECT_EQ(blend.body(), nullptr);
  const QVR_ENT_BLEND::helppoint h1 = help(fa, position(0.5, 1, 0)), h2 = help(fb, position(0, 1, 0.5));
  bool two = false;
  ASSERT_TRUE(blend.set_data(1, &h1, 1, &h2, two, 0.25, 2, 2).ok());
  EXPECT_TRUE(two);
  ASSERT_TRUE(blend.compute().ok());
  EXPECT_EQ(blend.body(), b);
  // Only the first sheet's and the far square's SURFACE are counted as kept, which makes 2. The
  // second sheet's face is planar and so adds to neither count, and the fillet is the one face
  // that is not a PLANE.
  int fresh = 0, kept = 0;
  ENTITY_LIST faces;
  api_get_faces(b, faces);
  EXPECT_EQ(faces.count(), 4);  // the far square, two trimmed halves, the fillet
  for (int i = 0; i < faces.count(); ++i) {
    SURFACE* s = static_cast<FACE*>(faces[i])->geometry();
    if (s == sa || s == s_far) ++kept;
    if (!is_PLANE(s)) ++fresh;
  }
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(fresh, 1);
  EXPECT_EQ(untouched->geometry(), s_far);
  api_del_entity(b);
}

TEST_F(KernelSheetBuilds, AMovedFaceKeepsItsSurfaceAtItsNewPlace) {
  // A body transform folded into the geometry (here by the combination)
  // moves the surface: the face keeps its SURFACE, now where it lies.
  BODY* a = planar({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  BODY* b = planar({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}});
  FACE* f = first_face(a);
  SURFACE* s = f->geometry();
  ASSERT_TRUE(is_PLANE(s));
  // The transform alone moves the body by 3 in z; the combination that follows folds it into the
  // geometry, which is what the checks below depend on.
  ASSERT_TRUE(api_apply_transf(a, Yvk::translate_transf(vector(0, 0, 3))).ok());
  ASSERT_TRUE(api_combine_body(a, b).ok());
  ASSERT_EQ(f->owning_body(), b);
  EXPECT_EQ(f->geometry(), s);
  // The root goes from z = 0 to z = 3. It is read both from the PLANE and through its equation, so
  // the two must agree.
  EXPECT_NEAR(static_cast<PLANE*>(s)->root_point().z(), 3, 1e-9);
  EXPECT_NEAR(s->equation().eval_position(par_pos(0, 0)).z(), 3, 1e-9);
  api_del_entity(b);
}

TEST_F(KernelSheetBuilds, TheFilletRefusesSheetsItCannotJoin) {
  BODY* a = nullptr;
  BODY* b = crossing(a);
  // Lies in x = 3, parallel to the sheet in x = 0, so these two never meet.
  BODY* apart = planar({{3, 0, -1}, {3, 2, -1}, {3, 2, 1}, {3, 0, 1}});
  FACE* fa = first_face(a);
  FACE* fb = first_face(b);
  FACE* fapart = first_face(apart);
  ASSERT_TRUE(api_combine_body(a, b).ok());
  ASSERT_TRUE(api_combine_body(apart, b).ok());
  const QVR_ENT_BLEND::helppoint h1 = help(fa, position(0.5, 1, 0)), h2 = help(fb, position(0, 1, 0.5)),
                                  h3 = help(fapart, position(3, 1, 0.5));
  bool two = false;
  QVR_ENT_ENT_BLEND same(b);
  // Both help points lie on the same face, and a fillet needs two sheets; the flag stays false.
  EXPECT_FALSE(same.set_data(1, &h1, 1, &h1, two, 0.25, 2, 2).ok());  // one sheet
  EXPECT_FALSE(two);
  EXPECT_FALSE(same.set_data(2, &h1, 1, &h2, two, 0.25, 2, 2).ok());
  EXPECT_FALSE(same.set_data(1, &h1, 1, &h2, two, 0.25, 0, 2).ok());
  EXPECT_FALSE(same.compute().ok());  // nothing set
  QVR_ENT_ENT_BLEND wide(b);
  // Setting the data succeeds here: the halves reach only 1 from the crossing line, and that 5
  // does not fit is found by compute.
  ASSERT_TRUE(wide.set_data(1, &h1, 1, &h2, two, 5, 2, 2).ok());
  EXPECT_FALSE(wide.compute().ok());  // no room on the kept sides
  QVR_ENT_ENT_BLEND parallel(b);
  const QVR_ENT_BLEND::helppoint h4 = help(fb, position(0, 1, 0.5));
  ASSERT_TRUE(parallel.set_data(1, &h4, 1, &h3, two, 0.25, 2, 2).ok());
  // Two parallel sheets are still two sheets, so set_data accepts them. The failure comes as a
  // geometry error from compute and leaves the three faces in place.
  EXPECT_EQ(parallel.compute().error_number(), get_kernel_geometry_errmod().message_code(0));
  EXPECT_EQ(parallel.body(), nullptr);
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, 3);
  api_del_entity(b);
}

}  // namespace
