// Filing of OvCmColor through the drawing filers.
#include "host/cmcolor.h"
#include "host/dbfiler.h"

namespace {

// The DXF form of a colour-book colour: "book$name".
constexpr WCHAR kBookSeparator = u'$';

}  // namespace

// The value and the two names go out as three untagged items, so dwgIn has to read them in this
// same order. No single write is checked; the filer's status at the end answers for all three.
Vorn::ErrorStatus OvCmColor::dwgOut(OvDbDwgFiler* filer) const {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  filer->writeUInt32(color());
  filer->writeString(mColorName);
  filer->writeString(mBookName);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvCmColor::dwgIn(OvDbDwgFiler* filer) {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  uint32_t value = 0;
  OvString colorName;
  OvString bookName;
  filer->readUInt32(&value);
  filer->readString(colorName);
  filer->readString(bookName);
  Vorn::ErrorStatus status = filer->filerStatus();
  if (status != Vorn::eOK) return status;
  // The colour is built apart and assigned only at the end, so a failed read or a value that
  // setColor refuses leaves this object as it was.
  OvCmColor read;
  status = read.setColor(value);
  if (status != Vorn::eOK) return status;
  read.setNames(colorName.kwszPtr(), bookName.kwszPtr());
  *this = read;
  return Vorn::eOK;
}

// Groups 62, 420 (ByColor only) and 430 (colour-book colours only), each
// moved by groupCodeOffset.
Vorn::ErrorStatus OvCmColor::dxfOut(OvDbDxfFiler* filer, int groupCodeOffset) const {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  filer->writeInt16(static_cast<OvDb::DxfCode>(OvDb::kDxfColor + groupCodeOffset), colorIndex());
  if (isByColor()) {
    // Packs the channels as 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000, which is
    // 16744448.
    int32_t rgb = (static_cast<int32_t>(red()) << 16) | (static_cast<int32_t>(green()) << 8) | blue();
    filer->writeInt32(static_cast<OvDb::DxfCode>(OvDb::kDxfColorRGB + groupCodeOffset), rgb);
  }
  if (hasColorName() && hasBookName()) {
    OvString text = OvString(mBookName) + kBookSeparator + mColorName;
    filer->writeString(static_cast<OvDb::DxfCode>(OvDb::kDxfColorName + groupCodeOffset), text);
  }
  return filer->filerStatus();
}

// The index group must come first (eInvalidDxfCode, pushed back, otherwise);
// the other two are taken when they follow.
Vorn::ErrorStatus OvCmColor::dxfIn(OvDbDxfFiler* filer, int groupCodeOffset) {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  ovresbuf item;
  Vorn::ErrorStatus status = filer->readItem(&item);
  if (status != Vorn::eOK) return status;
  if (item.restype != OvDb::kDxfColor + groupCodeOffset) {
    filer->pushBackItem();
    return Vorn::eInvalidDxfCode;
  }
  OvCmColor read;
  if (read.setColorIndex(item.resval.rint) != Vorn::eOK) {
    // Negative indexes (a layer that is off) keep the index as it is.
    OvCmEntityColor indexed;
    indexed.setColorIndex(item.resval.rint);
    read.setColor(indexed.color());
  }
  OvString colorName;
  OvString bookName;
  // Takes the two optional groups in either order. The first item of another kind is pushed back
  // for the next reader. A failed readItem only ends the loop, and filerStatus() below decides
  // what the caller is told.
  for (;;) {
    status = filer->readItem(&item);
    if (status != Vorn::eOK) break;
    if (item.restype == OvDb::kDxfColorRGB + groupCodeOffset) {
      uint32_t rgb = static_cast<uint32_t>(item.resval.rlong);
      // Each cast keeps the low 8 bits of the shifted value, so 0xFF8000 comes apart as 255, 128
      // and 0.
      read.setRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
    } else if (item.restype == OvDb::kDxfColorName + groupCodeOffset) {
      OvString text(item.resval.rstring);
      int split = text.find(kBookSeparator);
      // "BOOK$RED" splits at 4 into "BOOK" and "RED". A text that starts with the separator gives
      // 0 and is dropped, as it names no book.
      if (split > 0) {
        bookName = text.substr(0, split);
        colorName = text.substr(split + 1);
      }
    } else {
      filer->pushBackItem();
      break;
    }
  }
  // A text such as "BOOK$" leaves the colour name empty, and then no names are set.
  if (!colorName.isEmpty()) read.setNames(colorName.kwszPtr(), bookName.kwszPtr());
  *this = read;
  return filer->filerStatus();
}
