// STL export: both file forms (read back by python3-stl too), closed
// triangle sets of the primitives with their volumes, the refinement the
// export asks for, and the failures with their messages and files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <functional>
#include <tuple>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "kernel/faceter.h"
#include "kernel_bodies.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/stlout.h"
#include "standin/kernel/model/testing.h"
#include "standin/kernel/display/testing_faceter.h"
#include "standin/win/testing.h"
#include "standin/win/testing_files.h"
#include "win/errors.h"

namespace {

// Exports bodies to STL files and reads the files back to check triangles, volumes, faceting
// settings, messages and the files left behind. A body is moved clear of negative coordinates,
// written through the mapped drive S:, and then read from the host folder behind that drive.
// Triangle is filled by copying bytes straight from a binary record, so its twelve floats must
// stay in the order normal, then three vertices, without padding. Injected faults, the working
// database and the message record are shared state, which the fixture sets up and clears around
// each test.
struct Triangle {
  float n[3], v[3][3];
};

// The triangles of a binary STL file; false when its size or count is off.
bool readBinary(const std::string& path, std::vector<Triangle>& out, std::string& header) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 80 header bytes and the 4-byte count must be there before they can be copied out below.
  if (bytes.size() < 84) return false;
  header = bytes.substr(0, 80);
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  // The size must match the count exactly, so a cut-off file and one with extra bytes both fail.
  // Twelve triangles make 84 + 50 * 12 = 684 bytes.
  if (bytes.size() != 84 + 50 * static_cast<size_t>(count)) return false;
  out.resize(count);
  // Records are 50 bytes apart but only 48 are copied, as the last two bytes are not part of
  // Triangle.
  for (uint32_t i = 0; i < count; ++i) std::memcpy(&out[i], bytes.data() + 84 + 50 * i, 48);
  return true;
}

class StlExport : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters
    // in place.
    char pattern[] = "/tmp/solidbridge_stl_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    standin::win::test::mapDrive(u'S', folder_);
    services_.setWorkingDatabase(&db_);
    startModeler();
    // Drops whatever was reported during startup, so that tests which compare the printed text see
    // only their own messages.
    sbtest::record() = sbtest::Record();
    *static_cast<int16_t*>(services_.vornInternalGetvar(u"facetratio")) = 0;
  }
  void TearDown() override {
    // Faults go first, so none stays armed for the next test.
    standin::win::test::resetFileFaults();
    standin::win::test::mapDrive(u'S', "");
    std::filesystem::remove_all(folder_);
    // The database is a member of the fixture, so the services must let go of it before it is
    // destroyed.
    services_.setWorkingDatabase(nullptr);
    KernelBodiesTest::TearDown();
  }
  static std::u16string win(const char* name) {
    std::string n(name);
    // Widens the name one char at a time, which is right for ASCII names only.
    return u"S:\\" + std::u16string(n.begin(), n.end());
  }
  std::string host(const char* name) const { return folder_ + "/" + name; }
  // Moves the body's geometry by the vector, into its own coordinates.
  BODY* shifted(BODY* b, double x, double y, double z) {
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector(x, y, z))).ok());
    // Folds the transform into the geometry and leaves the body without one, so its own
    // coordinates are the moved ones.
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    return b;
  }
  BODY* torus() {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_torus(3, 1, b).ok());
    return keep(b);
  }
  static std::u16string message(unsigned id) { return modelerMessageText(id); }
  std::string folder_;
  OvDbDatabase db_;
};

