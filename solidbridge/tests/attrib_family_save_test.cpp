// The attribute family through the kernel's save streams: every record
// comes back with every field in each form, the text records carry the
// composed names and the fields in their order, records of classes this
// library does not know follow the kernel's option, and damaged records are
// refused.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "attrib_family.h"
#include "kernel/savestream.h"

namespace {

using attribtest::countOf;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string contents(FILE* f) {
  std::rewind(f);
  std::string s;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  return s;
}
File fileWith(const std::string& bytes) {
  File f(std::tmpfile());
  std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  std::rewind(f.get());
  return f;
}

// The application's binary stream over memory.
class MemoryFile : public BinaryFile {
 public:
  long get_position() override { return at_; }
  long set_position(long position) override {
    at_ = position;
    return at_;
  }
  size_t read(void* buffer, size_t length, bool) override {
    size_t n = at_ < static_cast<long>(bytes_.size()) ? std::min(length, bytes_.size() - at_) : 0;
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += static_cast<long>(n);
    return n;
  }
  void write(const void* data, size_t length, bool) override {
    bytes_.append(static_cast<const char*>(data), length);
    at_ += static_cast<long>(length);
  }

 private:
  std::string bytes_;
  long at_ = 0;
};

// A way to save one body and restore the list back.
struct Form {
  const char* name;
  std::function<BODY*(BODY*)> roundTrip;  // the restored body, or null
};

BODY* onlyBody(const outcome& r, ENTITY_LIST& list) {
  EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
  EXPECT_EQ(list.count(), 1);
  return r.ok() && list.count() == 1 && is_BODY(list[0]) ? static_cast<BODY*>(list[0]) : nullptr;
}

BODY* throughFile(BODY* b, bool text) {
  ENTITY_LIST out;
  out.add(b);
  File f(std::tmpfile());
  EXPECT_TRUE(api_save_entity_list(f.get(), text, out).ok());
  std::rewind(f.get());
  ENTITY_LIST in;
  outcome r = api_restore_entity_list(f.get(), text, in);
  return onlyBody(r, in);
}

BODY* throughBinaryFile(BODY* b) {
  ENTITY_LIST out;
  out.add(b);
  MemoryFile f;
  EXPECT_TRUE(api_save_entity_list_file(&f, out).ok());
  f.set_position(0);
  ENTITY_LIST in;
  outcome r = api_restore_entity_list_file(&f, in);
  return onlyBody(r, in);
}

const Form kForms[] = {{"text file", [](BODY* b) { return throughFile(b, true); }},
                       {"binary file", [](BODY* b) { return throughFile(b, false); }},
                       {"binary stream", throughBinaryFile}};

std::string savedText(BODY* b) {
  ENTITY_LIST out;
  out.add(b);
  File f(std::tmpfile());
  EXPECT_TRUE(api_save_entity_list(f.get(), true, out).ok());
  return contents(f.get());
}

// The tokens of each text record of the type, without the closing "#".
std::vector<std::vector<std::string>> allRecordTokens(const std::string& text, const std::string& type) {
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(type + " ", 0) == 0) {
      std::istringstream words(line);
      std::vector<std::string> tokens;
      for (std::string w; words >> w;) tokens.push_back(w);
      if (!tokens.empty() && tokens.back() == "#") tokens.pop_back();
      out.push_back(std::move(tokens));
    }
  return out;
}
std::vector<std::string> recordTokens(const std::string& text, const std::string& type) {
  auto all = allRecordTokens(text, type);
  return all.empty() ? std::vector<std::string>() : all[0];
}

// The text with the first record of the type replaced by tokens.
std::string withRecord(const std::string& text, const std::string& type, const std::vector<std::string>& tokens) {
  size_t at = text.find("\n" + type + " ");
  if (at == std::string::npos) return text;
  size_t end = text.find('\n', at + 1);
  std::string line;
  for (const std::string& t : tokens) line += t + " ";
  return text.substr(0, at + 1) + line + "#" + text.substr(end);
}

// A box whose faces and edges carry one attribute of each class with values
// that test every field: an index beyond the palette, a colour by value,
// handles with both halves in use (the low half above 2^31), a mapper with
// different tilings and a translation, spline data with no points and with
// many.
class Saved : public AttribFamilyTest {
 protected:
  static constexpr uint64_t kMaterial = (0x12345678ull << 32) | 0x89ABCDEFu;
  static constexpr uint64_t kStyle = 0xFFFFFFFF00000001ull;
  static constexpr int kPoints = 120;

