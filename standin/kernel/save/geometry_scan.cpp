// The geometry sections of a block walked as OCCT's readers walk them, in
// step with them, so that every count they allocate by is checked first.
// Text records are whitespace-separated tokens; binary records hold bytes
// for types and flags, two-byte degrees, four-byte integers, eight-byte
// reals (four-byte reals for normals), little-endian. A section header is
// "<name> <count>" in both forms, in the binary form ended by one newline.
// Records holding a basis are built here, bases first, since OCCT's reader
// builds them on a basis that failed to read as on any other.
#include "standin/kernel/save/geometry_scan.h"

#include <BinTools_Curve2dSet.hxx>
#include <BinTools_CurveSet.hxx>
#include <BinTools_SurfaceSet.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomTools_Curve2dSet.hxx>
#include <GeomTools_CurveSet.hxx>
#include <GeomTools_SurfaceSet.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kernel/outcome.h"
#include "standin/kernel/save/save_stream.h"

namespace {
[[noreturn]] void damaged() { sys_error(get_kernel_savres_errmod().message_code(5)); }

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

class cursor {
 public:
  cursor(const std::string& block, bool binary) : p_(block.data()), end_(block.data() + block.size()), binary_(binary) {}

  bool binary() const { return binary_; }
  int version() const { return version_; }

  // The first line that is one of the writers' version lines, as OCCT's
  // readers look for it; the sections follow it.
  void header() {
    static const char* const text_lines[] = {"CASCADE Topology V1, (c) Matra-Datavision",
                                             "CASCADE Topology V2, (c) Matra-Datavision",
                                             "CASCADE Topology V3, (c) Open Cascade"};
    static const char* const binary_lines[] = {"Open CASCADE Topology V1 (c)", "Open CASCADE Topology V2 (c)",
                                               "Open CASCADE Topology V3 (c)",
                                               "Open CASCADE Topology V4, (c) Open Cascade"};
    while (p_ < end_) {
      const char* eol = static_cast<const char*>(std::memchr(p_, '\n', static_cast<size_t>(end_ - p_)));
      if (!eol) eol = end_;
      std::string_view line(p_, static_cast<size_t>(eol - p_));
      if (line.size() >= 100) damaged();  // OCCT reads lines of up to 99
      while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      p_ = eol < end_ ? eol + 1 : end_;
      int v = 1;
      for (const char* known : binary_ ? std::span<const char* const>(binary_lines) : std::span<const char* const>(text_lines)) {
        if (line == known) {
          version_ = v;
          return;
        }
        ++v;
      }
    }
    damaged();
  }

  // "<name> <count>": the count of records that follow.
  int64_t section(const char* name) {
    if (token() != name) damaged();
    skip_space();
    const char* digits = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    int64_t count = 0;
    auto r = std::from_chars(digits, p_, count);
    if (r.ec != std::errc() || r.ptr != p_ || count > INT32_MAX) damaged();
    if (binary_) {
      if (p_ == end_ || *p_ != '\n') damaged();
      ++p_;
    } else if (p_ < end_ && !is_space(*p_)) {
      damaged();
    }
    need(static_cast<uint64_t>(count), 1);
    return count;
  }

