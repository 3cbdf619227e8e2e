// The geometry sections of a block walked as OCCT's readers walk them, in
// step with them, so that every count they allocate by is checked first.
// Text records are whitespace-separated tokens; binary records hold bytes
// for types and flags, two-byte degrees, four-byte integers, eight-byte
// reals (four-byte reals for normals), little-endian. A section header is
// "<name> <count>" in both forms, in the binary form ended by one newline.
#include "standin/kernel/save/geometry_scan.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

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

// A curve of `dim` dimensions; trimmed and offset curves hold their basis
// after their own fields, walked here in a loop.
void curve(cursor& c, int dim) {
  for (int depth = 0;; ++depth) {
    if (depth > kMaxGeometryNesting) damaged();
    // Lines, circles, ellipses, parabolas and hyperbolas: a placement and
    // their radii.
    const int placement = dim == 3 ? 12 : 6;
    switch (c.type()) {
      case 1: return c.reals(2 * dim);
      case 2: return c.reals(placement + 1);
      case 3: return c.reals(placement + 2);
      case 4: return c.reals(placement + 1);
      case 5: return c.reals(placement + 2);
      case 6: {
        bool rational = c.flag();
        int degree = c.degree();
        return c.items(static_cast<int64_t>(degree) + 1, dim + rational, 0);
      }
      case 7: {
        bool rational = c.flag();
        c.flag();
        c.degree();
        int poles = c.integer(), knots = c.integer();
        c.count(poles, dim + rational, 0);
        c.count(knots, 1, 1);
        c.items(poles, dim + rational, 0);
        return c.items(knots, 1, 1);
      }
      case 8: c.reals(2); break;
      case 9: c.reals(dim == 3 ? 4 : 1); break;
      default: damaged();
    }
  }
}

void surface(cursor& c) {
  for (int depth = 0;; ++depth) {
    if (depth > kMaxGeometryNesting) damaged();
    switch (c.type()) {
      case 1: return c.reals(12);
      case 2: return c.reals(13);
      case 3: return c.reals(14);
      case 4: return c.reals(13);
      case 5: return c.reals(14);
      case 6:
        c.reals(3);
        return curve(c, 3);
      case 7:
        c.reals(6);
        return curve(c, 3);
      case 8: {
        bool rational = c.flag() | c.flag();
        int64_t u = c.degree() + 1LL, v = c.degree() + 1LL;
        c.count(u, 1, 0);
        c.count(v, 1, 0);
        return c.items(u * v, 3 + rational, 0);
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
        return c.items(vknots, 1, 1);
      }
      case 10: c.reals(4); break;
      case 11: c.reals(1); break;
      default: damaged();
    }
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
  for (int64_t n = c.section("Curve2ds"); n > 0; --n) curve(c, 2);
  for (int64_t n = c.section("Curves"); n > 0; --n) curve(c, 3);
  polygons_3d(c);
  polygons_on_triangulations(c);
  for (int64_t n = c.section("Surfaces"); n > 0; --n) surface(c);
  triangulations(c);
}
