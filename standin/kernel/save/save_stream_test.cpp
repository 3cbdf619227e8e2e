// The save stream: bodies, their orders and attributes come back from the
// text and binary forms; several lists share a file; bad streams fail
// cleanly.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/approx.h"
#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/model/test_attrib.h"

namespace {

const double pi = 3.14159265358979323846;

// Deleter for file_ptr, so a temporary file is closed, and with that removed, on each way out of a
// test, a failed ASSERT included.
struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// Helpers for the tests that save, edit the bytes and restore. Tests that edit or search records
// use it directly with the text form; those that hold for both forms go through KernelSaveForms.
class KernelSaveStream : public KernelTest {
 protected:
  // Rewinds before reading, which C also requires between writing a stream and reading it, and
  // again afterwards, so the same file can go straight to a restore.
  // RecordsFileInformationAndVersion depends on that second rewind.
  static std::string contents(FILE* f) {
    std::string s;
    std::rewind(f);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::rewind(f);
    return s;
  }
  // Writes by length, not as a C string, because a binary stream may hold zero bytes. The file
  // comes back at its start, ready to restore.
  static file_ptr file_with(const std::string& bytes) {
    file_ptr f(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    std::rewind(f.get());
    return f;
  }
  // Writes at the file's current position and leaves it after the data, so two calls in a row put
  // two lists in one file, and a caller must rewind before restoring. The ASSERT ends this helper,
  // not the calling test.
  static void save(FILE* f, bool text, std::initializer_list<ENTITY*> entities) {
    ENTITY_LIST list;
    for (ENTITY* e : entities) list.add(e);
    outcome r = api_save_entity_list(f, text, list);
    ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  }
  static void lose_all(ENTITY_LIST& list) {
    for (int i = 0; i < list.count(); ++i) api_del_entity(list[i]);
  }
  // A body with a transform, a test attribute and the kernel's colour on its
  // first face and a named integer on its first edge.
  static BODY* decorated() {
    // The box has volume 2 * 3 * 4 = 24. The frustum is 6 high against the box's 4, so its hole of
    // radius 0.5 goes right through and takes pi * 0.25 * 4 away.
    BODY* b = cuboid(2, 3, 4);
    BODY* hole = nullptr;
    EXPECT_TRUE(api_make_frustum(6, 0.5, 0.5, 0.5, hole).ok());
    EXPECT_TRUE(api_subtract(hole, b).ok());
    // Taken after the subtraction, since the tests find this face again as the first one of the
    // finished body.
    FACE* f = b->lump()->shell()->first_face();
    auto* a = new TEST_ATTRIB(f, 42);
    a->real = 2.5;
    a->where = position(1, 2, 3);
    a->dir = vector(0, -1, 0.5);
    // Spaces and # also separate and end the fields of a text record, so this string comes back
    // whole only if strings are read by their length.
    a->text = "with spaces # and hashes";
    EXPECT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(f->loop()->start()->edge(), "seed", -7).ok());
    EXPECT_TRUE(QVR_set_entity_rgb(f, 0.1, 0.25, 1).ok());
    EXPECT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(0, 0, 10))).ok());
    return b;
  }
};

// The parameter is the text flag handed to save and restore: true for text, false for binary.
class KernelSaveForms : public KernelSaveStream, public ::testing::WithParamInterface<bool> {};

