// The texture files a material names: those of its asset (when its
// extension dictionary holds the asset entry and it carries asset data),
// else those of its six maps. Shared by dependency discovery and the
// transmittal operation's drawing processing.
#pragma once

#include <string>
#include <vector>

class OvDbMaterial;

namespace bundler {

// Appends the material's texture file names in order (the material open for
// read). The asset's URI properties go through the asset library's resolver
// (nested property tables too); without the library nothing is gathered
// from the asset. The maps are read in the order diffuse, specular,
// reflection, opacity, bump, refraction: an image-file texture gives its
// source file, a generic texture the files its definition names.
void gatherMaterialTextureNames(const OvDbMaterial* material, std::vector<std::u16string>& names);

}  // namespace bundler
