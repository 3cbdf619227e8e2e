// Before a save in an older format: the pattern's true colour and the
// gradient, which the older record has no fields for, go to the entity's
// round-trip sections, from which the DWG reader takes them back.
#include <memory>
#include <new>

#include "host/dbxrecroundtrip.h"
#include "host/ovdbhatch.h"
#include "multiloop/impmpolygon.h"

namespace {

// Serialises the gradient in one mode into a section; a buffer that cannot
// be allocated skips the section.
void putGradient(const OvDbHatch& hatch, OvDbObject* owner, const WCHAR* name, int mode, int size,
                 OvDb::OvDbDwgVersion version) {
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[static_cast<size_t>(size)]);
  if (!buffer) return;
  if (ovdbSerializeOutGradient(&hatch, buffer.get(), size, mode, version) == Vorn::eOK) {
    OvXrecRoundTrip::putSectionBinary(owner, name, buffer.get(), size);
  }
}

}  // namespace

Vorn::ErrorStatus OvDbImpMPolygon::decomposeForSave(OvDb::OvDbDwgVersion version, OvDbObject*& replaceObject,
                                                   OvDbObjectId& replaceId, int&) {
  replaceObject = nullptr;
  replaceId = OvDbObjectId::kNull;
  if (version > OvDb::kDwgVersion23) return Vorn::eOK;

  const OvCmEntityColor::ColorMethod method = mPatternColor.colorMethod();
  if (method == OvCmEntityColor::kByColor || method == OvCmEntityColor::kLayerOff ||
      method == OvCmEntityColor::kLayerFrozen) {
    int size = 0;
    mPatternColor.serializeOut(nullptr, &size, OvDb::kDwgVersion31);
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[static_cast<size_t>(size)]);
    if (buffer && mPatternColor.serializeOut(buffer.get(), &size, OvDb::kDwgVersion31) == Vorn::eOK) {
      OvXrecRoundTrip::putSectionBinary(mEntity, u"FillTrueColor", buffer.get(), size);
    }
  }

  if (mHatch.hatchObjectType() == OvDbHatch::kGradientObject) {
    int size = 0;
    if (ovdbSerializeOutGradient(&mHatch, nullptr, size, 2, version) != Vorn::eOK) return Vorn::eOK;
    const int mode = size > 127 ? 3 : 2;
    if (mode == 3) ovdbSerializeOutGradient(&mHatch, nullptr, size, 3, version);
    putGradient(mHatch, mEntity, u"FillGradient", mode, size, version);
    if (mode == 3) {
      int rest = 0;
      if (ovdbSerializeOutGradient(&mHatch, nullptr, rest, 4, version) == Vorn::eOK) {
        putGradient(mHatch, mEntity, u"FillGradient4", 4, rest, version);
      }
    }
  }
  return Vorn::eOK;
}