TEST_P(KernelSaveForms, BringBackTheBodyItsOrdersAndItsAttributes) {
  BODY* b = decorated();
  // Taken before the save and compared with the restored body's description, so that a change in
  // the order of its parts shows as well as a lost one.
  std::string before = describe(b);
  auto counts = standin::kernel::test::count_entities(b);
  file_ptr f(std::tmpfile());
  save(f.get(), GetParam(), {b});
  // The save left the file at its end, where a restore would report the end of the data.
  std::rewind(f.get());
  ENTITY_LIST restored;
  outcome r = api_restore_entity_list(f.get(), GetParam(), restored);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  ASSERT_EQ(restored.count(), 1);
  auto* c = static_cast<BODY*>(restored[0]);
  EXPECT_EQ(describe(c), before);
  auto again = standin::kernel::test::count_entities(c);
  EXPECT_EQ(again.faces, counts.faces);
  EXPECT_EQ(again.edges, counts.edges);
  EXPECT_EQ(again.coedges, counts.coedges);
  EXPECT_EQ(again.vertices, counts.vertices);
  ASSERT_NE(c->transform(), nullptr);
  EXPECT_EQ(c->transform()->transform().translation().z(), 10);
  // 24 - pi * 0.25 * 4 is about 20.858.
  EXPECT_NEAR(volume(c), 24 - pi * 0.25 * 4, 1e-6);
  // The attributes are looked up by position, on the first face and its loop's starting edge, as
  // decorated() placed them. A restore that reordered faces or coedges would fail here even with
  // the attributes intact.
  FACE* f0 = c->lump()->shell()->first_face();
  TEST_ATTRIB* a = find_test_attrib(f0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->value, 42);
  EXPECT_EQ(a->real, 2.5);
  EXPECT_EQ(a->where.y(), 2);
  EXPECT_EQ(a->dir.z(), 0.5);
  EXPECT_EQ(a->text, "with spaces # and hashes");
  auto* named = static_cast<ATTRIB_GEN_INTEGER*>(find_named_attrib(f0->loop()->start()->edge(), "seed"));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->value(), -7);
  bool found = false;
  double rgb[3] = {};
  ASSERT_TRUE(QVR_get_entity_rgb(f0, found, rgb[0], rgb[1], rgb[2]).ok());
  EXPECT_TRUE(found);
  // Compared exactly on purpose: 0.1 has no exact binary form, so the text form must write enough
  // digits to give back the same double.
  EXPECT_EQ(rgb[0], 0.1);
  EXPECT_EQ(rgb[1], 0.25);
  EXPECT_EQ(rgb[2], 1);
  api_del_entity(b);
  lose_all(restored);
}

// Each restore has to stop just after its own list's end marker, or the next one would start in
// the wrong place. The third finds nothing left and must give the API's end-of-data error.
TEST_P(KernelSaveForms, HoldSeveralListsOneAfterTheOther) {
  BODY* a = cuboid(1, 1, 1);
  BODY* s = nullptr;
  BODY* t = nullptr;
  ASSERT_TRUE(api_make_sphere(1, s).ok());
  ASSERT_TRUE(api_make_torus(2, 1, t).ok());
  file_ptr f(std::tmpfile());
  save(f.get(), GetParam(), {a});
  save(f.get(), GetParam(), {s, t});
  std::rewind(f.get());
  ENTITY_LIST first, second, third;
  ASSERT_TRUE(api_restore_entity_list(f.get(), GetParam(), first).ok());
  ASSERT_TRUE(api_restore_entity_list(f.get(), GetParam(), second).ok());
  outcome end = api_restore_entity_list(f.get(), GetParam(), third);
  EXPECT_EQ(end.error_number(), get_kernel_api_errmod().message_code(0)) << "end of data";
  ASSERT_EQ(first.count(), 1);
  ASSERT_EQ(second.count(), 2);
  EXPECT_EQ(third.count(), 0);
  // The torus was saved second, so this checks the order of the list too: 2 * pi^2 * R * r^2 with
  // R = 2 and r = 1 is about 39.48.
  EXPECT_NEAR(volume(static_cast<BODY*>(second[1])), 2 * pi * pi * 2, 1e-6);
  for (BODY* b : {a, s, t}) api_del_entity(b);
  lose_all(first);
  lose_all(second);
}

TEST_P(KernelSaveForms, FailCleanlyWhenTheStreamIsCutShort) {
  BODY* b = decorated();
  file_ptr f(std::tmpfile());
  save(f.get(), GetParam(), {b});
  std::string whole = contents(f.get());
  int failures = 0;
  // Starts at 1, as a file of no bytes is the plain end of data. The step spreads the cuts over
  // the stream: 10000 bytes give a step of 1 + 103 = 104 and 97 cuts, which is why more than 90
  // failures are expected below.
  for (size_t cut = 1; cut < whole.size(); cut += 1 + whole.size() / 97) {
    file_ptr part = file_with(whole.substr(0, cut));
    ENTITY_LIST list;
    outcome r = api_restore_entity_list(part.get(), GetParam(), list);
    EXPECT_FALSE(r.ok()) << "cut at " << cut;
    EXPECT_EQ(list.count(), 0);
    failures += !r.ok();
  }
  EXPECT_GT(failures, 90);
  api_del_entity(b);
}

