// The polygon's DWG record: the embedded hatch's state, the pattern colour,
// the offset vector and the loops kept outside the hatch. The gradient block
// is written only in the newer format; an older save carries it in the
// round-trip sections that decomposeForSave writes.
#include <memory>
#include <vector>

#include "host/dbdwgfiler.h"
#include "host/dbxrecroundtrip.h"
#include "host/gepoint2d.h"
#include "host/gevector2d.h"
#include "host/gevector3d.h"
#include "host/ovut.h"
#include "multiloop/filing.h"
#include "multiloop/impmpolygon.h"

namespace mf = multiloop::filing;

namespace {

// The last vertex of a held loop repeats the first, so it is left out and n counts edges: a square
// held as 5 vertices gives n = 4. An empty loop has n = -1, is written as 0 and has no vertices
// after it. The flag goes ahead of the vertices because the reader must know whether a bulge
// follows each of them.
void writeLoop(OvDbDwgFiler* filer, const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges) {
  const int n = vertices.length() - 1;
  const bool withBulges = mf::bulgesPresent(bulges, n);
  filer->writeBoolean(withBulges ? 1 : 0);
  filer->writeInt32(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) {
    filer->writePoint2d(vertices[i]);
    // A bulge list shorter than the edges is filled up with 0.0, so that each vertex still has its
    // bulge in the record.
    if (withBulges) filer->writeDouble(i < bulges.length() ? bulges[i] : 0.0);
  }
}

// Reads n vertices (and bulges), stopping at the first failed read; the
// arrays grow only with what was read.
Vorn::ErrorStatus readVertices(OvDbDwgFiler* filer, int32_t n, bool withBulges, OvGePoint2dArray& vertices,
                               OvGeDoubleArray& bulges) {
  for (int32_t i = 0; i < n; ++i) {
    OvGePoint2d p;
    if (filer->readPoint2d(&p) != Vorn::eOK) return filer->filerStatus();
    vertices.append(p);
    if (withBulges) {
      double b = 0;
      if (filer->readDouble(&b) != Vorn::eOK) return filer->filerStatus();
      bulges.append(b);
    }
  }
  // The record holds no closing vertex, so it is put back once all n vertices are in; writeLoop
  // leaves it out again at the next save.
  mf::closeLoop(vertices, bulges);
  return Vorn::eOK;
}

// Takes one round-trip section out of the owner; the data is freed in any
// case.
class Section {
 public:
  Section(OvDbObject* owner, const WCHAR* name) {
    // The member initialisers below run before this body, so data is null and size is 0 when the
    // call gets them.
    found = OvXrecRoundTrip::yankSectionBinary(owner, name, data, size) == Vorn::eOK;
  }
  ~Section() { ovutDelBuffer(data); }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
  bool found = false;
  void* data = nullptr;
  int size = 0;
};

}  // namespace

