// The polygon's DXF record (subclass "OvDbMPolygon"). The reader expects the
// groups in the order the writer gives them; an unexpected group is pushed
// back and refused with eInvalidDxfCode and the group code expected.
#include <memory>
#include <string>
#include <vector>

#include "host/dbdxffiler.h"
#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/gevector2d.h"
#include "host/gevector3d.h"
#include "host/ovut.h"
#include "multiloop/filing.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/messages.h"
#include "multiloop/resoverride.h"
#include "multiloop/module.h"

namespace mf = multiloop::filing;

namespace {

constexpr int kP16 = 16;
constexpr OvDb::DxfCode code(int value) { return static_cast<OvDb::DxfCode>(value); }

enum Message { kGroupExpected = 28, kFirstGroupExpected = 29, kDegenerate = 30, kBadPatternType = 31 };

// Same layout as the DWG loop, with group codes: the closing vertex is left out, so a square held
// as 5 vertices gives 93 = 4, and an empty loop gives 0. Group 42 follows each vertex only if 72
// was 1, which is how readLoopVertices knows to ask for it.
void writeLoop(OvDbDxfFiler* filer, const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges) {
  const int n = vertices.length() - 1;
  const bool withBulges = mf::bulgesPresent(bulges, n);
  filer->writeBoolean(code(72), withBulges ? 1 : 0);
  filer->writeInt32(code(93), n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) {
    filer->writePoint2d(code(10), vertices[i], kP16);
    if (withBulges) filer->writeDouble(code(42), i < bulges.length() ? bulges[i] : 0.0, kP16);
  }
}

// Reads groups in the record's order. Every refusal sets the filer's error
// and is then what filerStatus() gives.
class GroupReader {
 public:
  explicit GroupReader(OvDbDxfFiler* filer) : mFiler(filer) {}

  // The next group, which must have this code.
  bool next(int expected) {
    if (mFiler->readItem(&item) != Vorn::eOK) {
      refuse(expected);
      return false;
    }
    if (item.restype != expected) {
      mFiler->pushBackItem();
      refuse(expected);
      return false;
    }
    return true;
  }
  bool nextInt(int expected, int32_t& value) {
    if (!next(expected)) return false;
    const OvDb::DxfValueKind kind = ovdbDxfValueKind(expected);
    // The value sits in a union, so the member must match the group's kind: the 32-bit kind is
    // read from rlong, any other from rint. Reading the wrong one would give a value of the wrong
    // width.
    value = kind == OvDb::kDxfKindInt32 ? item.resval.rlong : item.resval.rint;
    return true;
  }
  bool nextDouble(int expected, double& value) {
    if (!next(expected)) return false;
    value = item.resval.rreal;
    return true;
  }
  // Points are handed on with three coordinates whatever their use; callers that need a vertex or
  // the offset take x and y, and the elevation is the z of group 10.
  bool nextPoint(int expected, OvGePoint3d& value) {
    if (!next(expected)) return false;
    value.set(item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]);
    return true;
  }
  void refuse(int expected) {
    mFiler->setError(Vorn::eInvalidDxfCode, multiloop::message(kGroupExpected).c_str(), expected);
  }
  Vorn::ErrorStatus badPatternType(int32_t value) {
    return mFiler->setError(Vorn::eInvalidInput, multiloop::message(kBadPatternType).c_str(), value);
  }
  Vorn::ErrorStatus degenerate() {
    return mFiler->setError(Vorn::eDegenerateGeometry, multiloop::message(kDegenerate).c_str());
  }

  // Holds the group last read and is overwritten by the next read, so a string must be copied out
  // before going on. It is public because dxfInFields takes values from it and in two places reads
  // a group into it directly.
  ovresbuf item{};

 private:
  OvDbDxfFiler* mFiler;
};

// A loop's vertices and bulges; false after a refusal (degenerate set when
// two consecutive vertices are equal).
bool readLoopVertices(GroupReader& reader, int32_t n, bool withBulges, OvGePoint2dArray& vertices,
                      OvGeDoubleArray& bulges, bool& degenerate) {
  for (int32_t i = 0; i < n; ++i) {
    OvGePoint3d p;
    if (!reader.nextPoint(10, p)) return false;
    const OvGePoint2d vertex(p.x, p.y);
    // The vertex is compared before it is appended. No error is set on the filer here; degenerate
    // tells the caller to do so through reader.degenerate().
    if (!vertices.isEmpty() && vertex.isEqualTo(vertices.last())) {
      degenerate = true;
      return false;
    }
    vertices.append(vertex);
    if (withBulges) {
      double b = 0;
      if (!reader.nextDouble(42, b)) return false;
      bulges.append(b);
    }
  }
  mf::closeLoop(vertices, bulges);
  return true;
}

}  // namespace