  // A record's type: a byte in the binary form.
  int type() { return binary_ ? byte() : integer(); }
  bool flag() {
    if (binary_) return byte() != 0;
    std::string_view t = token();
    if (t != "0" && t != "1") damaged();
    return t == "1";
  }
  int degree() {
    if (!binary_) return integer();
    take(2);
    return static_cast<unsigned char>(p_[-2]) | static_cast<unsigned char>(p_[-1]) << 8;
  }
  int integer() {
    if (binary_) {
      take(4);
      uint32_t v = 0;
      for (int i = 1; i <= 4; ++i) v = v << 8 | static_cast<unsigned char>(p_[-i]);
      return static_cast<int32_t>(v);
    }
    std::string_view t = token();
    int v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) damaged();
    return v;
  }
  // A count of items, each of `reals` reals and `ints` integers: refused
  // when negative or beyond what the bytes left can hold.
  int64_t count(int64_t n, int reals, int ints) {
    if (n < 0) damaged();
    need(static_cast<uint64_t>(n), static_cast<uint64_t>(reals) * real_size() + static_cast<uint64_t>(ints) * int_size());
    return n;
  }
  void need(uint64_t n, uint64_t each) {
    if (each && n > left() / each) damaged();
  }
  // Items of reals and integers, skipped.
  void items(int64_t n, int reals, int ints) {
    count(n, reals, ints);
    for (int64_t i = 0; i < n; ++i) {
      this->reals(reals);
      for (int k = 0; k < ints; ++k) integer();
    }
  }
  void reals(int64_t n) {
    if (binary_) {
      need(static_cast<uint64_t>(n), 8);
      take(static_cast<size_t>(n) * 8);
      return;
    }
    // OCCT reads a real as one token of up to 255 characters.
    for (int64_t i = 0; i < n; ++i)
      if (token().size() > 255) damaged();
  }
  // Reals that the binary form holds in four bytes.
  void short_reals(int64_t n) {
    if (!binary_) return reals(n);
    need(static_cast<uint64_t>(n), 4);
    take(static_cast<size_t>(n) * 4);
  }
  // The reals of a location's matrix, read by OCCT as numbers whole.
  void matrix() {
    if (binary_) return reals(12);
    for (int i = 0; i < 12; ++i) {
      std::string_view t = token();
      double v;
      auto r = std::from_chars(t.data(), t.data() + t.size(), v);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size()) damaged();
    }
  }
  // One real's value, as OCCT reads it.
  double real_value() {
    if (binary_) {
      take(8);
      double v;
      std::memcpy(&v, p_ - 8, 8);
      return v;
    }
    std::string_view t = token();
    if (t.size() > 255) damaged();
    return std::strtod(std::string(t).c_str(), nullptr);
  }
  const char* position() const { return p_; }
  void word(const char* w) {
    if (!binary_ && token() != w) damaged();
  }

 private:
  size_t left() const { return static_cast<size_t>(end_ - p_); }
  uint64_t real_size() const { return binary_ ? 8 : 2; }
  uint64_t int_size() const { return binary_ ? 4 : 2; }
  void take(size_t n) {
    if (n > left()) damaged();
    p_ += n;
  }
  int byte() {
    take(1);
    return static_cast<unsigned char>(p_[-1]);
  }
  void skip_space() {
    while (p_ < end_ && is_space(*p_)) ++p_;
  }
  std::string_view token() {
    skip_space();
    const char* start = p_;
    while (p_ < end_ && !is_space(*p_)) ++p_;
    if (p_ == start) damaged();
    return {start, static_cast<size_t>(p_ - start)};
  }

  const char* p_;
  const char* end_;
  bool binary_;
  int version_ = 0;
};

void locations(cursor& c) {
  for (int64_t n = c.section("Locations"); n > 0; --n) {
    int kind = c.type();
    if (kind == 1) {
      c.matrix();
    } else if (kind == 2) {
      // Powers of earlier locations, ended by a zero.
      while (c.integer() != 0) c.integer();
    } else {
      damaged();
    }
  }
}

// What OCCT's reader makes of one record without a basis, read from its
// bytes alone.
template <class Geometry>
Handle(Geometry) read_record(const cursor& c, const char* from, const char* to) {
  std::istringstream in(std::string(from, static_cast<size_t>(to - from)));
  Handle(Geometry) g;
  try {
    if constexpr (std::is_same_v<Geometry, Geom_Curve>) {
      if (c.binary())
        BinTools_CurveSet::ReadCurve(in, g);
      else
        g = GeomTools_CurveSet::ReadCurve(in);
    } else if constexpr (std::is_same_v<Geometry, Geom2d_Curve>) {
      if (c.binary())
        BinTools_Curve2dSet::ReadCurve2d(in, g);
      else
        g = GeomTools_Curve2dSet::ReadCurve2d(in);
    } else {
      if (c.binary())
        BinTools_SurfaceSet::ReadSurface(in, g);
      else
        g = GeomTools_SurfaceSet::ReadSurface(in);
    }
  } catch (const Standard_Failure&) {
    g.Nullify();
  }
  if (g.IsNull()) damaged();
  return g;
}

