// The geometry block of a saved body read by OCCT, held to what its bytes can
// hold: OCCT's readers loop over counts in the data and go on after a failed
// read, and its binary reader takes orientation and sub-shape codes as they
// come, so the block is checked before and after they read it.
#include "standin/kernel/save/shape_block.h"

#include <BRepTools_ShapeSet.hxx>
#include <BRep_Builder.hxx>
#include <BinTools_ShapeSet.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_TShape.hxx>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "kernel/lists.h"
#include "kernel/outcome.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/save/geometry_scan.h"
#include "standin/kernel/save/save_stream.h"

namespace {
[[noreturn]] void mismatch() { sys_error(get_kernel_savres_errmod().message_code(5)); }

// How deep shapes may nest in a block: far beyond any body a user makes,
// and shallow enough for the walks and the destruction of a shape.
constexpr int kMaxShapeNesting = 1000;

// The sections of both forms begin with the text "<name> <count>", in this
// order (in the binary form after binary data); each item takes at least
// one byte of what follows.
const char* const sections[] = {"Locations",      "Curve2ds",  "Curves",         "Polygon3D", "PolygonOnTriangulations",
                                "Surfaces",       "Triangulations", "TShapes"};

void check_counts(const std::string& block) {
  size_t at = 0;
  for (const char* name : sections) {
    std::string head = std::string(name) + " ";
    const void* found = memmem(block.data() + at, block.size() - at, head.data(), head.size());
    if (!found) continue;  // OCCT refuses a missing section itself
    size_t p = static_cast<size_t>(static_cast<const char*>(found) - block.data()) + head.size();
    long long count = 0;
    auto r = std::from_chars(block.data() + p, block.data() + block.size(), count);
    if (r.ec != std::errc()) mismatch();
    size_t after = static_cast<size_t>(r.ptr - block.data());
    if (count < 0 || static_cast<unsigned long long>(count) > block.size() - after) mismatch();
    at = after;
  }
}

// Where a shape's orientation lies in its bytes: a damaged block may give
// it a value no TopAbs_Orientation has, which must not be loaded as one.
// Found by comparing two shapes that differ in it alone; npos when not found.
size_t orientation_at() {
  static_assert(sizeof(TopAbs_Orientation) == sizeof(int));
  static const size_t at = [] {
    TopoDS_Shape a, b;
    a.Orientation(TopAbs_FORWARD);
    b.Orientation(TopAbs_EXTERNAL);
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    size_t i = 0;
    while (i < sizeof(TopoDS_Shape) && pa[i] == pb[i]) ++i;
    return i + sizeof(int) <= sizeof(TopoDS_Shape) ? i : std::string::npos;
  }();
  return at;
}

bool valid_orientation(const TopoDS_Shape& s) {
  const size_t at = orientation_at();
  if (at == std::string::npos) return true;  // nothing to check by
  unsigned value;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&s) + at, sizeof value);
  return value <= TopAbs_EXTERNAL;
}

// Gives a shape of a damaged block an orientation it may be loaded with.
void make_orientation_valid(const TopoDS_Shape& s) {
  if (valid_orientation(s)) return;
  const unsigned forward = TopAbs_FORWARD;
  std::memcpy(reinterpret_cast<unsigned char*>(const_cast<TopoDS_Shape*>(&s)) + orientation_at(), &forward,
              sizeof forward);
}

// Every shape of the set loses its sub-shapes, so that none is destroyed
// from within another: the destruction of a deep nest recurses once per
// level otherwise.
template <class ShapeAt>
void dismantle(int count, ShapeAt shape_at) {
  BRep_Builder builder;
  for (int i = count; i >= 1; --i) {
    make_orientation_valid(shape_at(i));
    TopoDS_Shape s = shape_at(i);
    if (s.IsNull() || s.ShapeType() >= TopAbs_VERTEX) continue;
    std::vector<TopoDS_Shape> parts;
    for (TopoDS_Iterator it(s, Standard_False, Standard_False); it.More(); it.Next()) {
      make_orientation_valid(it.Value());
      parts.push_back(it.Value());
    }
    s.Free(Standard_True);
    for (const TopoDS_Shape& part : parts) builder.Remove(s, part);
  }
}

// Every shape a block holds, each once (`count` of them, 1 to count in
// `shape_at`): orientations within TopAbs_Orientation, each kind holding
// only kinds below it (a compound anything), which the graph's walks rely
// on, and shapes nested no deeper than kMaxShapeNesting.
template <class ShapeAt>
void check_structure(const TopoDS_Shape& top, int count, ShapeAt shape_at) {
  if (!valid_orientation(top) || top.ShapeType() > TopAbs_VERTEX) mismatch();
  // A shape's parts are read before it: the depth of each is known when
  // the shapes holding it are met.
  std::unordered_map<const TopoDS_TShape*, int> depth_of;
  depth_of.reserve(static_cast<size_t>(count));
  int deepest = 0;
  for (int i = 1; i <= count; ++i) {
    const TopoDS_Shape& s = shape_at(i);
    TopAbs_ShapeEnum kind = s.ShapeType();
    int depth = 0;
    // Vertices hold nothing: they are checked where they are met.
    if (kind < TopAbs_VERTEX) {
      for (TopoDS_Iterator it(s, Standard_False, Standard_False); it.More(); it.Next()) {
        const TopoDS_Shape& c = it.Value();
        if (c.IsNull() || !valid_orientation(c)) mismatch();
        TopAbs_ShapeEnum child = c.ShapeType();
        if (child > TopAbs_VERTEX || (kind != TopAbs_COMPOUND && child <= kind)) mismatch();
        auto found = depth_of.find(c.TShape().get());
        depth = std::max(depth, (found == depth_of.end() ? 0 : found->second) + 1);
      }
    }
    depth_of[s.TShape().get()] = depth;
    deepest = std::max(deepest, depth);
  }
  if (deepest > kMaxShapeNesting) mismatch();
}