TEST_P(KernelSaveForms, FailCleanlyOnCorruptBytes) {
  BODY* b = decorated();
  const auto counts = standin::kernel::test::count_entities(b);
  file_ptr f(std::tmpfile());
  save(f.get(), GetParam(), {b});
  std::string whole = contents(f.get());
  for (size_t at = 0; at < whole.size(); at += 1 + whole.size() / 61) {
    std::string bad = whole;
    // The XOR flips four bits, so the byte is sure to change. In the text form a digit turns into
    // a letter, '0' into 'j' for example, and a space into 'z'.
    bad[at] = static_cast<char>(bad[at] ^ 0x5a);
    file_ptr part = file_with(bad);
    ENTITY_LIST list;
    outcome r = api_restore_entity_list(part.get(), GetParam(), list);
    if (!r.ok()) {
      EXPECT_EQ(list.count(), 0) << "byte " << at;
      continue;
    }
    // Damage inside a text or a number may still read: then it is the one
    // body, whole.
    ASSERT_EQ(list.count(), 1) << "byte " << at;
    // Must hold before the cast to BODY below.
    ASSERT_TRUE(is_BODY(list[0])) << "byte " << at;
    auto* c = static_cast<BODY*>(list[0]);
    auto got = standin::kernel::test::count_entities(c);
    EXPECT_EQ(got.faces, counts.faces) << "byte " << at;
    EXPECT_EQ(got.coedges, counts.coedges) << "byte " << at;
    EXPECT_EQ(got.edges, counts.edges) << "byte " << at;
    EXPECT_EQ(got.vertices, counts.vertices) << "byte " << at;
    // Computing the mass properties makes the kernel work through the restored geometry. The
    // values are not compared, since a changed digit in a coordinate can rightly alter them.
    mass_props props;
    EXPECT_TRUE(api_body_mass_pr(c, props, 1e-6).ok()) << "byte " << at;
    lose_all(list);
  }
  api_del_entity(b);
}

TEST_F(KernelSaveStream, RefuseAColourComponentOutOfRange) {
  BODY* b = decorated();
  file_ptr f(std::tmpfile());
  save(f.get(), true, {b});
  std::string text = contents(f.get());
  size_t record = text.find("rgb_color-sys-attrib");
  ASSERT_NE(record, std::string::npos);
  // The search starts at the colour record, so an equal number elsewhere is not hit. 0.25 is the
  // middle component decorated() sets, and the replacement has the same six characters, leaving
  // the rest of the record as it was.
  size_t at = text.find(" 0.25 ", record);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 6, " 1.25 ");
  file_ptr bad = file_with(text);
  ENTITY_LIST list;
  EXPECT_EQ(api_restore_entity_list(bad.get(), true, list).error_number(), get_kernel_savres_errmod().message_code(2));
  EXPECT_EQ(list.count(), 0);
  api_del_entity(b);
}

INSTANTIATE_TEST_SUITE_P(Each, KernelSaveForms, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "text" : "binary"; });

TEST_F(KernelSaveStream, TextRecordsStartWithTheirComposedTypeName) {
  BODY* b = decorated();
  file_ptr f(std::tmpfile());
  save(f.get(), true, {b});
  std::string text = contents(f.get());
  // The leading newline ties each name to the start of a record. Derived types are named most
  // derived first, down to attrib.
  for (const char* start :
       {"\nbody ", "\nface ", "\ncoedge ", "\nedge ", "\ntester-attrib ", "\ninteger_attrib-name_attrib-gen-attrib "})
    EXPECT_NE(text.find(start), std::string::npos) << start;
  api_del_entity(b);
}

