// What the save and restore tests share: a scratch folder as drive T:, the
// reports the modeler makes (in the modeler fixture's record), the host's
// modeler starts counted instead of starting a session, bodies with
// attributes and their summaries, and a host stream over a memory buffer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/api.h"
#include "kernelshim/attvorn.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/tests/modeler_fixture.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/testing_db.h"
#include "standin/kernel/model/testing.h"
#include "standin/win/testing.h"

// A host stream over a memory buffer. Reads past the end give zeros, as a
// host stream that cannot tell its end does.
struct MemoryStream {
  static inline std::string bytes;
  static inline long at = 0;
  static void write(const void* data, int length) {
    bytes.replace(std::min<size_t>(at, bytes.size()), length, static_cast<const char*>(data), length);
    at += length;
  }
  static void read(void* buffer, int length) {
    size_t have = at < static_cast<long>(bytes.size()) ? bytes.size() - at : 0;
    size_t n = std::min<size_t>(have, length);
    std::memcpy(buffer, bytes.data() + at, n);
    std::memset(static_cast<char*>(buffer) + n, 0, length - n);
    at += length;
  }
  static long seek(long position, int origin) {
    at = origin == 0 ? position : origin == 1 ? at + position : static_cast<long>(bytes.size()) + position;
    return 0;
  }
  static long tell() { return at; }
  static void reset(std::string contents = {}) {
    bytes = std::move(contents);
    at = 0;
  }
};

namespace save_test_detail {
inline void describeAttributes(ENTITY* e, const std::string& where, std::string& out) {
  for (ATTRIB* a = e->attrib(); a; a = a->next()) {
    out += where + " " + a->type_name();
    if (is_ATTRIB_GEN_INTEGER(a)) {
      auto* named = static_cast<ATTRIB_GEN_INTEGER*>(a);
      out += std::string(" ") + named->name() + "=" + std::to_string(named->value());
    }
    out += "\n";
  }
}
}  // namespace save_test_detail

class SaveTest : public ::testing::Test {
 public:
  // Windows and host paths of a file in the scratch folder.
  static std::u16string winPath(const std::string& name) { return u"T:\\" + std::u16string(name.begin(), name.end()); }
  std::string hostPath(const std::string& name) const { return mFolder + "/" + name; }
  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(hostPath(name), std::ios::binary) << bytes;
  }
  std::string readFile(const std::string& name) const {
    std::ifstream in(hostPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the scratch folder, sorted, separated by ";".
  std::string listing() const;

 protected:
  void SetUp() override;
  void TearDown() override;

  // A box with a cylindrical hole, moved by (0, 0, 10), with named integers
  // on the body, its first face and first edge, and a "vorn" record on its
  // second face. The test deletes it at its end.
  BODY* decoratedBody();
  // A box centred on the origin, deleted at the test's end.
  BODY* madeBox(double x, double y, double z) {
    BODY* body = sbtest::cuboid(x, y, z);
    if (body) adopt(body);
    return body;
  }
  static Darray arrayOf(std::initializer_list<BODY*> bodies) {
    Darray entities;
    for (BODY* b : bodies) entities.append(b);
    return entities;
  }
  // Entity counts and attributes (where, type, name and value), in the
  // order of the body's graph.
  static std::string summary(BODY* body);
  // Takes the array's entries as the test's, to delete at its end.
  void adopt(const Darray& entities);
  void adopt(ENTITY* entity) { mMade.push_back(entity); }

  // The modeler's error function's calls since the test began.
  static std::vector<sbtest::Reported>& reports() { return sbtest::record().reported; }
  static inline int modelerStarts = 0;
  std::string mFolder;
  std::vector<ENTITY*> mMade;
};

inline void SaveTest::SetUp() {
  char pattern[] = "/tmp/solidbridge_save_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  mFolder = pattern;
  standin::win::test::mapDrive(u'T', mFolder);
  standin::kernel::test::reset();
  sbtest::record() = sbtest::Record();
  modelerSetErrFunc(sbtest::reportError);
  MemoryStream::reset();
  modelerStarts = 0;
  standin::host::test::setModelerHooks([] { ++modelerStarts; }, [] {});
}

inline void SaveTest::TearDown() {
  standin::win::test::resetFileFaults();
  standin::win::test::mapDrive(u'T', "");
  standin::kernel::test::reset();
  standin::host::test::useDefaultHostApplicationServices();
  standin::host::test::setModelerHooks(nullptr, nullptr);
  modelerSetErrFunc(nullptr);
  api_save_version(0, -1);
  for (ENTITY* e : mMade) api_del_entity(e);
  delete_all_delta_states(get_default_stream(true), 0);
  std::filesystem::remove_all(mFolder);
}

inline std::string SaveTest::listing() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(mFolder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += n + ";";
  return out;
}

inline BODY* SaveTest::decoratedBody() {
  BODY* body = nullptr;
  BODY* hole = nullptr;
  EXPECT_TRUE(api_make_cuboid(2, 3, 4, body).ok());
  EXPECT_TRUE(api_make_frustum(6, 0.5, 0.5, 0.5, hole).ok());
  EXPECT_TRUE(api_subtract(hole, body).ok());
  FACE* first = body->lump()->shell()->first_face();
  EXPECT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(body, "weight", 5).ok());
  EXPECT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(first, "tag", 11).ok());
  EXPECT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(first->loop()->start()->edge(), "tag", 12).ok());
  new OvMasterAcisAttrib(first->next_face());
  EXPECT_TRUE(api_apply_transf(body, Yvk::translate_transf(vector(0, 0, 10))).ok());
  mMade.push_back(body);
  return body;
}

inline std::string SaveTest::summary(BODY* body) {
  if (!body) return "no body";
  auto c = standin::kernel::test::count_entities(body);
  std::string out = "lumps " + std::to_string(c.lumps) + " shells " + std::to_string(c.shells) + " faces " +
                    std::to_string(c.faces) + " loops " + std::to_string(c.loops) + " coedges " +
                    std::to_string(c.coedges) + " edges " + std::to_string(c.edges) + " vertices " +
                    std::to_string(c.vertices) + "\n";
  save_test_detail::describeAttributes(body, "body", out);
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(body, faces, edges, vertices);
  for (int i = 0; i < faces.count(); ++i)
    save_test_detail::describeAttributes(faces[i], "face " + std::to_string(i), out);
  for (int i = 0; i < edges.count(); ++i)
    save_test_detail::describeAttributes(edges[i], "edge " + std::to_string(i), out);
  return out;
}

inline void SaveTest::adopt(const Darray& entities) {
  for (int i = 0; i < entities.count(); ++i)
    if (entities[i]) mMade.push_back(static_cast<ENTITY*>(entities[i]));
}