TEST_F(StlExport, BothFormsHoldTheSameTrianglesAndPythonReadsThemAlike) {
  // The box is centred on the origin, so this shift puts its lowest corner at (0.5, 0, 0).
  // Coordinates of exactly zero are therefore covered too.
  BODY* b = shifted(box(1, 2, 3), 1, 1, 1.5);
  ASSERT_EQ(oxrStlout(win("box.stl").c_str(), 0, b, &db_), Vorn::eOK);
  ASSERT_EQ(oxrStlout(win("box.txt").c_str(), 1, b, &db_), Vorn::eOK);
  std::vector<Triangle> tris;
  std::string header;
  ASSERT_TRUE(readBinary(host("box.stl"), tris, header));
  // Six faces with two triangles each.
  EXPECT_EQ(tris.size(), 12u);
  // Fourteen characters are compared: the 13 of the text and the zero byte that must follow it.
  EXPECT_EQ(header.substr(0, 14), std::string("Tessaro solid") + '\0');
  std::ifstream text(host("box.txt"));
  std::string first;
  std::getline(text, first);
  EXPECT_EQ(first, "solid Tessaro");
  std::string line, last;
  int vertices = 0;
  while (std::getline(text, line)) {
    if (line.rfind("         vertex ", 0) == 0) ++vertices;
    // Remembers the last line that is not empty, so a trailing blank line does not hide the
    // closing line.
    if (!line.empty()) last = line;
  }
  EXPECT_EQ(vertices, 36);
  EXPECT_EQ(last, "endsolid Tessaro");
  // Prints both triangle counts, the largest difference between vertices and the largest between
  // normals. Each normal is first divided by its largest component, so normals of different length
  // but the same direction compare equal.
  const std::string script =
      "import sys\nfrom stl import mesh\n"
      "a = mesh.Mesh.from_file(sys.argv[1]); b = mesh.Mesh.from_file(sys.argv[2])\n"
      "print(len(a.vectors), len(b.vectors), float(abs(a.vectors - b.vectors).max()), "
      "float(abs(a.normals / (abs(a.normals).max(axis=1)[:, None]) - b.normals / "
      "(abs(b.normals).max(axis=1)[:, None])).max()))\n";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before Python opens it.
  std::ofstream(host("read.py")) << script;
  const std::string command = "/usr/bin/python3 " + host("read.py") + " " + host("box.stl") + " " + host("box.txt");
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char out[256] = {};
  ASSERT_NE(fgets(out, sizeof out, pipe), nullptr);
  EXPECT_EQ(pclose(pipe), 0);
  int na = 0, nb = 0;
  double dv = 1, dn = 1;
  ASSERT_EQ(sscanf(out, "%d %d %lf %lf", &na, &nb, &dv, &dn), 4) << out;
  EXPECT_EQ(na, 12);
  EXPECT_EQ(nb, 12);
  EXPECT_LT(dv, 1e-6);
  EXPECT_LT(dn, 1e-6);
}