// A record holding a basis: its type and its own values.
struct nest_level {
  int type;
  double v[6];
};

template <class Make>
auto built(Make make) {
  try {
    return make();
  } catch (const Standard_Failure&) {
    damaged();
  }
}

// A curve of `dim` dimensions; trimmed and offset curves hold their basis
// after their own values, walked here in a loop. OCCT's reader builds a
// record on its basis without checking that the basis read, so the bases
// of a nest are built here, innermost first, and a nest any of whose
// records cannot be built is refused; the curve built is given back (null
// for a record without basis unless `build`).
template <int dim>
auto curve(cursor& c, bool build) {
  using curve_t = std::conditional_t<dim == 3, Geom_Curve, Geom2d_Curve>;
  std::vector<nest_level> levels;
  for (;;) {
    if (levels.size() > static_cast<size_t>(kMaxGeometryNesting)) damaged();
    const char* start = c.position();
    // Lines, circles, ellipses, parabolas and hyperbolas: a placement and
    // their radii.
    const int placement = dim == 3 ? 12 : 6;
    const int type = c.type();
    if (type == 8 || type == 9) {
      nest_level level{type, {}};
      for (int i = 0, n = type == 8 ? 2 : dim == 3 ? 4 : 1; i < n; ++i) level.v[i] = c.real_value();
      levels.push_back(level);
      continue;
    }
    switch (type) {
      case 1: c.reals(2 * dim); break;
      case 2: c.reals(placement + 1); break;
      case 3: c.reals(placement + 2); break;
      case 4: c.reals(placement + 1); break;
      case 5: c.reals(placement + 2); break;
      case 6: {
        bool rational = c.flag();
        int degree = c.degree();
        c.items(static_cast<int64_t>(degree) + 1, dim + rational, 0);
        break;
      }
      case 7: {
        bool rational = c.flag();
        c.flag();
        c.degree();
        int poles = c.integer(), knots = c.integer();
        c.count(poles, dim + rational, 0);
        c.count(knots, 1, 1);
        c.items(poles, dim + rational, 0);
        c.items(knots, 1, 1);
        break;
      }
      default: damaged();
    }
    Handle(curve_t) basis;
    if (levels.empty() && !build) return basis;
    basis = read_record<curve_t>(c, start, c.position());
    for (auto l = levels.rbegin(); l != levels.rend(); ++l) {
      const double* v = l->v;
      basis = built([&]() -> Handle(curve_t) {
        if constexpr (dim == 3) {
          if (l->type == 8) return new Geom_TrimmedCurve(basis, v[0], v[1]);
          return new Geom_OffsetCurve(basis, v[0], gp_Dir(v[1], v[2], v[3]));
        } else {
          if (l->type == 8) return new Geom2d_TrimmedCurve(basis, v[0], v[1]);
          return new Geom2d_OffsetCurve(basis, v[0]);
        }
      });
    }
    return basis;
  }
}