TEST_F(KernelSaveStream, RecordsFileInformationAndVersion) {
  FileInfo info;
  info.set_product_id("Orvane Tessaro");
  info.set_units(25.4);
  ASSERT_TRUE(api_set_file_info(FileInfoProductId | FileInfoUnits, info).ok());
  ASSERT_TRUE(api_save_version(20, 1).ok());
  BODY* b = cuboid(1, 1, 1);
  file_ptr f(std::tmpfile());
  save(f.get(), true, {b});
  // The header holds major * 100 + minor, so 20.1 is written as 2001. rfind from position 0 tests
  // the prefix alone.
  EXPECT_EQ(contents(f.get()).rfind("HFK-SAT 2001 ", 0), 0u);
  FileInfo cleared;
  // Puts blank values in place before the restore, so the product and units read below can have
  // come only from the stream.
  api_set_file_info(FileInfoProductId | FileInfoUnits, cleared);
  ENTITY_LIST list;
  ASSERT_TRUE(api_restore_entity_list(f.get(), true, list).ok());
  FileInfo read;
  ASSERT_TRUE(api_get_file_info(read).ok());
  EXPECT_STREQ(read.product_id(), "Orvane Tessaro");
  EXPECT_EQ(read.units(), 25.4);
  // Goes back to the kernel's own version, which later saves would otherwise not use.
  ASSERT_TRUE(api_save_version(0, -1).ok());
  api_del_entity(b);
  lose_all(list);
}

TEST_F(KernelSaveStream, AcceptsSaveVersionsUpToItsOwn) {
  int major = 0, minor = 0;
  ASSERT_TRUE(api_get_save_version(major, minor).ok());
  EXPECT_EQ(major, Yvk::get_major_version());
  EXPECT_EQ(minor, Yvk::get_minor_version());
  EXPECT_TRUE(api_save_version(1, 5).ok());
  EXPECT_FALSE(api_save_version(1, 4).ok());
  EXPECT_FALSE(api_save_version(22, 0).ok());
  ASSERT_TRUE(api_get_save_version(major, minor).ok());
  // 1.5 gives 1 * 10 + 5 = 15, so neither refused call above changed the setting.
  EXPECT_EQ(major * 10 + minor, 15) << "a refused version leaves the last one";
  EXPECT_TRUE(api_save_version(0, -1).ok());
}

// Setting a save version, restoring a stream of that version and
// approximating for it accept and refuse the same versions.
TEST_F(KernelSaveStream, EveryPathAcceptsTheSameSaveVersions) {
  BODY* b = cuboid(1, 1, 1);
  file_ptr f(std::tmpfile());
  save(f.get(), true, {b});
  const std::string text = contents(f.get());
  const size_t at = std::strlen("HFK-SAT ");
  ASSERT_EQ(text.rfind("HFK-SAT ", 0), 0u);
  const size_t end = text.find(' ', at);
  const int own_major = Yvk::get_major_version(), own_minor = Yvk::get_minor_version();
  const struct {
    int major, minor;
    bool accepted;
  } cases[] = {
      {1, 5, true},
      {1, 9, true},
      {2, 0, true},
      {20, 1, true},
      {own_major, own_minor, true},
      {1, 4, false},
      {0, 9, false},
      {1, 10, false},
      {15, 10, false},
      {own_major, own_minor + 1, false},
      {own_major + 1, 0, false},
      {1, -1, false},
  };
  for (const auto& c : cases) {
    // A minor outside 0 to 9 stays recognisable in this form: 1.10 becomes 110, not 200, and 1.-1
    // becomes 99, which is below the lowest accepted 105.
    const int version = c.major * 100 + c.minor;
    EXPECT_EQ(api_save_version(c.major, c.minor).ok(), c.accepted) << c.major << "." << c.minor << " set";
    // Undoes an accepted setting, so that one case does not carry over into the next.
    ASSERT_TRUE(api_save_version(0, -1).ok());

    // The same good stream with just the version number in its header exchanged, so a refusal can
    // come only from the version.
    file_ptr g = file_with(text.substr(0, at) + std::to_string(version) + text.substr(end));
    ENTITY_LIST list;
    outcome r = api_restore_entity_list(g.get(), true, list);
    EXPECT_EQ(r.error_number(), c.accepted ? 0 : get_kernel_savres_errmod().message_code(6))
        << c.major << "." << c.minor << " restored: " << find_err_mess(r.error_number());
    EXPECT_EQ(list.count(), c.accepted ? 1 : 0);
    lose_all(list);

    QVR_APPROX_BODY approx(b);
    approx.set_approx_for_sat_version(version);
    EXPECT_EQ(approx.approx().ok(), c.accepted) << c.major << "." << c.minor << " approximated";
  }
  api_del_entity(b);
}

