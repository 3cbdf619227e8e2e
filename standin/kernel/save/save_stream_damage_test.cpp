// Restores of save streams damaged the way a hostile file would be: records
// of the wrong kind where a body or an owner belongs, and geometry blocks
// whose counts, orientations or sub-shape codes are wrong but whose check
// value was made to match. Each fails with the kernel's error and gives
// nothing back, or gives a body that can be walked.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepTools.hxx>
#include <BinTools.hxx>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/save/save_stream.h"
#include "standin/kernel/model/test_attrib.h"

namespace {

struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

class KernelRestoreDamage : public KernelTest {
 protected:
  static std::string saved(std::initializer_list<ENTITY*> entities, bool text) {
    ENTITY_LIST list;
    for (ENTITY* e : entities) list.add(e);
    file_ptr f(std::tmpfile());
    EXPECT_TRUE(api_save_entity_list(f.get(), text, list).ok());
    std::string s;
    std::rewind(f.get());
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) s.append(buf, n);
    return s;
  }
  // Restores the bytes; a list restored is walked and then deleted.
  static outcome restore(const std::string& bytes, bool text, int* bodies = nullptr) {
    file_ptr f(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    std::rewind(f.get());
    ENTITY_LIST list;
    outcome r = api_restore_entity_list(f.get(), text, list);
    if (!r.ok()) {
      EXPECT_EQ(list.count(), 0);
    }
    for (int i = 0; i < list.count(); ++i) {
      EXPECT_TRUE(is_BODY(list[i]));
      auto c = standin::kernel::test::count_entities(static_cast<BODY*>(list[i]));
      EXPECT_GE(c.faces + c.edges + c.wires + 1, 1);
      describe(static_cast<BODY*>(list[i]));
      api_del_entity(list[i]);
    }
    if (bodies) *bodies = list.count();
    return r;
  }
  static int savres(int code) { return get_kernel_savres_errmod().message_code(code); }

  // The text form's records: where each begins, a body's geometry block
  // skipped.
  static std::vector<size_t> text_records(const std::string& s) {
    std::vector<size_t> starts;
    size_t p = 0;
    for (int header = 0; header < 3; ++header) p = s.find('\n', p) + 1;
    while (p < s.size() && s.compare(p, 15, "End-of-HFK-data") != 0) {
      starts.push_back(p);
      size_t end = s.find('\n', p);
      size_t amp = s.rfind(" &", end);
      p = end + 1;
      if (amp != std::string::npos && amp > starts.back()) p += std::stoul(s.substr(amp + 2)) + 1;
    }
    return starts;
  }
  static size_t record_of(const std::string& s, const std::string& type) {
    std::vector<size_t> starts = text_records(s);
    for (size_t i = 0; i < starts.size(); ++i)
      if (s.compare(starts[i], type.size() + 1, type + " ") == 0) return i;
    ADD_FAILURE() << "no " << type << " record";
    return 0;
  }
};

TEST_F(KernelRestoreDamage, ATransformAmongTheListsOwnEntitiesIsRefused) {
  // An empty body (a block of no bytes) and a transform no body takes,
  // both of the list's own.
  const std::string header = "HFK-SAT 2109 2 2\n@0  @0 \n1\n";
  const std::string body = "body $-1 0 @" + std::to_string(block_check("").size()) + " " + block_check("") + " &0 #\n\n";
  const std::string transform = "transform 1 0 0 0 1 0 0 0 1 1 0 0 0 #\n";
  const std::string end = "End-of-HFK-data\n";
  int bodies = 0;
  outcome r = restore("HFK-SAT 2109 2 1\n@0  @0 \n1\n" + body + transform + end, true, &bodies);
  ASSERT_TRUE(r.ok()) << "a transform no body takes, after the list's own: " << find_err_mess(r.error_number());
  EXPECT_EQ(bodies, 1);
  EXPECT_EQ(restore("HFK-SAT 2109 1 1\n@0  @0 \n1\n" + transform + end, true).error_number(), savres(2));
  EXPECT_EQ(restore(header + body + transform + end, true).error_number(), savres(2));
  EXPECT_EQ(restore(header + transform + body + end, true).error_number(), savres(2));
}

TEST_F(KernelRestoreDamage, AttributesOwnedByTransformsOrByThemselvesAreRefused) {
  BODY* b = moved(cuboid(1, 2, 3), 1, 0, 0);
  new TEST_ATTRIB(b, 5);
  new TEST_ATTRIB(b, 6);
  std::string s = saved({b}, true);
  std::vector<size_t> starts = text_records(s);
  size_t transform = record_of(s, "transform");
  size_t first = record_of(s, "tester-attrib"), second = first + 1;
  // The owner is the first pointer of an attribute record.
  auto with_owner = [&](size_t record, size_t owner) {
    std::string t = s;
    size_t at = t.find(" $", starts[record]);
    size_t end = t.find(' ', at + 2);
    t.replace(at + 2, end - at - 2, std::to_string(owner));
    return t;
  };
  int bodies = 0;
  ASSERT_TRUE(restore(with_owner(second, 0), true, &bodies).ok()) << "the body itself";
  EXPECT_EQ(bodies, 1);
  ASSERT_TRUE(restore(with_owner(second, first), true).ok()) << "an attribute saved before it";
  const struct {
    size_t record, owner;
    const char* what;
  } refused[] = {
      {first, transform, "a transform"},
      {first, first, "itself"},
      {first, second, "an attribute saved after it"},
  };
  for (const auto& c : refused) EXPECT_EQ(restore(with_owner(c.record, c.owner), true).error_number(), savres(2)) << c.what;
  api_del_entity(b);
}

// The geometry block of a body's record, and the check value before it.
struct block_at {
  size_t check, start, size;
  size_t size_field = 0, size_end = 0;  // binary: the length after the block tag
};

block_at find_block(const std::string& s, bool text) {
  block_at b{};
  if (text) {
    size_t amp = s.find(" &", s.find("\nbody "));
    size_t eol = s.find(" #\n", amp);
    b.size_field = amp + 2;
    b.size_end = eol;
    b.size = std::stoul(s.substr(amp + 2, eol - amp - 2));
    b.start = eol + 3;
    b.check = s.rfind(' ', amp - 1) + 1;
    return b;
  }
  // The check as a string (tag 3, zigzag length) followed by the block tag 8.
  const size_t n = block_check("").size();
  for (size_t p = 0; p + n + 3 < s.size(); ++p) {
    if (s[p] != 3 || s[p + 1] != static_cast<char>(2 * n) || s[p + 2 + n] != 8) continue;
    size_t q = p + 3 + n;
    uint64_t z = 0;
    for (int shift = 0;; shift += 7) {
      unsigned char c = static_cast<unsigned char>(s[q++]);
      z |= static_cast<uint64_t>(c & 0x7f) << shift;
      if (!(c & 0x80)) break;
    }
    b.check = p + 2;
    b.size_field = p + 3 + n;
    b.size_end = q;
    b.size = static_cast<size_t>(z >> 1);
    b.start = q;
    if (block_check(s.substr(b.start, b.size)) == s.substr(b.check, n)) return b;
  }
  ADD_FAILURE() << "no geometry block";
  return b;
}

// The stream with the body's geometry block replaced, its length and check
// value made to match.
std::string with_block(const std::string& s, bool text, const std::string& block) {
  block_at b = find_block(s, text);
  std::string size;
  if (text) {
    size = std::to_string(block.size());
  } else {
    for (uint64_t z = static_cast<uint64_t>(block.size()) << 1;;) {
      unsigned char c = z & 0x7f;
      z >>= 7;
      size += static_cast<char>(z ? c | 0x80 : c);
      if (!z) break;
    }
  }
  const size_t n = block_check("").size();
  std::string t = s.substr(0, b.check) + block_check(block) + s.substr(b.check + n, b.size_field - b.check - n) +
                  size + s.substr(b.size_end, b.start - b.size_end) + block + s.substr(b.start + b.size);
  return t;
}

// A body of `depth` compounds in text form, each holding the next, the
// innermost a vertex; `top` names the body's shape.
std::string nested_compounds_body(int depth, const std::string& top = "+1 0 ") {
  const int shapes = depth + 1;
  std::string block =
      "\nCASCADE Topology V3, (c) Open Cascade\nLocations 0\nCurve2ds 0\nCurves 0\nPolygon3D 0\n"
      "PolygonOnTriangulations 0\nSurfaces 0\nTriangulations 0\n\nTShapes " +
      std::to_string(shapes) + "\nVe\n1e-07\n0 0 0\n0 0\n\n0101101\n*\n";
  for (int k = 2; k <= shapes; ++k) block += "Co\n\n1100000\n+" + std::to_string(shapes - k + 2) + " 0 *\n";
  block += "\n" + top + "\n";
  const std::string check = block_check(block);
  return "HFK-SAT 2109 1 1\n@0  @0 \n1\nbody $-1 0 @" + std::to_string(check.size()) + " " + check + " &" +
         std::to_string(block.size()) + " #\n" + block + "\nEnd-of-HFK-data\n";
}

TEST_F(KernelRestoreDamage, CompoundsNestedBeyondTheLimitAreRefusedAndTheLimitRestoresAndWalks) {
  int bodies = 0;
  outcome r = restore(nested_compounds_body(1), true, &bodies);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  EXPECT_EQ(bodies, 1);
  r = restore(nested_compounds_body(1000), true, &bodies);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  EXPECT_EQ(bodies, 1);
  for (int depth : {1001, 10000, 100000}) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(restore(nested_compounds_body(depth), true, &bodies).error_number(), savres(5));
    EXPECT_EQ(bodies, 0);
  }
  // A deep nest whose body names a location the block lacks fails to read,
  // and what was read goes without recursing.
  EXPECT_FALSE(restore(nested_compounds_body(100000, "+1 9 "), true, &bodies).ok());
  EXPECT_EQ(bodies, 0);
}