// Writes the groups in the one order that dxfInFields accepts; adding, dropping or moving a group
// here needs the same change there. The older format differs in two places: the colour is a plain
// index or absent, and the gradient groups at the end are left out.
Vorn::ErrorStatus OvDbImpMPolygon::dxfOutFields(OvDbDxfFiler* filer) const {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus es = mEntity->assertReadEnabled();
  if (es != Vorn::eOK) return es;
  const bool newer = mf::newerFormat(filer);
  if (mEntity->OvDbEntity::dxfOutFields(filer) != Vorn::eOK) return filer->filerStatus();

  filer->writeString(code(100), u"OvDbMPolygon");
  filer->writeInt16(code(70), 1);
  // The elevation travels as the z of a point whose x and y are 0; the reader takes only z.
  filer->writePoint3d(code(10), OvGePoint3d(0, 0, mHatch.elevation()));
  filer->writeVector3d(code(210), mHatch.normal());
  filer->writeString(code(2), mHatch.patternName());
  const bool solid = ovdbHatchSolidFill(&mHatch);
  filer->writeInt16(code(71), solid ? 1 : 0);
  const int hatchLoops = mHatch.numLoops();
  const std::vector<const OvDbMPolygonLoop*> records = mf::recordsByIndex(*mLoops);
  filer->writeInt32(code(91), hatchLoops);
  for (int i = 0; i < hatchLoops; ++i) {
    int32_t type = 0;
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    mHatch.getLoopAt(i, type, vertices, bulges);
    // The type is written from the hatch, but the reader only steps over it and appends each loop
    // with type 0.
    filer->writeInt32(code(92), mHatch.loopTypeAt(i));
    filer->writeBool(code(73), mf::isExcluded(i < static_cast<int>(records.size()) ? records[i] : nullptr));
    writeLoop(filer, vertices, bulges);
  }
  filer->writeUInt16(code(76), static_cast<uint16_t>(mHatch.patternType()));
  if (!solid) {
    filer->writeDouble(code(52), mHatch.patternAngle(), kP16);
    filer->writeDouble(code(41), mHatch.patternScale(), kP16);
    filer->writeBool(code(77), mHatch.patternDouble());
    const int definitions = mHatch.numPatternDefinitions();
    filer->writeUInt16(code(78), static_cast<uint16_t>(definitions));
    for (int i = 0; i < definitions; ++i) {
      double values[5] = {};
      OvGeDoubleArray dashes;
      mHatch.getPatternDefinitionAt(i, values[0], values[1], values[2], values[3], values[4], dashes);
      // The codes follow the order of values: 53 for the angle, 43 and 44 for the base point, 45
      // and 46 for the offset. The reader uses the same table.
      const int codes[5] = {53, 43, 44, 45, 46};
      for (int k = 0; k < 5; ++k) filer->writeDouble(code(codes[k]), values[k], kP16);
      filer->writeUInt16(code(79), static_cast<uint16_t>(dashes.length()));
      for (double dash : dashes) filer->writeDouble(code(49), dash, kP16);
    }
  }
  // In the older format group 94 is written only for a colour with an index of its own, so the
  // reader must cope with its absence.
  if (newer) {
    mPatternColor.dxfOut(filer, 1);
  } else if (const int16_t index = mPatternColor.colorIndex();
             index != 256 && index != 257 && !mPatternColor.isByBlock()) {
    // ByLayer, ByBlock and none write no index and read back as ByLayer.
    filer->writeInt32(code(94), index);
  }
  filer->writeVector2d(code(11), mOffset, kP16);
  const int count = static_cast<int>(records.size());
  filer->writeBoolean(code(99), count - hatchLoops);
  // Records past the hatch's loops carry one group more than the hatch loops do, 74 for crossing,
  // between 73 and 72. A missing record is written with 0 edges.
  for (int i = hatchLoops; i < count; ++i) {
    const OvDbMPolygonLoop* record = records[i];
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    if (record != nullptr && record->vertices) {
      vertices = *record->vertices;
      bulges = *record->bulges;
    }
    filer->writeBoolean(code(92), OvDbHatch::kDuplicate);
    filer->writeBool(code(73), record != nullptr && record->direction == OvDbMPolygon::kExcludedLoop);
    filer->writeBoolean(code(74), record != nullptr && record->crossing ? 1 : 0);
    writeLoop(filer, vertices, bulges);
  }
  if (newer) {
    filer->writeUInt32(code(450), static_cast<uint32_t>(mHatch.hatchObjectType()));
    filer->writeUInt32(code(451), static_cast<uint32_t>(mHatch.gradientType()));
    filer->writeDouble(code(460), mHatch.gradientAngle());
    filer->writeDouble(code(461), mHatch.gradientShift());
    filer->writeUInt32(code(452), mHatch.getGradientOneColorMode() ? 1 : 0);
    filer->writeDouble(code(462), mHatch.getShadeTintValue());
    unsigned int colorCount = 0;
    OvCmColor* colors = nullptr;
    float* values = nullptr;
    mHatch.getGradientColors(colorCount, colors, values);
    std::unique_ptr<OvCmColor[]> ownColors(colors);
    std::unique_ptr<float[]> ownValues(values);
    filer->writeUInt32(code(453), colorCount);
    for (unsigned int i = 0; i < colorCount; ++i) {
      filer->writeDouble(code(463), values[i]);
      colors[i].dxfOut(filer, 1);
    }
    filer->writeString(code(470), mHatch.gradientName());
  }
  return filer->filerStatus();
}