TEST_F(KernelSaveStream, UnknownRecordsAreDroppedOrRefusedAsTheOptionSays) {
  BODY* b = cuboid(1, 1, 1);
  new TEST_ATTRIB(b, 1);
  file_ptr f(std::tmpfile());
  save(f.get(), true, {b});
  std::string text = contents(f.get());
  size_t at = text.find("\ntester-attrib ");
  ASSERT_NE(at, std::string::npos);
  // Both words have six letters, and at + 1 steps over the newline. The result is a well-formed
  // record of a type no class is registered for.
  text.replace(at + 1, 6, "future");
  for (int lose : {1, 0}) {
    auto_option opt("lose_unknown_entities_on_restore", lose);
    file_ptr g = file_with(text);
    ENTITY_LIST list;
    outcome r = api_restore_entity_list(g.get(), true, list);
    EXPECT_EQ(r.ok(), lose == 1);
    if (r.ok()) {
      // The body survives and the unknown attribute alone is gone.
      EXPECT_EQ(find_test_attrib(list[0]), nullptr);
      lose_all(list);
    }
  }
  api_del_entity(b);
}

TEST_F(KernelSaveStream, RefusesNullFilesAndNonBodies) {
  ENTITY_LIST list;
  EXPECT_EQ(api_restore_entity_list(nullptr, true, list).error_number(), get_kernel_api_errmod().message_code(0));
  EXPECT_FALSE(api_save_entity_list(nullptr, true, list).ok());
  BODY* b = cuboid(1, 1, 1);
  // The file is valid here, so it is the face, which is not a body, that makes the save fail.
  list.add(b->lump()->shell()->first_face());
  file_ptr f(std::tmpfile());
  EXPECT_FALSE(api_save_entity_list(f.get(), true, list).ok());
  api_del_entity(b);
}

TEST_F(KernelSaveStream, ReadsNothingButAHeaderAsAnError) {
  // The header announces one record and one top entity, and then the file ends. That is a
  // different error from a first line that is no header at all, tested below.
  file_ptr f = file_with("HFK-SAT 2109 1 1\n@0  @0 \n1\n");
  ENTITY_LIST list;
  outcome r = api_restore_entity_list(f.get(), true, list);
  EXPECT_EQ(r.error_number(), get_kernel_savres_errmod().message_code(1));
  file_ptr g = file_with("not a stream\n");
  EXPECT_EQ(api_restore_entity_list(g.get(), true, list).error_number(), get_kernel_savres_errmod().message_code(0));
}

}  // namespace

TEST_F(KernelSaveStream, RefusesAnEllipseItsGeometryBlockCannotHold) {
  // An ellipse of ratio above 1 is a curve of the kernel's own; both forms
  // fail the save instead of writing a block no restore reads.
  EDGE* e = nullptr;
  ASSERT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(5, 0, 0), 2.0, 0, pi, e).ok());
  BODY* wire = nullptr;
  ASSERT_TRUE(api_make_ewire(1, &e, wire).ok());
  // A new file and list for each form, so what the failed text save may have written cannot affect
  // the binary one.
  for (bool text : {true, false}) {
    file_ptr f(std::tmpfile());
    ENTITY_LIST list;
    list.add(wire);
    outcome r = api_save_entity_list(f.get(), text, list);
    EXPECT_FALSE(r.ok()) << (text ? "text" : "binary");
    EXPECT_EQ(r.error_number(), get_kernel_savres_errmod().message_code(7)) << (text ? "text" : "binary");
  }
  api_del_entity(wire);
}