class KernelRestoreDamagedGeometry : public KernelRestoreDamage, public ::testing::WithParamInterface<bool> {};

// Counts far beyond the bytes of the block once made OCCT's reader loop
// on with nothing left to read.
TEST_P(KernelRestoreDamagedGeometry, CountsBeyondTheBlockFailAtOnce) {
  bool text = GetParam();
  BODY* b = nullptr;
  ASSERT_TRUE(api_make_frustum(2, 1, 1, 0.5, b).ok());
  std::string s = saved({b}, text);
  block_at at = find_block(s, text);
  std::string block = s.substr(at.start, at.size);
  for (const char* section : {"Locations", "Curve2ds", "Curves", "Surfaces", "TShapes"}) {
    for (const char* count : {"2000000000", "-5", "x"}) {
      std::string head = std::string(section) + " ";
      size_t p = block.find(head);
      ASSERT_NE(p, std::string::npos) << section;
      p += head.size();
      std::string damaged = block.substr(0, p) + count + block.substr(block.find_first_not_of("0123456789", p));
      outcome r = restore(with_block(s, text, damaged), text);
      EXPECT_FALSE(r.ok()) << section << " " << count;
    }
  }
  ASSERT_TRUE(restore(with_block(s, text, block), text).ok()) << "the block as written";
  api_del_entity(b);
}