  static OvGiMapper mapper() {
    OvGiMapper m;
    m.setProjection(OvGiMapper::kCylinder);
    m.setUTiling(OvGiMapper::kMirror);
    m.setVTiling(OvGiMapper::kCrop);
    m.setAutoTransform(OvGiMapper::kObject);
    OvGeMatrix3d t = OvGeMatrix3d::translation(OvGeVector3d(1.5, -2, 1.0 / 3));
    t(1, 0) = 0.25;
    t(3, 2) = 7;  // every entry travels, the last row too
    m.setTransform(t);
    return m;
  }
  static position point(int i) { return position(i * 0.1, std::sin(i), 1.0 / (i + 3)); }

  BODY* decorated() {
    BODY* b = box(2, 3, 4);
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b, faces, edges, vertices);
    new ATTRIB_VORNGEOM(b);  // the base on its own: a record without fields
    new OvBodyColor(faces[0], 256);
    OvCmColor c;
    c.setRGB(10, 200, 30);
    new OvBodyTrueColor(faces[1], c);
    new OvBodyMaterial(faces[2], OvDbHandle(kMaterial));
    OvGiMapper m = mapper();
    new OvBodyMaterialMapper(faces[3], &m);
    new OvBodyVisualStyle(faces[4], OvDbHandle(kStyle));
    (new ATTRIB_SPLINEDATA(0, nullptr, nullptr, 0.001))->move(edges[0]);
    std::vector<position> points;
    for (int i = 0; i < kPoints; ++i) points.push_back(point(i));
    vector tangents[2] = {vector(0.5, 0, -1), vector(1e-3, 2, 0)};
    (new ATTRIB_SPLINEDATA(kPoints, points.data(), tangents, 1e-6))->move(edges[1]);
    return b;
  }

  // Checks the attributes decorated() made, on the restored body.
  static void expectDecorated(BODY* b, const char* form) {
    SCOPED_TRACE(form);
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b, faces, edges, vertices);
    ASSERT_EQ(faces.count(), 6);
    int total = 0;
    for (int i = 0; i < faces.count(); ++i)
      for (ATTRIB* a = faces[i]->attrib(); a; a = a->next()) total += is_ATTRIB_VORNGEOM(a);
    EXPECT_EQ(total, 5) << "one attribute on each of five faces";
    ATTRIB* base = b->attrib();
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(is_ATTRIB_VORNGEOM(base));
    EXPECT_EQ(base->identity(), ATTRIB_VORNGEOM_TYPE);
    EXPECT_EQ(base->next(), nullptr);

    auto* color = findVorngeomAttrib<OvBodyColor>(faces[0], OvBodyColor_TYPE);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->colorIndex(), 256);
    auto* truecolor = findVorngeomAttrib<OvBodyTrueColor>(faces[1], OvBodyTrueColor_TYPE);
    ASSERT_NE(truecolor, nullptr);
    OvCmColor c;
    c.setRGB(10, 200, 30);
    EXPECT_EQ(truecolor->color(), c);
    auto* material = findVorngeomAttrib<OvBodyMaterial>(faces[2], OvBodyMaterial_TYPE);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->handle().value(), kMaterial);
    auto* mapped = findVorngeomAttrib<OvBodyMaterialMapper>(faces[3], OvBodyMaterialMapper_TYPE);
    ASSERT_NE(mapped, nullptr);
    OvGiMapper expected = mapper();
    expected.setVTiling(OvGiMapper::kMirror);  // the v tiling comes back as the u tiling
    EXPECT_EQ(mapped->mapper(), expected);
    EXPECT_EQ(mapped->mapper().transform()(0, 3), 1.5);
    EXPECT_EQ(mapped->mapper().transform()(2, 3), 1.0 / 3);
    auto* style = findVorngeomAttrib<OvBodyVisualStyle>(faces[4], OvBodyVisualStyle_TYPE);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->handle().value(), kStyle);

    auto* none = findVorngeomAttrib<ATTRIB_SPLINEDATA>(edges[0], ATTRIB_SPLINEDATA_TYPE);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->numFitPoints(), 0);
    EXPECT_EQ(none->fitPoints(), nullptr);
    EXPECT_TRUE(none->startTangent().is_zero(0) && none->endTangent().is_zero(0));
    EXPECT_EQ(none->fitTolerance(), 0.001);
    auto* many = findVorngeomAttrib<ATTRIB_SPLINEDATA>(edges[1], ATTRIB_SPLINEDATA_TYPE);
    ASSERT_NE(many, nullptr);
    ASSERT_EQ(many->numFitPoints(), kPoints);
    for (int i = 0; i < kPoints; ++i) {
      const position& p = many->fitPoints()[i];
      ASSERT_TRUE(p.x() == point(i).x() && p.y() == point(i).y() && p.z() == point(i).z()) << "point " << i;
    }
    EXPECT_EQ(many->startTangent().x(), 0.5);
    EXPECT_EQ(many->startTangent().z(), -1);
    EXPECT_EQ(many->endTangent().x(), 1e-3);
    EXPECT_EQ(many->endTangent().y(), 2);
    EXPECT_EQ(many->fitTolerance(), 1e-6);
  }
};