Vorn::ErrorStatus OvDbImpMPolygon::dwgOutFields(OvDbDwgFiler* filer) const {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus es = mEntity->assertReadEnabled();
  if (es != Vorn::eOK) return es;
  const bool newer = mf::newerFormat(filer);
  // The base class record comes first, and dwgInFields reads it first too. Every write below has
  // its counterpart there in the same order, since the record carries no group codes by which a
  // field could be found.
  es = mEntity->OvDbEntity::dwgOutFields(filer);
  if (es != Vorn::eOK) return es;

  filer->writeInt16(1);
  if (newer) {
    filer->writeUInt32(static_cast<uint32_t>(mHatch.hatchObjectType()));
    filer->writeUInt32(static_cast<uint32_t>(mHatch.gradientType()));
    filer->writeDouble(mHatch.gradientAngle());
    filer->writeDouble(mHatch.gradientShift());
    filer->writeUInt32(mHatch.getGradientOneColorMode() ? 1 : 0);
    filer->writeDouble(mHatch.getShadeTintValue());
    unsigned int count = 0;
    OvCmColor* colors = nullptr;
    float* values = nullptr;
    mHatch.getGradientColors(count, colors, values);
    // The two arrays come back as the caller's to free; the unique_ptrs do that on leaving the
    // block, while the raw pointers serve the loop.
    std::unique_ptr<OvCmColor[]> ownColors(colors);
    std::unique_ptr<float[]> ownValues(values);
    filer->writeUInt32(count);
    for (unsigned int i = 0; i < count; ++i) {
      filer->writeDouble(values[i]);
      colors[i].dwgOut(filer);
    }
    filer->writeString(mHatch.gradientName());
  }
  filer->writeDouble(mHatch.elevation());
  filer->writeVector3d(mHatch.normal());
  filer->writeString(mHatch.patternName());
  const bool solid = ovdbHatchSolidFill(&mHatch);
  filer->writeBool(solid);

  const int hatchLoops = mHatch.numLoops();
  const std::vector<const OvDbMPolygonLoop*> records = mf::recordsByIndex(*mLoops);
  filer->writeInt32(hatchLoops);
  for (int i = 0; i < hatchLoops; ++i) {
    int32_t type = 0;
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    mHatch.getLoopAt(i, type, vertices, bulges);
    // Loop i of the hatch and record i describe the same loop; where the tree has no such record,
    // the loop counts as not excluded.
    filer->writeBool(mf::isExcluded(i < static_cast<int>(records.size()) ? records[i] : nullptr));
    writeLoop(filer, vertices, bulges);
  }

  filer->writeInt16(static_cast<int16_t>(mHatch.patternType()));
  if (!solid) {
    filer->writeDouble(mHatch.patternAngle());
    filer->writeDouble(mHatch.patternScale());
    filer->writeBool(mHatch.patternDouble());
    const int definitions = mHatch.numPatternDefinitions();
    filer->writeUInt16(static_cast<uint16_t>(definitions));
    for (int i = 0; i < definitions; ++i) {
      double values[5] = {};
      OvGeDoubleArray dashes;
      mHatch.getPatternDefinitionAt(i, values[0], values[1], values[2], values[3], values[4], dashes);
      for (double v : values) filer->writeDouble(v);
      filer->writeUInt16(static_cast<uint16_t>(dashes.length()));
      for (double dash : dashes) filer->writeDouble(dash);
    }
  }
  mPatternColor.dwgOut(filer);
  filer->writeVector2d(mOffset);

  // The records numbered past the hatch's own loops are those kept outside it: with 3 hatch loops
  // and 5 records, 2 is written and records 3 and 4 follow.
  const int count = static_cast<int>(records.size());
  filer->writeInt32(count - hatchLoops);
  for (int i = hatchLoops; i < count; ++i) {
    const OvDbMPolygonLoop* record = records[i];
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    // An index without a record, or without vertices, is still written, as a loop of 0 edges, so
    // that the number of loops matches the count; the reader passes it over.
    if (record != nullptr && record->vertices) {
      vertices = *record->vertices;
      bulges = *record->bulges;
    }
    filer->writeBool(record != nullptr && record->direction == OvDbMPolygon::kExcludedLoop);
    filer->writeBoolean(record != nullptr && record->crossing ? 1 : 0);
    writeLoop(filer, vertices, bulges);
  }
  return filer->filerStatus();
}

