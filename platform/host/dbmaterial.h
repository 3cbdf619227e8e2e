// Materials and their textures: OvDbMaterial, an entry of the material
// dictionary, with six maps (diffuse, specular, reflection, opacity, bump,
// refraction), each of which may hold a texture: an image file or a generic
// (procedural) texture described by a value tree. A material may carry the
// asset data of the maker's material library (see host/orvnasset.h).
#pragma once

#include <memory>

#include "host/dbobject.h"
#include "host/givariant.h"
#include "host/ovstring.h"
#include "host/rxobject.h"

class OrvnAsset;

// A map's texture. Subclasses: OvDbImageFileTexture, OvDbGenericTexture.
class OvDbMaterialTexture : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvDbMaterialTexture);
  ~OvDbMaterialTexture() override;
  virtual OvDbMaterialTexture* cloneTexture() const = 0;

 protected:
  OvDbMaterialTexture() = default;
};

class OvDbImageFileTexture : public OvDbMaterialTexture {
  OVRX_DECLARE_MEMBERS(OvDbImageFileTexture);
  OvDbImageFileTexture();
  ~OvDbImageFileTexture() override;
  const WCHAR* sourceFileName() const { return mSource.kwszPtr(); }
  Vorn::ErrorStatus setSourceFileName(const WCHAR* name);
  OvDbMaterialTexture* cloneTexture() const override;

 private:
  OvString mSource;
};

// Its definition: a table with "Shader" (a string: "Image", "GradientRamp",
// ...), for images "FileName", and "Map1", "Map2", "Flag1", "Flag2", ...
// elements that may hold a "SubTexture" table of the same form.
class OvDbGenericTexture : public OvDbMaterialTexture {
  OVRX_DECLARE_MEMBERS(OvDbGenericTexture);
  OvDbGenericTexture();
  ~OvDbGenericTexture() override;
  void definition(OvGiVariant& definition) const { definition = mDefinition; }
  void setDefinition(const OvGiVariant& definition) { mDefinition = definition; }
  OvDbMaterialTexture* cloneTexture() const override;

 private:
  OvGiVariant mDefinition;
};

// One map: a blend factor and a texture (or none). Copies copy the texture.
class OvDbMaterialMap {
 public:
  OvDbMaterialMap() = default;
  OvDbMaterialMap(const OvDbMaterialMap& other);
  OvDbMaterialMap& operator=(const OvDbMaterialMap& other);
  ~OvDbMaterialMap();
  double blendFactor() const { return mBlend; }
  void setBlendFactor(double blend) { mBlend = blend; }
  // The texture, owned by the map; null when none.
  const OvDbMaterialTexture* texture() const { return mTexture.get(); }
  // Takes ownership of the texture (null removes it).
  void setTexture(OvDbMaterialTexture* texture);

 private:
  double mBlend = 1.0;
  std::unique_ptr<OvDbMaterialTexture> mTexture;
};

class OvDbMaterial : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbMaterial);

  enum Channel { kDiffuse = 0, kSpecular, kReflection, kOpacity, kBump, kRefraction, kChannelCount };

  OvDbMaterial();
  ~OvDbMaterial() override;

  Vorn::ErrorStatus name(OvString& name) const;
  Vorn::ErrorStatus setName(const WCHAR* name);
  // The six maps (copies); eNotOpenForRead.
  Vorn::ErrorStatus diffuse(OvDbMaterialMap& map) const { return getMap(kDiffuse, map); }
  Vorn::ErrorStatus specular(OvDbMaterialMap& map) const { return getMap(kSpecular, map); }
  Vorn::ErrorStatus reflection(OvDbMaterialMap& map) const { return getMap(kReflection, map); }
  Vorn::ErrorStatus opacity(OvDbMaterialMap& map) const { return getMap(kOpacity, map); }
  Vorn::ErrorStatus bump(OvDbMaterialMap& map) const { return getMap(kBump, map); }
  Vorn::ErrorStatus refraction(OvDbMaterialMap& map) const { return getMap(kRefraction, map); }
  Vorn::ErrorStatus getMap(Channel channel, OvDbMaterialMap& map) const;
  Vorn::ErrorStatus setMap(Channel channel, const OvDbMaterialMap& map);

  // The maker's asset data of the material, owned by the material; null
  // when it has none. setOrvnMaterialData takes ownership (null removes it).
  const OrvnAsset* getOrvnMaterialData() const { return mAsset.get(); }
  Vorn::ErrorStatus setOrvnMaterialData(OrvnAsset* asset);

  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

 private:
  OvString mName;
  OvDbMaterialMap mMaps[kChannelCount];
  std::unique_ptr<OrvnAsset> mAsset;
};

// The key of the asset-data entry in a material's extension dictionary.
#define OVDB_MATERIAL_ASSET_KEY u"FBXASSET"
