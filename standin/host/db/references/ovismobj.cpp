// The image object module's repath of a raster image definition.
#include "host/ovismobj.h"

#include "host/dbimage.h"
#include "standin/host/db/references/refpaths.h"
#include "win/fileapi.h"

Vorn::ErrorStatus repathImageDef(OvDbRasterImageDef* definition, const WCHAR* newPath) {
  if (definition == nullptr) return Vorn::eNullObjectPointer;
  if (newPath == nullptr || newPath[0] == u'\0') return Vorn::eInvalidInput;
  if (!definition->isWriteEnabled()) return Vorn::eNotOpenForWrite;
  // The active name is where the image is found now: the full path of a
  // file that exists, else the path as given.
  const bool found = GetFileAttributesW(newPath) != INVALID_FILE_ATTRIBUTES;
  const std::u16string active = found ? standin::host::refs::fullPathOf(newPath) : std::u16string(newPath);
  Vorn::ErrorStatus status = definition->setSourceFileName(newPath);
  if (status == Vorn::eOK) status = definition->setActiveFileName(active.c_str());
  if (status == Vorn::eOK) status = definition->setLoaded(false);
  return status;
}
