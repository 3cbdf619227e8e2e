// OvDwgDepends::DwgRepathFile: a record of a repath tree over its
// implementation, which copies share.
#include "bundler/repathjob/repathjob.h"
#include "win/stringapi.h"

namespace OvDwgDepends {

namespace {

// A DwgRepathFile is a handle on a shared implementation: its constructor fills one in here and
// passes it to the File base, and the accessors fetch it back through repathImp(). That downcast
// is unchecked and holds because the constructor makes no other kind. Source and children are
// stored as plain pointers, so whoever builds the tree must keep them alive as long as the record
// is used. A null path becomes the empty string.
DwgRepathFileImp* newRepathImp(DwgFile* source, const WCHAR* newPath, FileType type,
                               const std::vector<DwgRepathFile*>& children) {
  auto* imp = new DwgRepathFileImp;
  imp->fileName = newPath != nullptr ? newPath : u"";
  imp->fileType = type;
  imp->source = source;
  imp->children = children;
  // The base keeps its own list of File pointers, so the same children go into both lists and the
  // two must agree.
  imp->dependents.assign(children.begin(), children.end());
  // The source's drawing serves when it is the file at the new path.
  if (source != nullptr && lstrcmpiW(source->filename(), imp->fileName.c_str()) == 0) {
    // The comparison ignores case. A record that keeps its path can use the database the source
    // holds, while one moved from T:\src to T:\pkg gets none here.
    imp->database = const_cast<OvDbDatabase*>(source->database());
  }
  return imp;
}

}  // namespace

DwgRepathFile::DwgRepathFile(DwgFile* source, const WCHAR* newPath, FileType type,
                             std::vector<DwgRepathFile*>& children)
    : File(newRepathImp(source, newPath, type, children)) {}

DwgRepathFile::DwgRepathFile(const DwgRepathFile& other) = default;
DwgRepathFile& DwgRepathFile::operator=(const DwgRepathFile& other) = default;
DwgRepathFile::~DwgRepathFile() = default;

DwgRepathFileImp* DwgRepathFile::repathImp() const { return static_cast<DwgRepathFileImp*>(mImp.get()); }

bool DwgRepathFile::getDependents(std::vector<DwgRepathFile*>& out) const {
  // Appends to what the caller already holds, and the result is true even without an
  // implementation.
  if (const DwgRepathFileImp* imp = repathImp()) out.insert(out.end(), imp->children.begin(), imp->children.end());
  return true;
}

DwgFile* DwgRepathFile::sourceDwgFile() const {
  const DwgRepathFileImp* imp = repathImp();
  return imp != nullptr ? imp->source : nullptr;
}

}  // namespace OvDwgDepends
