// Materials: six maps with image-file or generic textures, and the asset
// data of the maker's library. Both are filed as a flat run of groups that
// encodes the nested values (a generic texture's value tree, the asset's
// property tables) depth first with element counts.
#include "host/dbmaterial.h"

#include <string>
#include <vector>

#include "host/dbdwgfiler.h"
#include "host/orvnasset.h"
#include "standin/common/text.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/dbnameddicts.h"
#include "standin/host/db/filing/dxfitems.h"

STANDIN_DB_CONS_MEMBERS(OvDbMaterial, OvDbObject, u"MATERIAL")
STANDIN_DB_NO_CONS_MEMBERS(OvDbMaterialTexture, OvRxObject)
STANDIN_DB_CONS_MEMBERS(OvDbImageFileTexture, OvDbMaterialTexture, nullptr)
STANDIN_DB_CONS_MEMBERS(OvDbGenericTexture, OvDbMaterialTexture, nullptr)

OvDbMaterialTexture::~OvDbMaterialTexture() = default;
OvDbImageFileTexture::OvDbImageFileTexture() = default;
OvDbImageFileTexture::~OvDbImageFileTexture() = default;
OvDbGenericTexture::OvDbGenericTexture() = default;
OvDbGenericTexture::~OvDbGenericTexture() = default;

// Null is stored as an empty name, and the call cannot be refused.
Vorn::ErrorStatus OvDbImageFileTexture::setSourceFileName(const WCHAR* name) {
  mSource = name != nullptr ? name : u"";
  return Vorn::eOK;
}

// Returns a new object that the caller owns; OvDbMaterialMap's assignment puts it straight into
// its owning pointer.
OvDbMaterialTexture* OvDbImageFileTexture::cloneTexture() const {
  auto* copy = new OvDbImageFileTexture();
  copy->mSource = mSource;
  return copy;
}

OvDbMaterialTexture* OvDbGenericTexture::cloneTexture() const {
  auto* copy = new OvDbGenericTexture();
  copy->mDefinition = mDefinition;
  return copy;
}

// Delegates to the assignment operator, so the deep copy is written in one place.
OvDbMaterialMap::OvDbMaterialMap(const OvDbMaterialMap& other) { *this = other; }

// Copies deeply: each map owns its texture alone, so the other map's texture is cloned rather than
// shared. A source without a texture clears this one.
OvDbMaterialMap& OvDbMaterialMap::operator=(const OvDbMaterialMap& other) {
  if (this == &other) return *this;
  mBlend = other.mBlend;
  mTexture.reset(other.mTexture ? other.mTexture->cloneTexture() : nullptr);
  return *this;
}

OvDbMaterialMap::~OvDbMaterialMap() = default;

// Takes ownership of the texture and deletes the one held before; null removes it. The caller must
// not pass a texture that another map owns.
void OvDbMaterialMap::setTexture(OvDbMaterialTexture* texture) { mTexture.reset(texture); }

OvDbMaterial::OvDbMaterial() = default;
OvDbMaterial::~OvDbMaterial() = default;

Vorn::ErrorStatus OvDbMaterial::name(OvString& name) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) name = mName;
  return status;
}

Vorn::ErrorStatus OvDbMaterial::setName(const WCHAR* name) { return standin::host::db::setText(this, mName, name); }

// The channel is checked because it indexes mMaps directly. The caller gets a deep copy, so
// changing it has no effect on the material until setMap is called.
Vorn::ErrorStatus OvDbMaterial::getMap(Channel channel, OvDbMaterialMap& map) const {
  if (channel < 0 || channel >= kChannelCount) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) map = mMaps[channel];
  return status;
}

Vorn::ErrorStatus OvDbMaterial::setMap(Channel channel, const OvDbMaterialMap& map) {
  if (channel < 0 || channel >= kChannelCount) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mMaps[channel] = map;
  return status;
}