// Reads the fields in the order of dwgOutFields and puts them in the hatch as they arrive, so a
// failed read leaves the fields before it already changed.
Vorn::ErrorStatus OvDbImpMPolygon::dwgInFields(OvDbDwgFiler* filer) {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus es = mEntity->assertWriteEnabled();
  if (es != Vorn::eOK) return es;
  const bool newer = mf::newerFormat(filer);
  es = mEntity->OvDbEntity::dwgInFields(filer);
  if (es != Vorn::eOK) return es;
// The macro returns from dwgInFields itself at the first read that fails. It is an if without
// else, so it can stand as the body of a for loop, as it does with the pattern values.
#define ML_READ(call) \
  if (filer->call != Vorn::eOK) return filer->filerStatus()

  int16_t version = 0;
  ML_READ(readInt16(&version));
  OvDbHatch::GradientPatternType gradientType = OvDbHatch::kPreDefinedGradient;
  std::u16string gradientName;
  if (newer) {
    uint32_t objectType = 0, type = 0, oneColor = 0, count = 0;
    double angle = 0, shift = 0, tint = 0;
    ML_READ(readUInt32(&objectType));
    ML_READ(readUInt32(&type));
    ML_READ(readDouble(&angle));
    ML_READ(readDouble(&shift));
    ML_READ(readUInt32(&oneColor));
    ML_READ(readDouble(&tint));
    mHatch.setHatchObjectType(objectType == 1 ? OvDbHatch::kGradientObject : OvDbHatch::kHatchObject);
    mHatch.setGradientAngle(angle);
    mHatch.setGradientShift(static_cast<float>(shift));
    mHatch.setGradientOneColorMode(oneColor != 0);
    mHatch.setShadeTintValue(static_cast<float>(tint));
    ML_READ(readUInt32(&count));
    std::vector<OvCmColor> colors;
    std::vector<float> values;
    // The lists grow with what was read, so a count far too large ends at the first failed read
    // and not in one huge allocation.
    for (uint32_t i = 0; i < count; ++i) {
      double value = 0;
      OvCmColor color;
      ML_READ(readDouble(&value));
      if (color.dwgIn(filer) != Vorn::eOK) return filer->filerStatus();
      values.push_back(static_cast<float>(value));
      colors.push_back(color);
    }
    mHatch.setGradientColors(static_cast<unsigned int>(colors.size()), colors.data(), values.data());
    WCHAR* name = nullptr;
    ML_READ(readString(&name));
    gradientName = mf::cutName(name);
    ovutDelBuffer(name);
    gradientType = type == 1 ? OvDbHatch::kUserDefinedGradient : OvDbHatch::kPreDefinedGradient;
  }

  double elevation = 0;
  OvGeVector3d normal;
  ML_READ(readDouble(&elevation));
  mHatch.setElevation(elevation);
  ML_READ(readVector3d(&normal));
  mHatch.setNormal(normal);
  std::u16string patternName;
  {
    WCHAR* name = nullptr;
    ML_READ(readString(&name));
    ovdbSetPatternName(&mHatch, name != nullptr ? name : u"");
    patternName = mf::cutName(name, 35);
    ovutDelBuffer(name);
  }
  bool solid = false;
  ML_READ(readBool(&solid));
  ovdbSetHatchSolidFill(&mHatch, solid);
  int32_t hatchLoops = 0;
  ML_READ(readInt32(&hatchLoops));
  // Hatch loops and records are emptied together, since both are numbered from 0 again below.
  ovdbSetNumLoops(&mHatch, 0);
  mLoops->clearLoops();

  // Records are numbered by the loops actually added: a skipped loop takes
  // no index, so the loop set stays in step with the hatch.
  int added = 0;
  for (int32_t i = 0; i < hatchLoops; ++i) {
    bool excluded = false;
    OvBoolean withBulges = 0;
    int32_t n = 0;
    ML_READ(readBool(&excluded));
    ML_READ(readBoolean(&withBulges));
    ML_READ(readInt32(&n));
    // A loop with no edges has no vertices in the record, so nothing remains to be read for it.
    // Counts of 4, 0 and 3 give records 0 and 1, not 0 and 2.
    if (n < 1) continue;
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    es = readVertices(filer, n, withBulges != 0, vertices, bulges);
    if (es != Vorn::eOK) return es;
    es = mHatch.appendLoop(0, vertices, bulges);
    if (es != Vorn::eOK) return es;
    es = mLoops->addLoopRecord(added, vertices, bulges, true, false);
    if (es != Vorn::eOK) return es;
    if (excluded) setLoopDirection(added, OvDbMPolygon::kExcludedLoop);
    ++added;
  }

  int16_t patternType = 0;
  ML_READ(readInt16(&patternType));
  // A value outside the hatch's pattern types is refused, never cast.
  if (!mf::isPatternType(patternType)) return Vorn::eInvalidInput;
  ovdbSetPatternType(&mHatch, static_cast<OvDbHatch::HatchPatternType>(patternType));
  if (!solid) {
    double angle = 0, scale = 0;
    bool isDouble = false;
    uint16_t definitions = 0;
    ML_READ(readDouble(&angle));
    ML_READ(readDouble(&scale));
    ML_READ(readBool(&isDouble));
    mHatch.setPatternAngle(angle);
    mHatch.setPatternScale(scale);
    mHatch.setPatternDouble(isDouble);
    ML_READ(readUInt16(&definitions));
    mf::PatternDescriptor descriptor;
    for (uint16_t i = 0; i < definitions; ++i) {
      double values[5] = {};
      for (double& v : values) ML_READ(readDouble(&v));
      uint16_t dashCount = 0;
      ML_READ(readUInt16(&dashCount));
      std::vector<double> dashes;
      for (uint16_t k = 0; k < dashCount; ++k) {
        double dash = 0;
        ML_READ(readDouble(&dash));
        dashes.push_back(dash);
      }
      descriptor.addLine(values, dashes);
    }
    es = descriptor.apply(&mHatch, patternName, angle);
    // Only lack of memory ends the read here; after another error the remaining fields are still
    // read.
    if (es == Vorn::eOutOfMemory) return es;
  }
  if (mHatch.numLoops() > 0) mHatch.evaluateHatch(true);
  if (mPatternColor.dwgIn(filer) != Vorn::eOK) return filer->filerStatus();

  if (!newer) {
    bool restored = false;
    {
      Section section(mEntity, u"FillTrueColor");
      OvCmColor color;
      int size = section.size;
      // The saved colour replaces the one just read only if both have the same index. A colour
      // whose index was changed since the section was written therefore stays, and the gradient
      // sections below are then not used either.
      if (section.found && section.data != nullptr && color.serializeIn(section.data, &size) == Vorn::eOK &&
          color.colorIndex() == mPatternColor.colorIndex()) {
        mPatternColor = color;
        restored = true;
      }
    }
    // Both names are tried, and if both sections hold data the second is applied last. The
    // gradient returns only to a fill that is still solid and whose colour was restored above.
    for (const WCHAR* name : {u"FillGradient", u"FillGradient4"}) {
      Section section(mEntity, name);
      if (section.found && section.data != nullptr && solid && restored) {
        ovdbSerializeInGradient(&mHatch, section.data, section.size);
      }
    }
    // The older record has no gradient fields, so the type and name for setGradient come from the
    // hatch as the sections left it.
    gradientType = mHatch.gradientType();
    gradientName = mf::cutName(mHatch.gradientName());
  }
  if (mHatch.hatchObjectType() == OvDbHatch::kGradientObject) mHatch.setGradient(gradientType, gradientName.c_str());

  ML_READ(readVector2d(&mOffset));
  int32_t outside = 0;
  ML_READ(readInt32(&outside));
  for (int32_t k = 0; k < outside; ++k) {
    bool excluded = false;
    OvBoolean crossing = 0, withBulges = 0;
    int32_t n = 0;
    ML_READ(readBool(&excluded));
    ML_READ(readBoolean(&crossing));
    ML_READ(readBoolean(&withBulges));
    ML_READ(readInt32(&n));
    if (n < 1) continue;
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    es = readVertices(filer, n, withBulges != 0, vertices, bulges);
    if (es != Vorn::eOK) return es;
    // Numbering goes on from the hatch loops: after 3 of them the first loop outside gets index 3,
    // which is where dwgOutFields looks for it. These loops go to the loop set only, not to the
    // hatch.
    es = mLoops->addLoopRecord(added, vertices, bulges, false, crossing != 0);
    if (es != Vorn::eOK) return es;
    if (excluded) setLoopDirection(added, OvDbMPolygon::kExcludedLoop);
    ++added;
  }
#undef ML_READ
  return filer->filerStatus();
}