// Reads the groups in the writer's order and sets hatch, colour, offset and loop set as it goes. A
// refusal partway therefore leaves the groups before it already applied.
Vorn::ErrorStatus OvDbImpMPolygon::dxfInFields(OvDbDxfFiler* filer) {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus es = mEntity->assertWriteEnabled();
  if (es != Vorn::eOK) return es;
  // Refusals take their text from multiloop::message, so the resources are checked before a group
  // is read. This one text is a literal, since a library that is not found cannot supply it.
  if (!multiloop::haveResources()) {
    filer->setError(Vorn::eBrokenHandle, u"\nMultiloop Resource DLL not found");
    return filer->filerStatus();
  }
  CTemporaryResourceOverride resources(multiloop::moduleGlobals().resources);
  const bool newer = mf::newerFormat(filer);
  es = mEntity->OvDbEntity::dxfInFields(filer);
  if (es != Vorn::eOK) return es;
  if (!filer->atSubclassData(u"OvDbMPolygon")) return filer->filerStatus();

  GroupReader reader(filer);
  // The first group is read without next() because its refusal has its own message. The item is
  // pushed back only when the filer's status is still good, that is, when a group was read but was
  // not the one wanted.
  if (filer->readItem(&reader.item) != Vorn::eOK || reader.item.restype != 70) {
    if (filer->filerStatus() == Vorn::eOK) filer->pushBackItem();
    filer->setError(Vorn::eInvalidDxfCode, multiloop::message(kFirstGroupExpected).c_str(), 70);
    return filer->filerStatus();
  }
  // Taken before the new name overwrites it, and cut to the same 39 characters, so that the two
  // can be compared once the pattern has been read.
  const std::u16string nameBefore = mf::cutName(mHatch.patternName());

  OvGePoint3d origin;
  if (!reader.nextPoint(10, origin)) return filer->filerStatus();
  mHatch.setElevation(origin.z);
  OvGePoint3d normal;
  if (!reader.nextPoint(210, normal)) return filer->filerStatus();
  mHatch.setNormal(OvGeVector3d(normal.x, normal.y, normal.z));
  if (!reader.next(2)) return filer->filerStatus();
  std::u16string patternName = mf::cutName(reader.item.resval.rstring);
  for (char16_t& c : patternName) c = ovutToUpper(c);
  ovdbSetPatternName(&mHatch, patternName.c_str());
  int32_t value = 0;
  if (!reader.nextInt(71, value)) return filer->filerStatus();
  const bool solid = value != 0;
  ovdbSetHatchSolidFill(&mHatch, solid);
  int32_t hatchLoops = 0;
  if (!reader.nextInt(91, hatchLoops)) return filer->filerStatus();
  ovdbSetNumLoops(&mHatch, 0);
  const OvDb::FilerType filerType = filer->filerType();
  mLoops->clearLoops();

  // Records are numbered by the loops actually added (see the DWG reader).
  int added = 0;
  for (int32_t i = 0; i < hatchLoops; ++i) {
    int32_t excluded = 0, withBulges = 0, n = 0;
    if (!reader.nextInt(92, value) || !reader.nextInt(73, excluded) || !reader.nextInt(72, withBulges) ||
        !reader.nextInt(93, n)) {
      return filer->filerStatus();
    }
    // Nothing follows for a loop of 0 edges, so it can be left. With counts of 0, 4 and 5 the
    // loops kept are numbered 0 and 1.
    if (n < 1) continue;
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    bool degenerate = false;
    if (!readLoopVertices(reader, n, withBulges != 0, vertices, bulges, degenerate)) {
      return degenerate ? reader.degenerate() : filer->filerStatus();
    }
    es = mHatch.appendLoop(0, vertices, bulges);
    if (es != Vorn::eOK) return es;
    es = mLoops->addLoopRecord(added, vertices, bulges, true, false);
    if (es != Vorn::eOK) return es;
    if (excluded != 0) setLoopDirection(added, OvDbMPolygon::kExcludedLoop);
    ++added;
  }

  int32_t patternType = 0;
  if (!reader.nextInt(76, patternType)) return filer->filerStatus();
  if (!mf::isPatternType(patternType)) return reader.badPatternType(patternType);
  ovdbSetPatternType(&mHatch, static_cast<OvDbHatch::HatchPatternType>(patternType));
  if (!solid) {
    double angle = 0, scale = 0;
    int32_t isDouble = 0, definitions = 0;
    if (!reader.nextDouble(52, angle) || !reader.nextDouble(41, scale) || !reader.nextInt(77, isDouble)) {
      return filer->filerStatus();
    }
    mHatch.setPatternAngle(angle);
    mHatch.setPatternScale(scale);
    mHatch.setPatternDouble(isDouble != 0);
    if (!reader.nextInt(78, definitions)) return filer->filerStatus();
    // If the 16-bit count arrives as a negative number, the mask gives its unsigned value back:
    // -25536 becomes 40000.
    definitions &= 0xFFFF;
    ovdbClearPattern(&mHatch);
    mf::PatternDescriptor descriptor;
    const int codes[5] = {53, 43, 44, 45, 46};
    for (int32_t i = 0; i < definitions; ++i) {
      double values[5] = {};
      for (int k = 0; k < 5; ++k) {
        if (!reader.nextDouble(codes[k], values[k])) return filer->filerStatus();
      }
      // These two values are the offset from one line of the family to the next. With both 0 all
      // its lines would fall on one another, so the definition is refused.
      if (values[3] == 0 && values[4] == 0) return reader.degenerate();
      int32_t dashCount = 0;
      if (!reader.nextInt(79, dashCount)) return filer->filerStatus();
      dashCount &= 0xFFFF;
      std::vector<double> dashes;
      for (int32_t k = 0; k < dashCount; ++k) {
        double dash = 0;
        if (!reader.nextDouble(49, dash)) return filer->filerStatus();
        dashes.push_back(dash);
      }
      descriptor.addLine(values, dashes);
    }
    es = descriptor.apply(&mHatch, patternName, angle);
    if (es == Vorn::eOutOfMemory) return es;
  }
  // Only with a bag filer: a name that differs from the one held at the start is also set through
  // the entity's setPattern. This comes after apply, so that call finds the definitions of the
  // record already handed to the hatch.
  if (filerType == OvDb::kBagFiler && patternName != nameBefore) {
    mEntity->setPattern(static_cast<OvDbHatch::HatchPatternType>(patternType), patternName.c_str());
  }
  if (mHatch.numLoops() > 0) mHatch.evaluateHatch(true);

  OvGePoint3d offset;
  if (newer) {
    if (mPatternColor.dxfIn(filer, 1) != Vorn::eOK && filer->filerStatus() != Vorn::eOK) {
      return filer->filerStatus();
    }
    if (!reader.nextPoint(11, offset)) return filer->filerStatus();
    mOffset.set(offset.x, offset.y);
  } else if (filer->readItem(&reader.item) == Vorn::eOK) {
    if (reader.item.restype == 94) {
      if (mPatternColor.setColorIndex(static_cast<int16_t>(reader.item.resval.rlong)) != Vorn::eOK) {
        mPatternColor.setColorIndex(256);
      }
      if (!reader.nextPoint(11, offset)) return filer->filerStatus();
      mOffset.set(offset.x, offset.y);
    } else {
      mPatternColor.setColorIndex(256);
      if (reader.item.restype == 11) mOffset.set(reader.item.resval.rpoint[0], reader.item.resval.rpoint[1]);
    }
  }

  int32_t outside = 0;
  if (!reader.nextInt(99, outside)) return filer->filerStatus();
  for (int32_t k = 0; k < outside; ++k) {
    int32_t excluded = 0, crossing = 0, withBulges = 0, n = 0;
    if (!reader.nextInt(92, value) || !reader.nextInt(73, excluded) || !reader.nextInt(74, crossing) ||
        !reader.nextInt(72, withBulges) || !reader.nextInt(93, n)) {
      return filer->filerStatus();
    }
    if (n < 1) continue;
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    bool degenerate = false;
    if (!readLoopVertices(reader, n, withBulges != 0, vertices, bulges, degenerate)) {
      return degenerate ? reader.degenerate() : filer->filerStatus();
    }
    // Indices go on from the hatch loops: after 2 of them the first loop here gets index 2. The
    // writer finds these loops again by that, as the records past the hatch's count.
    es = mLoops->addLoopRecord(added, vertices, bulges, false, crossing != 0);
    if (es != Vorn::eOK) return es;
    if (excluded != 0) setLoopDirection(added, OvDbMPolygon::kExcludedLoop);
    ++added;
  }
  // An older record has no gradient groups, so asking for group 450 would be refused; the read
  // ends here.
  if (!newer) return filer->filerStatus();

  int32_t objectType = 0, gradientType = 0, oneColor = 0, colorCount = 0;
  double angle = 0, shift = 0, tint = 0;
  if (!reader.nextInt(450, objectType)) return filer->filerStatus();
  // A value other than 1 counts as a plain hatch, just as a gradient type other than 1 counts as
  // predefined below.
  mHatch.setHatchObjectType(objectType == 1 ? OvDbHatch::kGradientObject : OvDbHatch::kHatchObject);
  if (!reader.nextInt(451, gradientType) || !reader.nextDouble(460, angle)) return filer->filerStatus();
  mHatch.setGradientAngle(angle);
  if (!reader.nextDouble(461, shift)) return filer->filerStatus();
  mHatch.setGradientShift(static_cast<float>(shift));
  if (!reader.nextInt(452, oneColor)) return filer->filerStatus();
  mHatch.setGradientOneColorMode(oneColor != 0);
  if (!reader.nextDouble(462, tint)) return filer->filerStatus();
  mHatch.setShadeTintValue(static_cast<float>(tint));
  if (!reader.nextInt(453, colorCount)) return filer->filerStatus();
  // Tested before the mask, which would turn -1 into 65535.
  if (colorCount < 0) {
    reader.refuse(453);
    return filer->filerStatus();
  }
  colorCount &= 0xFFFF;
  if (colorCount != 0) {
    std::vector<OvCmColor> colors;
    std::vector<float> values;
    for (int32_t i = 0; i < colorCount; ++i) {
      double colorValue = 0;
      if (!reader.nextDouble(463, colorValue)) return filer->filerStatus();
      OvCmColor color;
      // The colour reads its own groups straight from the filer, so the reader has not noted its
      // failure; it is refused here, with 63 as the group expected.
      if (color.dxfIn(filer, 1) != Vorn::eOK) {
        reader.refuse(63);
        return filer->filerStatus();
      }
      colors.push_back(color);
      values.push_back(static_cast<float>(colorValue));
    }
    mHatch.setGradientColors(static_cast<unsigned int>(colors.size()), colors.data(), values.data());
  }
  if (!reader.next(470)) return filer->filerStatus();
  const std::u16string gradientName = mf::cutName(reader.item.resval.rstring);
  // The type, read well before, is applied only here because setGradient takes it together with
  // the name, the last group of the record.
  mHatch.setGradient(gradientType == 1 ? OvDbHatch::kUserDefinedGradient : OvDbHatch::kPreDefinedGradient,
                     gradientName.c_str());
  return filer->filerStatus();
}