// Each byte of the shapes of a block set to codes no orientation or shape
// kind has: the restore fails, or gives a body that can be walked.
TEST_P(KernelRestoreDamagedGeometry, DamagedShapeCodesNeverCrashOrHang) {
  bool text = GetParam();
  BODY* b = cuboid(1, 2, 3);
  std::string s = saved({b}, text);
  block_at at = find_block(s, text);
  std::string block = s.substr(at.start, at.size);
  size_t shapes = block.find("\nTShapes ");
  ASSERT_NE(shapes, std::string::npos);
  int failed = 0, tried = 0;
  for (size_t p = shapes + 9; p < block.size(); p += text ? 3 : 1) {
    for (char code : {'\x7f', '\x80'}) {
      if (!text && code == '\x80') continue;
      std::string damaged = block;
      damaged[p] = code;
      failed += !restore(with_block(s, text, damaged), text).ok();
      ++tried;
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(tried, 100);
  api_del_entity(b);
}

// A value of a geometry record, as each form writes it: a type or flag
// (binary: a byte), a degree (two bytes), an integer (four), a real (eight),
// or the word of a polygon's deflection (text only).
struct field {
  enum kind_t { type, flag, degree, integer, real, word } kind;
  double value = 0;
};
using record = std::vector<field>;

std::string rendered(const record& fields, bool text) {
  std::string s;
  for (const field& f : fields) {
    if (text) {
      char buf[32];
      if (f.kind == field::word)
        std::snprintf(buf, sizeof buf, "p ");
      else if (f.kind == field::real)
        std::snprintf(buf, sizeof buf, "%.17g ", f.value);
      else
        std::snprintf(buf, sizeof buf, "%lld ", static_cast<long long>(f.value));
      s += buf;
      continue;
    }
    const auto n = static_cast<int64_t>(f.value);
    switch (f.kind) {
      case field::type:
      case field::flag: s += static_cast<char>(n); break;
      case field::degree: s += {static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff)}; break;
      case field::integer:
        for (int i = 0; i < 4; ++i) s += static_cast<char>(n >> (8 * i) & 0xff);
        break;
      case field::real: {
        char bytes[8];
        std::memcpy(bytes, &f.value, 8);
        s.append(bytes, 8);
        break;
      }
      case field::word: break;
    }
  }
  if (text) s += "\n";
  return s;
}

record operator+(record a, const record& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
record reals(int n) { return record(static_cast<size_t>(n), field{field::real, 0.5}); }
record repeated(const record& r, int n) {
  record out;
  out.reserve(r.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.insert(out.end(), r.begin(), r.end());
  return out;
}
field T(int v) { return {field::type, static_cast<double>(v)}; }
field F(int v) { return {field::flag, static_cast<double>(v)}; }
field D(int v) { return {field::degree, static_cast<double>(v)}; }
field I(double v) { return {field::integer, v}; }

enum section { curve2ds, curves, polygon3d, polygons_on_triangulations, surfaces, triangulations };

// A block as OCCT's writers write a single vertex, with one record in one
// of its geometry sections.
std::string block_holding(section where, const record& r, bool text) {
  std::ostringstream s;
  TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape();
  if (text)
    BRepTools::Write(vertex, s);
  else
    BinTools::Write(vertex, s);
  const std::string written = s.str();
  const size_t curves_at = written.find("Curve2ds "), shapes_at = written.find("\nTShapes ");
  const char* const names[] = {"Curve2ds", "Curves", "Polygon3D", "PolygonOnTriangulations", "Surfaces",
                               "Triangulations"};
  std::string block = written.substr(0, curves_at);
  for (int i = curve2ds; i <= triangulations; ++i) {
    block += std::string(names[i]) + (i == where ? " 1\n" + rendered(r, text) : " 0\n");
  }
  return block + written.substr(shapes_at);
}

// The stream of one empty body given the block.
std::string body_stream(const std::string& block, bool text) {
  file_ptr f(std::tmpfile());
  ENTITY_LIST list;
  BODY* b = new BODY();
  list.add(b);
  EXPECT_TRUE(api_save_entity_list(f.get(), text, list).ok());
  api_del_entity(b);
  std::string s;
  std::rewind(f.get());
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) s.append(buf, n);
  return with_block(s, text, block);
}

const record line = record{T(1)} + reals(6);
field R(double v) { return {field::real, v}; }
const record trimmed = {T(8), R(0.25), R(0.75)};

// Geometry records whose counts ask for far more than their block holds,
// or whose bases nest beyond the limit.
const struct hostile_record {
  const char* what;
  section where;
  record fields;
} hostile_records[] = {
    {"curve of 10^8 poles", curves, record{T(7), F(0), F(0), D(3), I(1e8), I(2)} + reals(8)},
    {"curve of 2*10^9 poles", curves, record{T(7), F(0), F(0), D(3), I(2e9), I(2)} + reals(8)},
    {"rational curve of 10^8 weighted poles", curves, record{T(7), F(1), F(0), D(3), I(1e8), I(2)} + reals(8)},
    {"curve of 2*10^9 knots", curves, record{T(7), F(0), F(0), D(1), I(2), I(2e9)} + reals(8)},
    {"curve of -5 poles", curves, record{T(7), F(0), F(0), D(1), I(-5), I(2)} + reals(8)},
    {"Bezier curve of degree 65535", curves, record{T(6), F(1), D(65535)} + reals(8)},
    {"2D curve of 10^8 poles", curve2ds, record{T(7), F(0), F(0), D(3), I(1e8), I(2)} + reals(8)},
    {"surface of 50000 by 50000 poles", surfaces,
     record{T(9), F(0), F(0), F(0), F(0), D(1), D(1), I(50000), I(50000), I(2), I(2)} + reals(8)},
    {"surface of 2*10^9 knots", surfaces,
     record{T(9), F(0), F(0), F(0), F(0), D(1), D(1), I(2), I(2), I(2), I(2e9)} + reals(8)},
    {"Bezier surface of degrees 65535", surfaces, record{T(8), F(1), F(0), D(65535), D(65535)} + reals(8)},
    {"polygon of 10^8 nodes", polygon3d, record{I(1e8), F(1)} + reals(8)},
    {"polygon on a triangulation of 10^8 nodes", polygons_on_triangulations,
     record{I(1e8), I(1), I(2), field{field::word}} + reals(2)},
    {"triangulation of 10^8 nodes", triangulations, record{I(1e8), I(1), F(1), F(1)} + reals(8)},
    {"triangulation of 2*10^9 triangles", triangulations, record{I(3), I(2e9), F(0), F(0)} + reals(10)},
    // OCCT builds a trimmed curve on a basis that failed to read.
    {"trimmed curve on a trimmed curve of an empty range", curves, record{T(8), R(0), R(1), T(8), R(1), R(1)} + line},
    {"trimmed curves nested 100,000 deep", curves, repeated(trimmed, 100000) + line},
    {"offset surfaces nested 100,000 deep", surfaces,
     repeated(record{T(11)} + reals(1), 100000) + record{T(1)} + reals(12)},
    {"extrusion of trimmed curves nested 1,001 deep", surfaces,
     record{T(6)} + reals(3) + repeated(trimmed, 1001) + line},
};

TEST_P(KernelRestoreDamagedGeometry, RecordsAskingBeyondTheirBlockAreRefusedAsDamage) {
  bool text = GetParam();
  int bodies = 0;
  // A nest at the limit reads.
  outcome r = restore(body_stream(block_holding(curves, repeated(trimmed, 1000) + line, text), text), text, &bodies);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  EXPECT_EQ(bodies, 1);
  for (const hostile_record& h : hostile_records) {
    EXPECT_EQ(restore(body_stream(block_holding(h.where, h.fields, text), text), text, &bodies).error_number(),
              savres(5))
        << h.what;
    EXPECT_EQ(bodies, 0);
  }
}

// What restoring the bytes in a child process adds to its peak resident
// size, in bytes, and the error it gives.
struct child_restore {
  long long peak_growth = -1;
  int error = -1;
};

child_restore restore_in_child(const std::string& bytes, bool text) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    file_ptr f(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    std::rewind(f.get());
    ENTITY_LIST list;
    outcome r = api_restore_entity_list(f.get(), text, list);
    getrusage(RUSAGE_SELF, &after);
    child_restore c{(after.ru_maxrss - before.ru_maxrss) * 1024LL, r.error_number()};
    ssize_t written = write(fds[1], &c, sizeof c);
    _exit(written == sizeof c ? 0 : 1);
  }
  close(fds[1]);
  child_restore c;
  if (pid > 0 && read(fds[0], &c, sizeof c) != sizeof c) c = {};
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return c;
}

// A child's peak resident size starts from what it shares of its parent, so
// its growth is what the restore alone took.
TEST_P(KernelRestoreDamagedGeometry, PeakMemoryOfAHostileRestoreStaysWithinTenTimesItsSizeAnd100MB) {
  bool text = GetParam();
  for (const hostile_record& h : hostile_records) {
    const std::string bytes = body_stream(block_holding(h.where, h.fields, text), text);
    child_restore c = restore_in_child(bytes, text);
    EXPECT_EQ(c.error, savres(5)) << h.what;
    EXPECT_GE(c.peak_growth, 0) << h.what;
    EXPECT_LT(c.peak_growth, 10LL * static_cast<long long>(bytes.size()) + (100LL << 20))
        << h.what << ": " << bytes.size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Each, KernelRestoreDamagedGeometry, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "text" : "binary"; });

}  // namespace
