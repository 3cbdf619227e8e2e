// Files written by earlier versions of the save stream restore to the same
// bodies: topology counts, walk and list orders, geometry, transforms and
// attributes, in the text and binary forms. The files under testdata/ were
// written once and are never written again by the tests.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "kernel/named_attrib.h"
#include "kernel/rgb_attrib.h"
#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/model/test_attrib.h"

namespace {

struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

std::string testdata(const std::string& name) { return std::string(KERNEL_TESTDATA_DIR) + "/" + name; }

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string read_text_of(FILE* f) {
  std::string s;
  std::rewind(f);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  return s;
}

// A number as it reads in the snapshot: 9 digits, no negative zero, and
// noise below 1e-9 as zero, so that the text and binary forms agree.
std::string num(double d) {
  if (std::fabs(d) < 1e-9) d = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", d);
  return buf;
}
std::string pos(const position& p) { return "(" + num(p.x()) + "," + num(p.y()) + "," + num(p.z()) + ")"; }
std::string vec(const vector& v) { return "(" + num(v.x()) + "," + num(v.y()) + "," + num(v.z()) + ")"; }

// The attributes of an entity in chain order, with their data.
std::string attribs(ENTITY* e) {
  std::string s;
  for (ATTRIB* a = e->attrib(); a; a = a->next()) {
    s += std::string(" [") + a->type_name();
    if (auto* t = dynamic_cast<TEST_ATTRIB*>(a))
      s += " " + std::to_string(t->value) + " " + num(t->real) + " " + pos(t->where) + " " + vec(t->dir) + " \"" +
           t->text + "\"";
    if (auto* n = dynamic_cast<ATTRIB_GEN_NAME*>(a)) s += std::string(" ") + n->name();
    if (auto* n = dynamic_cast<ATTRIB_GEN_INTEGER*>(a)) s += " " + std::to_string(n->value());
    s += "]";
  }
  bool found = false;
  double r = 0, g = 0, b = 0;
  if (QVR_get_entity_rgb(e, found, r, g, b).ok() && found) s += " rgb(" + num(r) + "," + num(g) + "," + num(b) + ")";
  return s;
}

class KernelSaveFixtures : public KernelTest, public ::testing::WithParamInterface<bool> {
 public:
  // Everything the tests compare of a restored list: per body its counts,
  // transform, volume, the graph in walk order (KernelTest::describe), the
  // face, edge and vertex lists in their order with geometry and
  // attributes, each edge's coedges around it, and the wires.
  static std::string snapshot(const ENTITY_LIST& list) {
    std::string s;
    for (int i = 0; i < list.count(); ++i) {
      auto* b = static_cast<BODY*>(list[i]);
      auto c = standin::kernel::test::count_entities(b);
      s += "body " + std::to_string(i) + attribs(b) + "\n";
      s += " counts " + std::to_string(c.lumps) + " " + std::to_string(c.shells) + " " + std::to_string(c.faces) + " " +
           std::to_string(c.loops) + " " + std::to_string(c.coedges) + " " + std::to_string(c.edges) + " " +
           std::to_string(c.vertices) + " " + std::to_string(c.wires) + "\n";
      if (TRANSFORM* t = b->transform()) {
        const transf& x = t->transform();
        s += " transform";
        for (int k = 0; k < 9; ++k) s += " " + num(x.affine()[k]);
        s += " " + num(x.scaling()) + " " + vec(x.translation()) + "\n";
      }
      if (c.faces > 0 && c.lumps > 0 && b->lump()->shell()->first_face()->sides() == SINGLE_SIDED) {
        mass_props mp;
        if (api_body_mass_pr(b, mp, 1e-6).ok()) s += " volume " + num(std::round(mp.volume * 1e6) / 1e6) + "\n";
      }
      s += describe(b);
      ENTITY_LIST faces, edges, vertices;
      api_get_faces(b, faces);
      api_get_edges(b, edges);
      api_get_vertices(b, vertices);
      for (int k = 0; k < faces.count(); ++k) {
        auto* f = static_cast<FACE*>(faces[k]);
        int loops = 0;
        for (LOOP* l = f->loop(); l; l = l->next()) ++loops;
        s += " face " + std::to_string(k) + " " + (f->geometry() ? f->geometry()->type_name() : "none") + " " +
             std::to_string(f->sense()) + " loops " + std::to_string(loops) + " sides " + std::to_string(f->sides()) +
             attribs(f) + "\n";
      }
      for (int k = 0; k < edges.count(); ++k) {
        auto* e = static_cast<EDGE*>(edges[k]);
        s += " edge " + std::to_string(k) + " " + (e->geometry() ? e->geometry()->type_name() : "none") + " " +
             (e->start() ? pos(e->start()->geometry()->coords()) : "-") + " " +
             (e->end() ? pos(e->end()->geometry()->coords()) : "-") + " [" + num(e->start_param()) + "," +
             num(e->end_param()) + "]";
        for (COEDGE* k2 = e->coedge(); k2;) {
          int face = -1;
          if (LOOP* l = k2->loop()) face = faces.lookup(l->face());
          s += " c" + std::to_string(k2->sense()) + (k2->wire() ? "w" : "f" + std::to_string(face));
          k2 = k2->partner();
          if (k2 == e->coedge()) break;
        }
        s += attribs(e) + "\n";
      }
      for (int k = 0; k < vertices.count(); ++k) {
        auto* v = static_cast<VERTEX*>(vertices[k]);
        s += " vertex " + std::to_string(k) + " " + pos(v->geometry()->coords()) + attribs(v) + "\n";
      }
      auto wires = [&](WIRE* w, const char* where) {
        for (; w; w = w->next()) {
          s += std::string(" wire ") + where;
          COEDGE* first = w->coedge();
          for (COEDGE* k2 = first; k2; k2 = k2->next()) {
            s += " e" + std::to_string(edges.lookup(k2->edge())) + "/" + std::to_string(k2->sense());
            if (k2->next() == first) break;
          }
          s += attribs(w) + "\n";
        }
      };
      wires(b->wire(), "body");
      for (LUMP* l = b->lump(); l; l = l->next())
        for (SHELL* sh = l->shell(); sh; sh = sh->next()) wires(sh->wire(), "shell");
    }
    return s;
  }