// Takes ownership whatever the outcome: when the material is not open for write the asset is
// deleted, so the caller must not use or free it after a failure. Null removes the present asset.
Vorn::ErrorStatus OvDbMaterial::setOrvnMaterialData(OrvnAsset* asset) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) {
    mAsset.reset(asset);
  } else {
    delete asset;
  }
  return status;
}

namespace {

// One group of the material's run.
struct Item {
  // The code decides which of the other three members holds the value; the two not in use stay
  // empty or zero.
  int code = 0;
  std::u16string text;
  int32_t number = 0;
  double real = 0;
};

// A code also fixes how its value is filed. A new one must lie in 1-9 or 300-309 for text, 40-49
// for reals or 90-99 for integers, or the filing methods will treat it as the wrong kind or refuse
// it.
constexpr int kName = 1;
constexpr int kMapChannel = 90;  // one per map with a texture or a blend other than 1
constexpr int kMapBlend = 40;
constexpr int kTextureKind = 91;  // 1 image file, 2 generic
constexpr int kImageSource = 300;
constexpr int kElemName = 301;  // an element of a value tree: its name, type, value or count
constexpr int kElemType = 92;
constexpr int kElemInt = 93;
constexpr int kElemReal = 41;
constexpr int kElemText = 302;
constexpr int kElemCount = 94;
constexpr int kAssetName = 303;  // the asset, then its properties
constexpr int kPropName = 304;
constexpr int kPropType = 95;
constexpr int kPropValue = 305;
constexpr int kPropCount = 96;

// Together with isReal this sorts the codes for both formats: 305 is text, 41 a real, and 95,
// being neither, an integer. Writer and reader must use the same tests, since DWG data does not
// mark the kind of a value.
bool isText(int code) { return (code >= 1 && code <= 9) || (code >= 300 && code <= 309); }
bool isReal(int code) { return code >= 40 && code <= 49; }

Item text(int code, std::u16string value) { return {code, std::move(value), 0, 0}; }
Item number(int code, int32_t value) { return {code, u"", value, 0}; }
Item real(int code, double value) { return {code, u"", 0, value}; }

// Writes the type, then the value; a table writes its element count and then a name and a nested
// value per element. A table with the single integer a = 5 gives 92 kTable, 94 1, 301 "a", 92
// kInt, 93 5.
void encodeVariant(const OvGiVariant& value, std::vector<Item>& items) {
  items.push_back(number(kElemType, value.type()));
  switch (value.type()) {
    case OvGiVariant::kBoolean:
    case OvGiVariant::kInt:
    case OvGiVariant::kColor:
      items.push_back(number(kElemInt, value.asInt()));
      break;
    case OvGiVariant::kDouble:
      items.push_back(real(kElemReal, value.asDouble()));
      break;
    case OvGiVariant::kString:
      items.push_back(text(kElemText, value.asString()));
      break;
    case OvGiVariant::kTable:
      items.push_back(number(kElemCount, value.getElemCount()));
      for (int i = 0; i < value.getElemCount(); ++i) {
        OvString name;
        const OvGiVariant* element = value.getElemAt(i, name);
        items.push_back(text(kElemName, name.kwszPtr()));
        encodeVariant(*element, items);
      }
      break;
    // An undefined value needs no more than its type group, which the decoder turns back into an
    // empty variant.
    default:
      break;
  }
}

// Writes the count, then name, type and value per property. One integer property x = 5 gives 96 1,
// 304 "x", 95 kInteger, 305 "5". Values go as text whatever their type.
void encodeTable(const OrvnAssetPropertyTable& table, std::vector<Item>& items) {
  items.push_back(number(kPropCount, table.count()));
  for (int i = 0; i < table.count(); ++i) {
    const OrvnAssetProperty* property = table.at(i);
    items.push_back(text(kPropName, standin::fromUtf8(property->name().c_str())));
    items.push_back(number(kPropType, property->type()));
    if (property->type() == OrvnAssetProperty::kTable) {
      // A nested table takes the place of the value group and starts with its own count, so the
      // reader knows where it ends.
      encodeTable(*property->table(), items);
    } else {
      items.push_back(text(kPropValue, standin::fromUtf8(property->stringValue().c_str())));
    }
  }
}

// Reads the run back; false at the first group out of place.
class Decoder {
 public:
  // Holds a reference, so the vector must outlive the decoder and stay unchanged while pointers
  // from take() are in use.
  explicit Decoder(const std::vector<Item>& items) : mItems(items) {}
  bool done() const { return mAt >= mItems.size(); }
  // Moves on only when the next group has the wanted code. On a mismatch or at the end it returns
  // null and stays put, which lets a caller probe for an optional group and then try another.
  const Item* take(int code) {
    if (done() || mItems[mAt].code != code) return nullptr;
    return &mItems[mAt++];
  }
  // Mirrors encodeVariant. The outermost value has depth 0 and values down to depth 64 are
  // accepted; the limit keeps deeply nested input from exhausting the stack.
  bool variant(OvGiVariant& value, int depth) {
    const Item* type = take(kElemType);
    if (type == nullptr || depth > 64) return false;
    switch (type->number) {
      case OvGiVariant::kUndefined:
        value = OvGiVariant();
        return true;
      case OvGiVariant::kBoolean:
      case OvGiVariant::kInt:
      case OvGiVariant::kColor: {
        const Item* v = take(kElemInt);
        if (v == nullptr) return false;
        value = type->number == OvGiVariant::kBoolean ? OvGiVariant(v->number != 0) : OvGiVariant(v->number);
        return true;
      }
      case OvGiVariant::kDouble: {
        const Item* v = take(kElemReal);
        if (v == nullptr) return false;
        value = OvGiVariant(v->real);
        return true;
      }
      case OvGiVariant::kString: {
        const Item* v = take(kElemText);
        if (v == nullptr) return false;
        value = OvGiVariant(v->text.c_str());
        return true;
      }
      case OvGiVariant::kTable: {
        const Item* count = take(kElemCount);
        // A negative count is refused. One that is too large fails at the first element whose name
        // group is missing, so the loop cannot outrun the items.
        if (count == nullptr || count->number < 0) return false;
        value = OvGiVariant(OvGiVariant::kTable);
        for (int32_t i = 0; i < count->number; ++i) {
          const Item* name = take(kElemName);
          OvGiVariant element;
          if (name == nullptr || !variant(element, depth + 1)) return false;
          value.setElem(name->text.c_str(), element);
        }
        return true;
      }
      default:
        return false;
    }
  }
  // Mirrors encodeTable, with the same depth limit as variant(). On failure the table may already
  // hold some properties, so callers have to discard it.
  bool table(OrvnAssetPropertyTable& table, int depth) {
    const Item* count = take(kPropCount);
    if (count == nullptr || count->number < 0 || depth > 64) return false;
    for (int32_t i = 0; i < count->number; ++i) {
      const Item* name = take(kPropName);
      const Item* type = take(kPropType);
      if (name == nullptr || type == nullptr) return false;
      const std::string utf8 = standin::toUtf8(name->text);
      if (type->number == OrvnAssetProperty::kTable) {
        // The property is given the empty table, which is then filled through the raw pointer; it
        // joins the parent only when its contents are complete.
        auto* nested = new OrvnAssetPropertyTable();
        OrvnAssetProperty property(utf8.c_str(), nested);
        // The parameter hides the method of the same name, hence this->.
        if (!this->table(*nested, depth + 1)) return false;
        table.add(property);
      } else if (type->number >= OrvnAssetProperty::kInteger && type->number <= OrvnAssetProperty::kUri) {
        // The range test before this ensures that the cast below yields a type between kInteger
        // and kUri.
        const Item* value = take(kPropValue);
        if (value == nullptr) return false;
        table.add(OrvnAssetProperty(utf8.c_str(), static_cast<OrvnAssetProperty::Type>(type->number),
                                    standin::toUtf8(value->text).c_str()));
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  const std::vector<Item>& mItems;
  size_t mAt = 0;
};

}  // namespace

// The material's data as its run of groups.
static std::vector<Item> encodeMaterial(const OvString& name, const OvDbMaterialMap* maps, const OrvnAsset* asset) {
  // The name group comes first and is written even when the name is empty.
  std::vector<Item> items{text(kName, name.kwszPtr())};
  for (int channel = 0; channel < OvDbMaterial::kChannelCount; ++channel) {
    const OvDbMaterialMap& map = maps[channel];
    const OvDbMaterialTexture* texture = map.texture();
    // A map with no texture and a blend of exactly 1 is left out. This works because the readers
    // decode into fresh maps, where an absent channel keeps its defaults.
    if (texture == nullptr && map.blendFactor() == 1.0) continue;
    items.push_back(number(kMapChannel, channel));
    items.push_back(real(kMapBlend, map.blendFactor()));
    if (const auto* image = OvDbImageFileTexture::cast(texture)) {
      items.push_back(number(kTextureKind, 1));
      items.push_back(text(kImageSource, image->sourceFileName()));
    } else if (const auto* generic = OvDbGenericTexture::cast(texture)) {
      items.push_back(number(kTextureKind, 2));
      OvGiVariant definition;
      generic->definition(definition);
      encodeVariant(definition, items);
    } else {
      // Kind 0 says that no texture data follows. Channel 2 with blend 0.5 and no texture gives 90
      // 2, 40 0.5, 91 0.
      items.push_back(number(kTextureKind, 0));
    }
  }
  if (asset != nullptr) {
    // The asset must come last: the decoder looks for it after the maps and accepts nothing behind
    // it.
    items.push_back(text(kAssetName, standin::fromUtf8(asset->name().c_str())));
    encodeTable(asset->properties(), items);
  }
  return items;
}

// Decodes the run into the parts; false for a run out of order.
static bool decodeMaterial(const std::vector<Item>& items, OvString& name, OvDbMaterialMap* maps,
                           std::unique_ptr<OrvnAsset>& asset) {
  Decoder decoder(items);
  // A run without a name group is accepted and leaves the name as passed in.
  if (const Item* named = decoder.take(kName)) name = named->text.c_str();
  // The loop ends at the first group that is not a channel, which then has to be the asset name or
  // the end of the run.
  while (const Item* channel = decoder.take(kMapChannel)) {
    const Item* blend = decoder.take(kMapBlend);
    const Item* kind = decoder.take(kTextureKind);
    // The channel is checked before it indexes maps. A missing blend or kind shows up here as
    // null.
    if (channel->number < 0 || channel->number >= OvDbMaterial::kChannelCount || blend == nullptr || kind == nullptr)
      return false;
    OvDbMaterialMap& map = maps[channel->number];
    map.setBlendFactor(blend->real);
    if (kind->number == 1) {
      const Item* source = decoder.take(kImageSource);
      if (source == nullptr) return false;
      auto* image = new OvDbImageFileTexture();
      image->setSourceFileName(source->text.c_str());
      map.setTexture(image);
    } else if (kind->number == 2) {
      OvGiVariant definition;
      if (!decoder.variant(definition, 0)) return false;
      // The texture is created only after its definition has been decoded, so a bad value tree
      // leaves nothing to free.
      auto* generic = new OvDbGenericTexture();
      generic->setDefinition(definition);
      map.setTexture(generic);
    } else if (kind->number != 0) {
      return false;
    }
  }
  if (const Item* assetName = decoder.take(kAssetName)) {
    asset = std::make_unique<OrvnAsset>(standin::toUtf8(assetName->text).c_str());
    if (!decoder.table(asset->properties(), 0)) return false;
  }
  // Groups left over mean that the run was out of order or held an unexpected code, so it is
  // refused as a whole.
  return decoder.done();
}

Vorn::ErrorStatus OvDbMaterial::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbMaterial");
  // The run is written in encoding order, and the group code alone selects the writer call.
  for (const Item& item : encodeMaterial(mName, mMaps, mAsset.get())) {
    const auto code = static_cast<OvDb::DxfCode>(item.code);
    if (isText(item.code)) {
      filer->writeString(code, item.text.c_str());
    } else if (isReal(item.code)) {
      filer->writeDouble(code, item.real);
    } else {
      filer->writeInt32(code, item.number);
    }
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbMaterial::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  if (!filer->atSubclassData(u"OvDbMaterial")) return filer->filerStatus();
  std::vector<Item> items;
  status = standin::host::db::readDxfItems(filer, [&](const ovresbuf& read) {
    Item item;
    item.code = read.restype;
    if (isText(item.code)) {
      // A string cannot be built from a null pointer, so a group without text is read as empty.
      item.text = read.resval.rstring != nullptr ? read.resval.rstring : u"";
    } else if (isReal(item.code)) {
      item.real = read.resval.rreal;
    } else if (item.code >= 90 && item.code <= 99) {
      item.number = read.resval.rlong;
    } else {
      // A code outside the text, real and 90-99 ranges fails the read, as its value has no known
      // kind.
      return Vorn::eInvalidDxfCode;
    }
    items.push_back(std::move(item));
    return Vorn::eOK;
  });
  if (status != Vorn::eOK) return status;
  OvString name;
  // Decoding fills locals, so a malformed run leaves the material's name, maps and asset as they
  // were.
  OvDbMaterialMap maps[kChannelCount];
  std::unique_ptr<OrvnAsset> asset;
  if (!decodeMaterial(items, name, maps, asset)) return Vorn::eInvalidDxfCode;
  mName = name;
  // Each assignment clones the texture; the local maps free theirs on return.
  for (int channel = 0; channel < kChannelCount; ++channel) mMaps[channel] = maps[channel];
  mAsset = std::move(asset);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbMaterial::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  // The run is kept in a vector here because its length has to be written ahead of the items.
  const std::vector<Item> items = encodeMaterial(mName, mMaps, mAsset.get());
  filer->writeInt32(static_cast<int32_t>(items.size()));
  for (const Item& item : items) {
    // DWG data has no group codes of its own, so each item stores its code before the value and
    // the reader can tell which kind to read.
    filer->writeInt32(item.code);
    if (isText(item.code)) {
      filer->writeString(item.text.c_str());
    } else if (isReal(item.code)) {
      filer->writeDouble(item.real);
    } else {
      filer->writeInt32(item.number);
    }
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbMaterial::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  int32_t count = 0;
  filer->readInt32(&count);
  std::vector<Item> items;
  // Reading stops at the first filer error, so a count larger than the data does not keep the loop
  // going.
  for (int32_t i = 0; i < count && filer->filerStatus() == Vorn::eOK; ++i) {
    Item item;
    filer->readInt32(&item.code);
    if (isText(item.code)) {
      OvString value;
      filer->readString(value);
      item.text = value.kwszPtr();
    } else if (isReal(item.code)) {
      filer->readDouble(&item.real);
    } else {
      // Codes that are neither text nor real are read as integers without a range check; an
      // unknown one is refused later, when the decoder finds it out of place.
      filer->readInt32(&item.number);
    }
    items.push_back(std::move(item));
  }
  if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();
  OvString name;
  OvDbMaterialMap maps[kChannelCount];
  std::unique_ptr<OrvnAsset> asset;
  // Malformed data is reported as eInvalidInput here, where the DXF reader returns
  // eInvalidDxfCode. In both cases the members are assigned only after this point.
  if (!decodeMaterial(items, name, maps, asset)) return Vorn::eInvalidInput;
  mName = name;
  for (int channel = 0; channel < kChannelCount; ++channel) mMaps[channel] = maps[channel];
  mAsset = std::move(asset);
  return Vorn::eOK;
}