TEST_F(Saved, EveryRecordComesBackWithEveryFieldInEachForm) {
  BODY* b = decorated();
  for (const Form& form : kForms) {
    BODY* back = keep(form.roundTrip(b));
    ASSERT_NE(back, nullptr) << form.name;
    expectDecorated(back, form.name);
  }
}

TEST_F(Saved, TextRecordsCarryTheComposedNameAndTheFieldsInOrder) {
  std::string text = savedText(decorated());
  OvCmColor c;
  c.setRGB(10, 200, 30);
  struct Case {
    const char* type;
    std::vector<std::string> fields;  // after the owner pointer
  };
  const Case cases[] = {
      {"vemto-attrib", {}},
      {"color-vemto-attrib", {"256"}},
      {"truecolor-vemto-attrib", {std::to_string(static_cast<int>(c.color()))}},
      {"material-vemto-attrib", {std::to_string(static_cast<int>(0x89ABCDEFu)), std::to_string(0x12345678)}},
      {"VisualStyle-vemto-attrib", {"1", "-1"}},
  };
  for (const Case& k : cases) {
    std::vector<std::string> tokens = recordTokens(text, k.type);
    ASSERT_GE(tokens.size(), 2u) << k.type << " in\n" << text;
    EXPECT_EQ(tokens[1][0], '$') << k.type << ": the owner comes first";
    EXPECT_EQ(std::vector<std::string>(tokens.begin() + 2, tokens.end()), k.fields) << k.type;
  }
  std::vector<std::string> mapper = recordTokens(text, "materialmapper-vemto-attrib");
  ASSERT_EQ(mapper.size(), 2u + 3 + 16);
  EXPECT_EQ(std::vector<std::string>(mapper.begin() + 2, mapper.begin() + 5),
            (std::vector<std::string>{"3", "4", "2"}));  // projection, u tiling, automatic transform
  EXPECT_EQ(mapper[5 + 3], "1.5") << "row 0, column 3";
  EXPECT_EQ(mapper[5 + 4], "0.25") << "row 1, column 0";
  EXPECT_EQ(mapper[5 + 14], "7") << "row 3, column 2";
  auto splines = allRecordTokens(text, "Spline_Data-vemto-attrib");
  ASSERT_EQ(splines.size(), 2u);
  const bool noneFirst = splines[0][2] == "0";
  const std::vector<std::string>& none = noneFirst ? splines[0] : splines[1];
  const std::vector<std::string>& many = noneFirst ? splines[1] : splines[0];
  // No points: the count, two vectors and the tolerance.
  EXPECT_EQ(std::vector<std::string>(none.begin() + 2, none.end()),
            (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "0.001"}));
  ASSERT_EQ(many.size(), 2u + 1 + 3 * kPoints + 3 + 3 + 1);
  EXPECT_EQ(many[2], std::to_string(kPoints));
  EXPECT_EQ(many.back(), "1e-06");
}