// Whether a shape set holds an edge on a curve the block cannot hold.
template <class ShapeAt>
bool holds_unsavable_curve(int count, ShapeAt shape_at) {
  for (int i = 1; i <= count; ++i) {
    const TopoDS_Shape& s = shape_at(i);
    if (s.ShapeType() == TopAbs_EDGE && unsavable_curve(TopoDS::Edge(s))) return true;
  }
  return false;
}
}  // namespace

namespace {
constexpr uint64_t check_basis = 1469598103934665603ull, check_prime = 1099511628211ull;

std::string hex(uint64_t h) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// The hash of files written before: one step per byte.
uint64_t byte_hash(const std::string& block) {
  uint64_t h = check_basis;
  for (unsigned char c : block) h = (h ^ c) * check_prime;
  return h;
}

// One step per 8-byte word (little-endian), then per remaining byte: the
// steps are serial, so a word at a time is the fast form.
uint64_t word_hash(const std::string& block) {
  uint64_t h = check_basis;
  size_t n = block.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w = 0;
    for (int b = 7; b >= 0; --b) w = (w << 8) | static_cast<unsigned char>(block[i + b]);
    h = (h ^ w) * check_prime;
  }
  for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(block[i])) * check_prime;
  return h;
}
}  // namespace

std::string block_check(const std::string& block) {
  std::string check(1, 'w');
  check.append(hex(word_hash(block)));
  return check;
}

bool block_check_matches(const std::string& check, const std::string& block) {
  if (check.size() == 17 && check[0] == 'w') return check.compare(1, 16, hex(word_hash(block))) == 0;
  return check.size() == 16 && check == hex(byte_hash(block));
}

std::string write_shape_block(const TopoDS_Shape& shape, bool binary) {
  std::ostringstream s;
  // What BinTools::Write and BRepTools::Write do, with the curves checked in
  // the shape set they build instead of by a walk of their own.
  auto write = [&](auto& set, int version) {
    set.SetFormatNb(version);
    set.Add(shape);
    if (holds_unsavable_curve(set.NbShapes(), [&](int i) -> const TopoDS_Shape& { return set.Shape(i); }))
      return true;
    set.Write(s);
    set.Write(shape, s);
    return false;
  };
  bool unsavable = occt_guard([&] {
    if (binary) {
      BinTools_ShapeSet set;
      set.SetWithTriangles(Standard_True);
      set.SetWithNormals(Standard_False);
      return write(set, BinTools_FormatVersion_CURRENT);
    }
    BRepTools_ShapeSet set(Standard_True, Standard_False);
    return write(set, TopTools_FormatVersion_CURRENT);
  });
  if (unsavable) sys_error(get_kernel_savres_errmod().message_code(7));
  return std::move(s).str();
}

TopoDS_Shape read_shape_block(std::string&& block, bool binary) {
  TopoDS_Shape shape;
  if (block.empty()) return shape;
  check_counts(block);
  scan_geometry(block, binary);
  std::istringstream s(std::move(block));
  // A read that fails ends the reading, instead of the loop around it going
  // on with nothing read.
  s.exceptions(std::ios::failbit | std::ios::badbit);
  // What BinTools::Read and BRepTools::Read do, with the shapes checked in
  // the set they read into.
  try {
    occt_guard([&] {
      // A set that fails to read or to check is taken apart before it goes:
      // what was read of it may nest as deep as the block.
      auto read_and_check = [&](auto& set, auto&& read) {
        auto shape_at = [&](int i) -> const TopoDS_Shape& { return set.Shape(i); };
        try {
          read();
          if (shape.IsNull()) mismatch();
          check_structure(shape, set.NbShapes(), shape_at);
        } catch (...) {
          shape.Nullify();
          dismantle(set.NbShapes(), shape_at);
          throw;
        }
      };
      if (binary) {
        BinTools_ShapeSet set;
        set.SetWithTriangles(Standard_True);
        read_and_check(set, [&] {
          set.Read(s);
          set.ReadSubs(shape, s, set.NbShapes());
        });
      } else {
        BRep_Builder b;
        BRepTools_ShapeSet set(b, Standard_True, Standard_False);
        read_and_check(set, [&] {
          set.Read(s);
          set.Read(shape, s);
        });
      }
    });
  } catch (const std::ios_base::failure&) {
    mismatch();
  }
  return shape;
}
