/*
 * Keeps a record's data as a linked list of typed values and files it to DXF and DWG. The record
 * owns its list: callers pass in and receive copies, and the destructor releases what is held.
 * Both readers build a new list on the side and swap it in after the last value has been read, so
 * a value that fails leaves the old data in place. The DWG reader and writer choose the storage
 * form from the value's group code, so their two switches must stay in step.
 */
#include "host/dbxrecord.h"

#include "host/dbfiler.h"
#include "host/ovstring.h"
#include "host/ovut.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/dbresbuf.h"
#include "standin/host/db/filing/dxfitems.h"

STANDIN_DB_CONS_MEMBERS(OvDbXrecord, OvDbObject, u"XRECORD")

OvDbXrecord::OvDbXrecord() = default;
OvDbXrecord::~OvDbXrecord() { ovutRelRb(mChain); }

// The caller receives a separate list and has to release it. Failure is told by the flag and not
// by the pointer. The database argument is unused.
Vorn::ErrorStatus OvDbXrecord::rbChain(ovresbuf** head, OvDbDatabase*) const {
  if (head == nullptr) return Vorn::eNullObjectPointer;
  *head = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  bool ok = true;
  *head = standin::host::db::copyChain(mChain, ok);
  return ok ? Vorn::eOK : Vorn::eOutOfMemory;
}

Vorn::ErrorStatus OvDbXrecord::setFromRbChain(const ovresbuf* head, OvDbDatabase*) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  bool ok = true;
  // Copied before the old list is released, so input that cannot be copied leaves the record
  // unchanged, and a list that is the record's own is still intact while it is read. The caller
  // keeps its list.
  ovresbuf* copy = standin::host::db::copyChain(head, ok);
  if (!ok) return Vorn::eInvalidInput;
  ovutRelRb(mChain);
  mChain = copy;
  return Vorn::eOK;
}

// Walks the list on each call, as no count is stored that could fall out of step with it.
int OvDbXrecord::numValues() const {
  int count = 0;
  for (const ovresbuf* item = mChain; item != nullptr; item = item->rbnext) ++count;
  return count;
}

// DXF: the subclass marker, then each value as its own group.
Vorn::ErrorStatus OvDbXrecord::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  if (!filer->atSubclassData(u"OvDbXrecord")) return filer->filerStatus();
  ovresbuf* first = nullptr;
  // Points at the link to fill next, first the head and then the last item's rbnext, so values
  // keep their order and the first needs no special case.
  ovresbuf** tail = &first;
  status = standin::host::db::readDxfItems(filer, [&](const ovresbuf& item) {
    ovresbuf* copy =
        standin::host::db::validResBufType(item.restype) ? standin::host::db::copyResBuf(item) : nullptr;
    // A code that is not a valid value type and a copy that fails end the read with the same
    // error.
    if (copy == nullptr) return Vorn::eInvalidDxfCode;
    *tail = copy;
    tail = &copy->rbnext;
    return Vorn::eOK;
  });
  if (status != Vorn::eOK) {
    ovutRelRb(first);
    return status;
  }
  ovutRelRb(mChain);
  mChain = first;
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbXrecord::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbXrecord");
  for (const ovresbuf* item = mChain; item != nullptr; item = item->rbnext) filer->writeItem(*item);
  return filer->filerStatus();
}

// DWG: the count, then each value's group code and its value by kind.
Vorn::ErrorStatus OvDbXrecord::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  int32_t count = 0;
  // A negative count is refused. A count of zero skips the loop and leaves the record empty.
  if (filer->readInt32(&count) != Vorn::eOK || count < 0) return Vorn::eInvalidInput;
  ovresbuf* first = nullptr;
  ovresbuf** tail = &first;
  for (int32_t i = 0; i < count; ++i) {
    int16_t code = 0;
    filer->readInt16(&code);
    ovresbuf item{};
    item.restype = code;
    OvString text;
    switch (ovdbDxfValueKind(code)) {
      case OvDb::kDxfKindString:
      case OvDb::kDxfKindHandle:
        filer->readString(text);
        // The item only borrows the buffer of text, which lives to the end of this pass;
        // copyResBuf must run before then.
        item.resval.rstring = const_cast<WCHAR*>(text.kwszPtr());
        break;
      case OvDb::kDxfKindDouble:
        filer->readDouble(&item.resval.rreal);
        break;
      case OvDb::kDxfKindPoint:
        for (double& value : item.resval.rpoint) filer->readDouble(&value);
        break;
      case OvDb::kDxfKindInt16:
      // Booleans are stored in the same 16-bit form as short integers, as dwgOutFields writes
      // them.
      case OvDb::kDxfKindBool:
        filer->readInt16(&item.resval.rint);
        break;
      case OvDb::kDxfKindInt32:
        filer->readInt32(&item.resval.rlong);
        break;
      case OvDb::kDxfKindInt64:
        filer->readInt64(&item.resval.rlong64);
        break;
      case OvDb::kDxfKindBinary:
        filer->readBinaryChunk(&item.resval.rbinary);
        break;
      // The kind decides how many bytes to read, so after an unknown code the position of the next
      // value cannot be found and the read has to stop.
      case OvDb::kDxfKindUnknown:
        ovutRelRb(first);
        return Vorn::eInvalidInput;
    }
    // The reads above are not checked one by one; the filer's status here covers the group code
    // and the value together.
    ovresbuf* copy = filer->filerStatus() == Vorn::eOK ? standin::host::db::copyResBuf(item) : nullptr;
    // The chunk's buffer belongs to this function and is freed whether or not the copy succeeded,
    // before the early return below.
    if (ovdbDxfValueKind(code) == OvDb::kDxfKindBinary) ovutDelBuffer(item.resval.rbinary.buf);
    if (copy == nullptr) {
      ovutRelRb(first);
      return filer->filerStatus() != Vorn::eOK ? filer->filerStatus() : Vorn::eOutOfMemory;
    }
    *tail = copy;
    tail = &copy->rbnext;
  }
  ovutRelRb(mChain);
  mChain = first;
  return Vorn::eOK;
}

// The count goes first because dwgInFields uses it to know where the list ends.
Vorn::ErrorStatus OvDbXrecord::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeInt32(numValues());
  for (const ovresbuf* item = mChain; item != nullptr; item = item->rbnext) {
    filer->writeInt16(item->restype);
    switch (ovdbDxfValueKind(item->restype)) {
      case OvDb::kDxfKindString:
      case OvDb::kDxfKindHandle:
        filer->writeString(item->resval.rstring);
        break;
      case OvDb::kDxfKindDouble:
        filer->writeDouble(item->resval.rreal);
        break;
      case OvDb::kDxfKindPoint:
        for (double value : item->resval.rpoint) filer->writeDouble(value);
        break;
      case OvDb::kDxfKindInt16:
      case OvDb::kDxfKindBool:
        filer->writeInt16(item->resval.rint);
        break;
      case OvDb::kDxfKindInt32:
        filer->writeInt32(item->resval.rlong);
        break;
      case OvDb::kDxfKindInt64:
        filer->writeInt64(item->resval.rlong64);
        break;
      case OvDb::kDxfKindBinary:
        filer->writeBinaryChunk(item->resval.rbinary);
        break;
      case OvDb::kDxfKindUnknown:
        break;
    }
  }
  return filer->filerStatus();
}