// A record whose most derived class is unknown but whose level 2 is "vemto"
// comes back as the family's base; one with no known level follows the
// kernel's option: dropped, or the restore fails.
TEST_F(Saved, RecordsOfUnknownClassesFollowTheKernel) {
  BODY* b = box();
  new OvBodyColor(firstFace(b), 5);
  std::string text = savedText(b);
  std::vector<std::string> tokens = recordTokens(text, "color-vemto-attrib");
  ASSERT_FALSE(tokens.empty());
  struct Case {
    const char* type;
    int lose;
    bool restores;
    bool base;  // a base attribute stays on the face
  };
  const Case cases[] = {{"shade-vemto-attrib", 1, true, true},
                        {"shade-vemto-attrib", 0, true, true},
                        {"shade-tint-attrib", 1, true, false},
                        {"shade-tint-attrib", 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " lose " + std::to_string(c.lose));
    tokens[0] = c.type;
    File f = fileWith(withRecord(text, "color-vemto-attrib", tokens));
    ENTITY_LIST list;
    outcome r = [&] {
      auto_option lose("lose_unknown_entities_on_restore", c.lose);
      return api_restore_entity_list(f.get(), true, list);
    }();
    EXPECT_EQ(r.ok(), c.restores) << find_err_mess(r.error_number());
    if (!r.ok()) {
      EXPECT_EQ(r.error_number(), get_kernel_savres_errmod().message_code(3));
      EXPECT_EQ(list.count(), 0);
      continue;
    }
    ASSERT_EQ(list.count(), 1);
    BODY* back = keep(static_cast<BODY*>(list[0]));
    ATTRIB* a = firstFace(back)->attrib();
    EXPECT_EQ(a != nullptr, c.base);
    if (a) {
      EXPECT_EQ(a->identity(2), ATTRIB_VORNGEOM_TYPE);
      EXPECT_EQ(a->identity(3), -1) << "not a colour";
      EXPECT_EQ(a->next(), nullptr);
    }
  }
}

// Fields the classes cannot hold are refused as a damaged stream, and the
// restore keeps nothing.
TEST_F(Saved, DamagedRecordsAreRefusedAndKeepNothing) {
  std::string text = savedText(decorated());
  const int malformed = get_kernel_savres_errmod().message_code(2);
  struct Case {
    const char* what;
    const char* type;
    std::function<void(std::vector<std::string>&)> edit;
  };
  const Case cases[] = {
      {"a colour word without a colour method", "truecolor-vemto-attrib", [](auto& t) { t[2] = "16"; }},
      {"a projection past the last", "materialmapper-vemto-attrib", [](auto& t) { t[2] = "5"; }},
      {"a negative tiling", "materialmapper-vemto-attrib", [](auto& t) { t[3] = "-1"; }},
      {"an automatic transform past the flags", "materialmapper-vemto-attrib", [](auto& t) { t[4] = "8"; }},
      {"a matrix cut short", "materialmapper-vemto-attrib", [](auto& t) { t.pop_back(); }},
      {"more points than the record holds", "Spline_Data-vemto-attrib", [](auto& t) { t[2] = "2000000000"; }},
      {"a handle without its high half", "VisualStyle-vemto-attrib", [](auto& t) { t.pop_back(); }},
      {"a colour index as text", "color-vemto-attrib", [](auto& t) { t[2] = "@3 red"; }},
  };
  // What a failed restore made is gone again, out of the instance list too.
  ATTRIB_VORNGEOM::track_instances(1);
  auto listedCount = [] {
    int n = 0;
    ATTRIB_VORNGEOM::scan_instances(
        [](ATTRIB_VORNGEOM*, void* count) {
          ++*static_cast<int*>(count);
          return 1;
        },
        &n);
    return n;
  };
  for (const Case& c : cases) {
    std::vector<std::string> tokens = recordTokens(text, c.type);
    ASSERT_GE(tokens.size(), 3u) << c.what;
    c.edit(tokens);
    File f = fileWith(withRecord(text, c.type, tokens));
    ENTITY_LIST list;
    outcome r = api_restore_entity_list(f.get(), true, list);
    EXPECT_EQ(r.error_number(), malformed) << c.what << ": " << find_err_mess(r.error_number());
    EXPECT_EQ(list.count(), 0) << c.what;
    EXPECT_EQ(listedCount(), 0) << c.what;
  }
  // The undamaged text still restores.
  File f = fileWith(text);
  ENTITY_LIST list;
  BODY* back = keep(onlyBody(api_restore_entity_list(f.get(), true, list), list));
  ASSERT_NE(back, nullptr);
  expectDecorated(back, "undamaged text");
  EXPECT_EQ(listedCount(), 8) << "the restored attributes are listed";
}

}  // namespace