TEST_F(StlExport, ThePrimitivesAreClosedAndEncloseTheirVolume) {
  struct Case {
    const char* name;
    BODY* body;
    double volume;
  } cases[] = {
      {"box", shifted(box(1, 2, 3), 1, 1, 2), 6.0},
      {"cylinder", shifted(cylinder(), 2, 2, 2), 2 * M_PI},
      {"sphere", shifted(sphere(), 2, 2, 2), 4.0 / 3.0 * M_PI},
      {"torus", shifted(torus(), 5, 5, 2), 2 * M_PI * M_PI * 3 * 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".stl";
    ASSERT_EQ(oxrStlout(win(file.c_str()).c_str(), 0, c.body, &db_), Vorn::eOK);
    std::vector<Triangle> tris;
    std::string header;
    ASSERT_TRUE(readBinary(host(file.c_str()), tris, header));
    using P = std::tuple<float, float, float>;
    // Counts each edge by direction. In a closed, consistently turned surface every edge occurs
    // once each way. The keys are exact floats, so neighbouring triangles must share identical
    // vertex values.
    std::map<std::pair<P, P>, int> directed;
    double volume = 0, area = 0;
    for (const Triangle& t : tris) {
      P p[3];
      for (int k = 0; k < 3; ++k) p[k] = {t.v[k][0], t.v[k][1], t.v[k][2]};
      for (int k = 0; k < 3; ++k) ++directed[{p[k], p[(k + 1) % 3]}];
      double a[3], b[3];
      for (int i = 0; i < 3; ++i) a[i] = t.v[1][i] - t.v[0][i], b[i] = t.v[2][i] - t.v[0][i];
      const double cr[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      area += 0.5 * std::sqrt(cr[0] * cr[0] + cr[1] * cr[1] + cr[2] * cr[2]);
      // Adds the signed volume of the tetrahedron between the origin and the triangle. The parts
      // outside the body cancel over a closed surface, and the sum is positive only if the
      // triangles face outwards.
      volume += (t.v[0][0] * cr[0] + t.v[0][1] * cr[1] + t.v[0][2] * cr[2]) / 6.0;
    }
    for (auto& [edge, n] : directed) {
      EXPECT_EQ(n, 1) << "an edge used twice the same way";
      auto back = directed.find({edge.second, edge.first});
      EXPECT_TRUE(back != directed.end()) << "an open edge";
    }
    const auto extent = c.body->bound();
    // The same formula as the export's surface deviation: the body's diagonal * 0.0005 / facet
    // resolution.
    const double deviation = (extent.high() - extent.low()).len() * 0.0005 / db_.facetres();
    // Facets that stray from the surface by at most the deviation can change the volume by about
    // area * deviation, so the tolerance scales with the body.
    EXPECT_NEAR(volume, c.volume, area * deviation);
    EXPECT_GT(volume, 0);
  }
}

TEST_F(StlExport, AVertexBelowZeroFailsAndLeavesNoFileWhileOneWithinResolutionIsZero) {
  // The unit box is centred on the origin and reaches down to -0.5, which the export refuses.
  ASSERT_EQ(oxrStlout(win("low.stl").c_str(), 0, box(1, 1, 1), &db_), Vorn::eInvalidInput);
  EXPECT_FALSE(std::filesystem::exists(host("low.stl")));
  EXPECT_EQ(sbtest::printedText(), message(modlmsg::kStlWriteFailed));

  // Puts the lowest x a quarter of the kernel's resolution below zero. That counts as zero, and
  // the file must hold 0 and not the tiny negative number.
  BODY* nearly = shifted(box(1, 1, 1), 0.5 - get_resabs() / 4, 0.5, 0.5);
  ASSERT_EQ(oxrStlout(win("near.stl").c_str(), 0, nearly, &db_), Vorn::eOK);
  std::vector<Triangle> tris;
  std::string header;
  ASSERT_TRUE(readBinary(host("near.stl"), tris, header));
  float least = 1;
  for (const Triangle& t : tris)
    for (auto& v : t.v) least = std::min(least, v[0]);
  EXPECT_EQ(least, 0.0f);
}

TEST_F(StlExport, TheRefinementFollowsFacetRatioAndFacetResolution) {
  BODY* b = shifted(sphere(), 2, 2, 2);
  int16_t* ratio = static_cast<int16_t*>(services_.vornInternalGetvar(u"FACETRATIO"));
  ASSERT_NE(ratio, nullptr);
  ASSERT_EQ(oxrStlout(win("a.stl").c_str(), 0, b, &db_), Vorn::eOK);
  auto run = standin::kernel::test::last_facet_run();
  EXPECT_EQ(run.aspect_ratio, 0.0f);
  EXPECT_EQ(run.mode, 1);
  EXPECT_EQ(run.flatness, 0.0);
  const double deviation = run.surface_deviation;
  // A sphere of radius 1 has a 2 by 2 by 2 bounding box with the diagonal sqrt(12), so at facet
  // resolution 0.5 the deviation is about 0.00346.
  EXPECT_NEAR(deviation, std::sqrt(12.0) * 0.0005 / 0.5, 1e-6);
  *ratio = 1;
  ASSERT_EQ(db_.setFacetres(1.0), Vorn::eOK);
  ASSERT_EQ(oxrStlout(win("b.stl").c_str(), 0, b, &db_), Vorn::eOK);
  run = standin::kernel::test::last_facet_run();
  // The setting 1 arrives at the faceter as 4, while 0 above arrived as 0.
  EXPECT_EQ(run.aspect_ratio, 4.0f);
  // Facet resolution went from 0.5 to 1, and the deviation is inversely proportional to it.
  EXPECT_NEAR(run.surface_deviation, deviation / 2, deviation * 1e-6);
  *ratio = 0;
  // The settings are reset after the run.
  REFINEMENT* r = nullptr;
  api_get_default_refinement(r);
  EXPECT_EQ(r, nullptr);
  api_get_body_refinement(b, r);
  EXPECT_EQ(r, nullptr);
  MESH_MANAGER* m = nullptr;
  api_get_mesh_manager(m);
  EXPECT_EQ(m, nullptr);
}

TEST_F(StlExport, FailuresGiveTheirMessagesStatusesAndFiles) {
  BODY* b = shifted(box(1, 1, 1), 1, 1, 1);
  struct Case {
    const char* name;
    // Arms one fault, and is run right before the export so that nothing else uses it up.
    std::function<void()> arrange;
    int text;
    Vorn::ErrorStatus status;
    unsigned message;  // 0: none
    // Faceting failures leave an empty file behind, while a file that could not be written or
    // closed is removed.
    bool fileKept;
  } cases[] = {
      {"open.stl", [] { standin::win::test::failOpens(u"*\\open.stl", 1, ERROR_ACCESS_DENIED); }, 0,
       Vorn::eFileAccessErr, modlmsg::kStlOpenFailed, false},
      {"facet.stl", [] { standin::kernel::test::fail_next_call("api_facet_body", 1); }, 0,
       Vorn::eGeneralModelingFailure, modlmsg::kStlFacetFailed, true},
      // A face the mesher gives up on would leave a hole in the mesh.
      {"open.txt", [] { standin::kernel::test::abort_face_after_counts(2); }, 1, Vorn::eGeneralModelingFailure,
       modlmsg::kStlFacetFailed, true},
      {"full.stl", [] { standin::win::test::fillDiskAfter(200); }, 0, Vorn::eFileAccessErr, modlmsg::kStlWriteFailed,
       false},
      {"full.txt", [] { standin::win::test::fillDiskAfter(200); }, 1, Vorn::eFileAccessErr, modlmsg::kStlWriteFailed,
       false},
      {"close.stl", [] { standin::win::test::failCloses(u"*\\close.stl", 1, ERROR_DISK_FULL); }, 0,
       Vorn::eFileAccessErr, modlmsg::kStlWriteFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, since the printed text is compared as a whole.
    sbtest::record() = sbtest::Record();
    c.arrange();
    EXPECT_EQ(oxrStlout(win(c.name).c_str(), c.text, b, &db_), c.status);
    standin::win::test::resetFileFaults();
    EXPECT_EQ(sbtest::printedText(), message(c.message));
    // Keeps the comparison above from passing on two empty texts.
    EXPECT_FALSE(message(c.message).empty());
    EXPECT_EQ(std::filesystem::exists(host(c.name)), c.fileKept);
    if (c.fileKept) {
      EXPECT_EQ(std::filesystem::file_size(host(c.name)), 0u);
    }
  }
  // No body: an empty file and success; no database: a faceting failure.
  EXPECT_EQ(oxrStlout(win("none.stl").c_str(), 0, nullptr, &db_), Vorn::eOK);
  EXPECT_EQ(std::filesystem::file_size(host("none.stl")), 0u);
  // The same missing database has two statuses: the faceting function says eNoDatabase, and the
  // export turns it into a general modeling failure.
  EXPECT_EQ(oxrStlout(win("nodb.stl").c_str(), 0, b, nullptr), Vorn::eGeneralModelingFailure);
  StlFacetSettings settings;
  EXPECT_EQ(facetBodyForStl(settings, b, nullptr), Vorn::eNoDatabase);
}

TEST_F(StlExport, AHostWithoutFacetRatioFacetsWithoutAspectRatio) {
  struct NoSetting : sbtest::RecordingServices {
    // Answers null for every setting, as a host would that does not know the facet ratio.
    void* vornInternalGetvar(const WCHAR*) const override { return nullptr; }
  } services;
  services.setWorkingDatabase(&db_);
  standin::host::test::setHostApplicationServices(&services);
  ASSERT_EQ(oxrStlout(win("plain.stl").c_str(), 0, shifted(box(1, 1, 1), 1, 1, 1), &db_), Vorn::eOK);
  EXPECT_EQ(standin::kernel::test::last_facet_run().aspect_ratio, 0.0f);
  // The local services object ends with this test, so the fixture's own must be installed again
  // before teardown uses it.
  standin::host::test::setHostApplicationServices(&services_);
}

}  // namespace