 protected:
  static void lose_all(ENTITY_LIST& list) {
    for (int i = 0; i < list.count(); ++i) api_del_entity(list[i]);
  }
  // Every list of the file, one snapshot each, until the end of the data.
  static std::vector<std::string> restore_all(FILE* f, bool text) {
    std::vector<std::string> lists;
    for (;;) {
      ENTITY_LIST list;
      outcome r = api_restore_entity_list(f, text, list);
      if (!r.ok()) {
        EXPECT_EQ(r.error_number(), get_kernel_api_errmod().message_code(0)) << find_err_mess(r.error_number());
        break;
      }
      lists.push_back(snapshot(list));
      lose_all(list);
    }
    return lists;
  }
  static std::vector<std::string> expected() {
    std::vector<std::string> lists;
    std::string all = read_text(testdata("save_fixtures.expected"));
    for (size_t p = 0; p < all.size();) {
      size_t q = all.find("--- list\n", p);
      if (q == std::string::npos) break;
      q += 9;
      size_t next = all.find("--- list\n", q);
      lists.push_back(all.substr(q, next == std::string::npos ? std::string::npos : next - q));
      p = next == std::string::npos ? all.size() : next;
    }
    return lists;
  }
  static const char* file_name(bool text) { return text ? "save_fixtures.sat" : "save_fixtures.sab"; }
};

TEST_P(KernelSaveFixtures, RestoreAsTheyDidWhenWritten) {
  std::vector<std::string> want = expected();
  ASSERT_EQ(want.size(), 3u);
  file_ptr f(std::fopen(testdata(file_name(GetParam())).c_str(), "rb"));
  ASSERT_NE(f, nullptr);
  std::vector<std::string> got = restore_all(f.get(), GetParam());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "list " << i;
}

// Restored from an old file, saved by today's writer and restored again:
// still the same bodies.
TEST_P(KernelSaveFixtures, RestoreTheSameAfterSavingAgain) {
  std::vector<std::string> want = expected();
  file_ptr f(std::fopen(testdata(file_name(GetParam())).c_str(), "rb"));
  ASSERT_NE(f, nullptr);
  file_ptr again(std::tmpfile());
  for (;;) {
    ENTITY_LIST list;
    if (!api_restore_entity_list(f.get(), GetParam(), list).ok()) break;
    ASSERT_TRUE(api_save_entity_list(again.get(), GetParam(), list).ok());
    lose_all(list);
  }
  std::rewind(again.get());
  std::vector<std::string> got = restore_all(again.get(), GetParam());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "list " << i;
}

// The records of bodies' graphs are written from the bodies' tables; each
// entity's own save_common writes the same bytes.
TEST_P(KernelSaveFixtures, GraphRecordsAreThoseTheEntitiesWrite) {
  auto_option no_date("save_timestamp", 0);
  file_ptr f(std::fopen(testdata(file_name(GetParam())).c_str(), "rb"));
  ASSERT_NE(f, nullptr);
  int lists = 0;
  for (;; ++lists) {
    ENTITY_LIST list;
    if (!api_restore_entity_list(f.get(), GetParam(), list).ok()) break;
    std::string forms[2];
    for (int literal = 0; literal < 2; ++literal) {
      standin::kernel::test::save_records_literally(literal == 1);
      file_ptr out(std::tmpfile());
      ASSERT_TRUE(api_save_entity_list(out.get(), GetParam(), list).ok());
      forms[literal] = read_text_of(out.get());
    }
    standin::kernel::test::save_records_literally(false);
    EXPECT_GT(forms[0].size(), 100u);
    EXPECT_EQ(forms[0], forms[1]) << "list " << lists;
    lose_all(list);
  }
  EXPECT_EQ(lists, 3);
}

INSTANTIATE_TEST_SUITE_P(Each, KernelSaveFixtures, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "text" : "binary"; });

}  // namespace