// A surface; trimmed and offset surfaces hold a surface after their own
// values, extrusions and revolutions a curve, built as curves' bases are.
void surface(cursor& c) {
  std::vector<nest_level> levels;
  for (;;) {
    if (levels.size() > static_cast<size_t>(kMaxGeometryNesting)) damaged();
    const char* start = c.position();
    const int type = c.type();
    if (type == 10 || type == 11) {
      nest_level level{type, {}};
      for (int i = 0, n = type == 10 ? 4 : 1; i < n; ++i) level.v[i] = c.real_value();
      levels.push_back(level);
      continue;
    }
    Handle(Geom_Surface) basis;
    switch (type) {
      case 1: c.reals(12); break;
      case 2: c.reals(13); break;
      case 3: c.reals(14); break;
      case 4: c.reals(13); break;
      case 5: c.reals(14); break;
      case 6:
      case 7: {
        nest_level own{type, {}};
        for (int i = 0; i < (type == 6 ? 3 : 6); ++i) own.v[i] = c.real_value();
        Handle(Geom_Curve) along = curve<3>(c, true);
        const double* v = own.v;
        basis = built([&]() -> Handle(Geom_Surface) {
          if (type == 6) return new Geom_SurfaceOfLinearExtrusion(along, gp_Dir(v[0], v[1], v[2]));
          return new Geom_SurfaceOfRevolution(along, gp_Ax1(gp_Pnt(v[0], v[1], v[2]), gp_Dir(v[3], v[4], v[5])));
        });
        break;
      }
      case 8: {
        bool rational = c.flag() | c.flag();
        int64_t u = c.degree() + 1LL, v = c.degree() + 1LL;
        c.count(u, 1, 0);
        c.count(v, 1, 0);
        c.items(u * v, 3 + rational, 0);
        break;
      }
      case 9: {
        bool rational = c.flag() | c.flag();
        c.flag(), c.flag();
        c.degree(), c.degree();
        int u = c.integer(), v = c.integer(), uknots = c.integer(), vknots = c.integer();
        c.count(u, 3 + rational, 0);
        c.count(v, 3 + rational, 0);
        c.count(uknots, 1, 1);
        c.count(vknots, 1, 1);
        c.items(static_cast<int64_t>(u) * v, 3 + rational, 0);
        c.items(uknots, 1, 1);
        c.items(vknots, 1, 1);
        break;
      }
      default: damaged();
    }
    if (levels.empty()) return;
    if (basis.IsNull()) basis = read_record<Geom_Surface>(c, start, c.position());
    for (auto l = levels.rbegin(); l != levels.rend(); ++l) {
      const double* v = l->v;
      basis = built([&]() -> Handle(Geom_Surface) {
        if (l->type == 10) return new Geom_RectangularTrimmedSurface(basis, v[0], v[1], v[2], v[3]);
        return new Geom_OffsetSurface(basis, v[0]);
      });
    }
    return;
  }
}

void polygons_3d(cursor& c) {
  for (int64_t n = c.section("Polygon3D"); n > 0; --n) {
    int nodes = c.integer();
    bool params = c.flag();
    c.count(nodes, 3 + params, 0);
    c.reals(1);  // deflection
    c.items(nodes, 3, 0);
    if (params) c.items(nodes, 1, 0);
  }
}

void polygons_on_triangulations(cursor& c) {
  for (int64_t n = c.section("PolygonOnTriangulations"); n > 0; --n) {
    int nodes = c.integer();
    c.items(nodes, 0, 1);
    c.word("p");
    c.reals(1);  // deflection
    if (c.flag()) c.items(nodes, 1, 0);
  }
}

void triangulations(cursor& c) {
  // Normals are saved from text version 3 and binary version 4 on.
  const bool with_normals = c.version() >= (c.binary() ? 4 : 3);
  for (int64_t n = c.section("Triangulations"); n > 0; --n) {
    int nodes = c.integer(), triangles = c.integer();
    bool uv = c.flag();
    bool normals = with_normals && c.flag();
    c.count(nodes, 3 + 2 * uv, 0);
    c.count(triangles, 0, 3);
    c.reals(1);  // deflection
    c.items(nodes, 3, 0);
    if (uv) c.items(nodes, 2, 0);
    c.items(triangles, 0, 3);
    if (normals) {
      c.need(static_cast<uint64_t>(nodes), c.binary() ? 12 : 6);
      c.short_reals(3LL * nodes);
    }
  }
}
}  // namespace

void scan_geometry(const std::string& block, bool binary) {
  cursor c(block, binary);
  c.header();
  locations(c);
  for (int64_t n = c.section("Curve2ds"); n > 0; --n) curve<2>(c, false);
  for (int64_t n = c.section("Curves"); n > 0; --n) curve<3>(c, false);
  polygons_3d(c);
  polygons_on_triangulations(c);
  for (int64_t n = c.section("Surfaces"); n > 0; --n) surface(c);
  triangulations(c);
}
