// The public record over its implementation: construction, copies sharing
// the implementation, and the plain reads of its fields.
#include "bundler/depends/fileimp.h"
#include "bundler/dwgdepends.h"

namespace OvDwgDepends {

namespace {

const WCHAR* textOf(const FileImp* imp, const std::u16string FileImp::*field) {
  return imp != nullptr ? (imp->*field).c_str() : u"";
}

// A part of the file name, split on first request.
const WCHAR* partOf(FileImp* imp, std::u16string FileImp::*part) {
  if (imp == nullptr) return u"";
  imp->splitNameParts(imp->*part);
  return (imp->*part).c_str();
}

}  // namespace

File::File(FileImp* imp) : mImp(imp) {}
File::File(const File& other) = default;
File& File::operator=(const File& other) = default;
File::~File() {
  // The implementation's back pointer must not outlive the record it names.
  if (mImp && mImp->publicRecord == this) mImp->publicRecord = nullptr;
}

const WCHAR* File::filename() const { return textOf(mImp.get(), &FileImp::fileName); }
const WCHAR* File::device() const { return partOf(mImp.get(), &FileImp::device); }
const WCHAR* File::path() const { return partOf(mImp.get(), &FileImp::folder); }
const WCHAR* File::name() const { return partOf(mImp.get(), &FileImp::name); }
const WCHAR* File::extension() const { return partOf(mImp.get(), &FileImp::extension); }
FileType File::fileType() const { return mImp ? mImp->fileType : kRootDrawing; }

bool File::fingerprintGuid(std::u16string& guid) const {
  guid = mImp ? mImp->fingerprintGuid : std::u16string();
  return true;
}

bool File::isEncrypted() const { return mImp && mImp->encrypted; }
bool File::isRoot() const { return mImp && mImp->root; }
const OvDbDatabase* File::database() const { return mImp ? mImp->database : nullptr; }
const WCHAR* File::customdata() const { return textOf(mImp.get(), &FileImp::customData); }
uint64_t File::xrefId() const { return mImp ? mImp->xrefId : 0; }

DwgFile::DwgFile(DwgFileImp* imp) : File(imp) {}
DwgFile::DwgFile(const DwgFile& other) = default;
DwgFile& DwgFile::operator=(const DwgFile& other) = default;
DwgFile::~DwgFile() = default;

DwgFileImp* DwgFile::dwgImp() const { return static_cast<DwgFileImp*>(mImp.get()); }

}  // namespace OvDwgDepends
