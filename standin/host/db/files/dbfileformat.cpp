/*
 * Turns a database into drawing text and back again, where the text is pairs of lines, a group
 * code and then its value. Saving writes a header of variables, then the live objects that the
 * database owns, and stops at an object the reader could not make again. Reading, with or without
 * a six-character magic in front, ends in readGroups, which checks the shape of the whole text
 * before it makes objects. It then works in passes: make the objects under their handles, fill
 * their fields and owners, resolve the header's table handles, and join records and entities to
 * their owners. The database is changed along the way, so a failed read leaves it partly filled.
 */
#include "standin/host/db/files/dbfileformat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "host/dbdict.h"
#include "host/dbentity.h"
#include "host/dblayout.h"
#include "host/dbsecurity.h"
#include "host/dbsymtb.h"
#include "host/rxclass.h"
#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "standin/common/text.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/testing_db.h"
#include "win/wingdi.h"

namespace standin::host::db {
namespace {

// Pairs a release number with the six characters that open a file of that release. The table is
// searched both ways, by releaseMagic and by magicRelease.
struct Magic {
  int release;
  const char* text;
};
constexpr Magic kMagics[] = {{21, "OV1014"}, {23, "OV1015"}, {25, "OV1018"},
                             {27, "OV1021"}, {29, "OV1024"}, {31, "OV1027"}};

// The header's table entries: the database's fixed objects by handle.
struct TableEntry {
  const char* name;
  // A pointer to member, so that one loop can read or set the matching field of whichever database
  // it is given, as impl.*entry.id.
  OvDbObjectId OvDbDatabaseImpl::*id;
  // Called while a file is read, to check that the handle in the header leads to an object of this
  // kind.
  OvRxClass* (*desc)();
  // Consulted by the reader alone: a file without a required entry is malformed, while a missing
  // optional entry leaves the database's id as it was.
  bool required;
};
const TableEntry kTables[] = {
    {"$BLOCKTABLE", &OvDbDatabaseImpl::blockTable, &OvDbBlockTable::desc, true},
    {"$MODELSPACE", &OvDbDatabaseImpl::modelSpace, &OvDbBlockTableRecord::desc, true},
    {"$PAPERSPACE", &OvDbDatabaseImpl::paperSpace, &OvDbBlockTableRecord::desc, true},
    {"$NAMEDOBJECTS", &OvDbDatabaseImpl::namedObjects, &OvDbDictionary::desc, true},
    {"$LAYERTABLE", &OvDbDatabaseImpl::layerTable, &OvDbLayerTable::desc, false},
    {"$CLAYER", &OvDbDatabaseImpl::clayer, &OvDbLayerTableRecord::desc, false},
    {"$LAYOUTS", &OvDbDatabaseImpl::layoutDictionary, &OvDbDictionary::desc, false},
    {"$VIEWTABLE", &OvDbDatabaseImpl::viewTable, &OvDbViewTable::desc, false},
    {"$CURRENTLAYOUT", &OvDbDatabaseImpl::currentLayout, &OvDbLayout::desc, false},
    {"$STYLETABLE", &OvDbDatabaseImpl::textStyleTable, &OvDbTextStyleTable::desc, false},
};

// A date takes two groups after its name: the Julian day under 90, then the milliseconds past
// midnight under 91.
struct DateEntry {
  const char* name;
  OvDbDate OvDbDatabaseImpl::*date;
};
const DateEntry kDates[] = {{"$CREATEDUTC", &OvDbDatabaseImpl::creationUtc},
                            {"$UPDATEDUTC", &OvDbDatabaseImpl::updateUtc},
                            {"$EDITINGTIME", &OvDbDatabaseImpl::editingTime},
                            {"$USERTIMER", &OvDbDatabaseImpl::userTimer}};

// Used for an object's own handle and also for the handle seed in the header.
constexpr int kHandleCode = 5;
// Read as the object's owner only where it comes directly after the handle group.
constexpr int kOwnerCode = 330;
// Carries the handles of the table entries in the header.
constexpr int kReferenceCode = 340;

std::string hex(uint64_t value) {
  // Sixteen digits are the most a 64-bit value needs, plus the terminating null. No leading zeros
  // are written: 255 gives "FF" and 0 gives "0".
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(value));
  return buffer;
}

// Appends one group. The code is padded to three places, so 0 becomes "  0" and 70 becomes " 70";
// fileable compares against that exact form. The value must hold no line feed, or the lines after
// it would pair up wrongly.
void put(std::string& text, int code, const std::string& value) {
  char codeText[16];
  std::snprintf(codeText, sizeof codeText, "%3d\n", code);
  text += codeText;
  text += value;
  text += '\n';
}

// Takes a whole decimal number with optional spaces in front. Anything after the digits fails it,
// so " 70" gives 70 but " 70x", or a line that ends in a carriage return, is refused.
bool parseInt(const std::string& text, long long& value) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  // strtoll sets errno on overflow but never clears it, so a value left from an earlier call would
  // make a good number fail.
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text.c_str() + first, &end, 10);
  return errno == 0 && end != text.c_str() + first && *end == '\0';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Handles stay below 2^63, so the next handle never wraps to the null one.
bool parseHex(const std::string& text, uint64_t& value) {
  // With at most 16 digits the multiplication below cannot overflow 64 bits. Longer text is
  // refused even when the extra digits are leading zeros.
  if (text.empty() || text.size() > 16) return false;
  value = 0;
  for (char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  // "7FFFFFFFFFFFFFFF" is the highest value accepted; "8000000000000000" is refused.
  return value < (uint64_t{1} << 63);
}

// The text after the magic as groups; false when it is not pairs of an
// integer code line and a value line.
bool splitGroups(const std::vector<uint8_t>& bytes, size_t offset, std::vector<FileGroup>& groups) {
  // The lines are collected first because a group can be formed only once both of its lines are
  // known. With nothing after the offset the result is true with no groups, and callers find the
  // missing section themselves.
  std::vector<std::string> lines;
  size_t start = offset;
  while (start < bytes.size()) {
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    if (end == bytes.size()) return false;  // every line ends with a line feed
    lines.emplace_back(reinterpret_cast<const char*>(bytes.data()) + start, end - start);
    start = end + 1;
  }
  if (lines.size() % 2 != 0) return false;
  // The lines "  9", "$EMR", " 70", "1" become the groups 9 "$EMR" and 70 "1". Value lines are
  // kept exactly as they stand, spaces included.
  for (size_t i = 0; i < lines.size(); i += 2) {
    long long code = 0;
    if (!parseInt(lines[i], code) || code < 0 || code > 1071) return false;
    groups.push_back({static_cast<int>(code), std::move(lines[i + 1])});
  }
  return true;
}

// The registered database classes by DXF name (a class that cannot be made
// fails when its object is read).
std::map<std::u16string, OvRxClass*> classesByDxfName() {
  // The writer and the reader both use this map, so a save can tell beforehand which class the
  // reader would pick for a name.
  std::map<std::u16string, OvRxClass*> classes;
  std::unique_ptr<OvRxDictionaryIterator> it(ovrxClassDictionary()->newIterator());
  for (; it && !it->done(); it->next()) {
    OvRxClass* aClass = OvRxClass::cast(it->object());
    // Entries that are no class, classes without a DXF name and classes outside the database
    // object hierarchy could not be the start of an object in the file.
    if (aClass == nullptr || aClass->dxfName()[0] == u'\0' || !aClass->isDerivedFrom(OvDbObject::desc())) continue;
    // The first class by name wins where two share a DXF name.
    classes.emplace(aClass->dxfName(), aClass);
  }
  return classes;
}

// Whether an object's DXF text is one object the reader makes again as
// the same class: its DXF name names its class first, and it holds no
// further group 0 (no sub-entities written inline).
bool fileable(const OvDbObject* object, const std::string& text,
              const std::map<std::u16string, OvRxClass*>& classes) {
  // Where two classes share a DXF name, the one that is not in the map fails here, since its
  // objects would come back as the other class.
  auto found = classes.find(object->isA()->dxfName());
  if (found == classes.end() || found->second != object->isA()) return false;
  size_t line = text.find('\n');  // past the object's own group 0
  line = text.find('\n', line + 1);
  // Steps over two lines at a time, so that a value line that happens to read "  0" is not taken
  // for a group code. A real further group 0 matters because the reader ends the object's record
  // there.
  for (size_t at = line + 1; at < text.size();) {
    const size_t codeEnd = text.find('\n', at);
    if (codeEnd == std::string::npos) break;
    if (text.compare(at, codeEnd - at, "  0") == 0) return false;
    const size_t valueEnd = text.find('\n', codeEnd + 1);
    if (valueEnd == std::string::npos) break;
    at = valueEnd + 1;
  }
  return true;
}

// What is known of one object between the passes of readGroups: the parsing fills all but the
// stub, and the creation pass sets that.
struct ObjectRecord {
  OvRxClass* aClass = nullptr;
  uint64_t handle = 0;
  // Zero means the file gave no owner; an owner group that says zero is refused, so the two cannot
  // be confused.
  uint64_t owner = 0;
  std::string fields;  // the groups after the object's group 0
  // Later passes use this without a null check, because the creation pass returns as soon as one
  // object cannot be added.
  OvDbStub* stub = nullptr;
};

// Returned when the input does not open as a drawing or its header lacks the release or the handle
// seed; faults found further on give kMalformed.
constexpr Vorn::ErrorStatus kBadHeader = Vorn::eBadDwgHeader;
constexpr Vorn::ErrorStatus kMalformed = Vorn::eDwgObjectImproperlyRead;

}  // namespace

// Null for a release outside the table, such as 24. readGroups relies on that to tell whether a
// release has a magic of its own.
const char* releaseMagic(int release) {
  for (const Magic& magic : kMagics) {
    if (magic.release == release) return magic.text;
  }
  return nullptr;
}

namespace {

// The preview as header groups: its size (90), then its bytes in hex, 127
// bytes a group (310).
void putPreview(std::string& text, const std::vector<uint8_t>& bitmap) {
  static const char kDigits[] = "0123456789ABCDEF";
  put(text, 9, "$PREVIEW");
  put(text, 90, std::to_string(bitmap.size()));
  // A full group holds 254 hex digits. A bitmap of 300 bytes gives three groups, of 127, 127 and
  // 46 bytes.
  for (size_t at = 0; at < bitmap.size(); at += 127) {
    std::string line;
    for (size_t i = at; i < std::min(bitmap.size(), at + 127); ++i) {
      line += kDigits[bitmap[i] >> 4];
      line += kDigits[bitmap[i] & 0xF];
    }
    put(text, 310, line);
  }
}

// Reads the preview whose size group is groups[sizeAt]; at moves past its
// byte groups. False for a size that is no number, bytes that are no hex or
// do not add up to the size, or a block that is no bitmap.
bool takePreview(const std::vector<FileGroup>& groups, size_t sizeAt, size_t& at, std::vector<uint8_t>& bitmap) {
  // The caller must make sure that groups[sizeAt] exists. Sizes above 64 << 20, which is 67108864
  // bytes, are refused before any byte is stored.
  long long size = 0;
  if (groups[sizeAt].code != 90 || !parseInt(groups[sizeAt].value, size) || size <= 0 || size > (64 << 20))
    return false;
  bitmap.clear();
  while (at < groups.size() && groups[at].code == 310) {
    const std::string& line = groups[at++].value;
    if (line.size() % 2 != 0) return false;
    for (size_t i = 0; i < line.size(); i += 2) {
      // Two digits make a byte, the high half first: "4D" is 4 * 16 + 13 = 77.
      const int high = hexDigit(line[i]), low = hexDigit(line[i + 1]);
      if (high < 0 || low < 0) return false;
      bitmap.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    // Checked after each group, so the buffer never grows by more than one line past the stated
    // size.
    if (bitmap.size() > static_cast<size_t>(size)) return false;
  }
  // The bitmap's header is read only when the bytes hold one.
  return bitmap.size() == static_cast<size_t>(size) && bitmap.size() >= sizeof(BITMAPINFOHEADER) &&
         bitmapSize(bitmap.data()) == bitmap.size();
}

}  // namespace

// Gets the preview without a database and without making any objects, though the whole text must
// still split into groups. A file with no preview has its own status, apart from a malformed one.
// The output counts only with eOK, as a failure may leave some bytes in it.
Vorn::ErrorStatus readPreviewBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& preview) {
  preview.clear();
  if (bytes.size() < 6 || bytes[0] != 'O' || bytes[1] != 'V') return kBadHeader;
  std::vector<FileGroup> groups;
  if (!splitGroups(bytes, 6, groups)) return kBadHeader;
  if (groups.size() < 2 || groups[0].code != 0 || groups[0].value != "SECTION" || groups[1].code != 2 ||
      groups[1].value != "HEADER")
    return kBadHeader;
  // Moves one group at a time, since a header variable may have more than one value group. The
  // bound keeps the size group at + 1 within the list.
  for (size_t at = 2; at + 1 < groups.size(); ++at) {
    if (groups[at].code == 0) break;  // the end of the header
    if (groups[at].code != 9 || groups[at].value != "$PREVIEW") continue;
    // The name is at at and the size at at + 1, so the byte groups begin two further on.
    size_t next = at + 2;
    return takePreview(groups, at + 1, next, preview) ? Vorn::eOK : kMalformed;
  }
  return Vorn::eNoThumbnailBitmap;
}

// Zero stands for a magic outside the table, the empty one included.
int magicRelease(const std::string& magic) {
  for (const Magic& known : kMagics) {
    if (magic == known.text) return known.release;
  }
  return 0;
}

// Fills text from the first SECTION on, with no magic in front. The release goes into the header
// and also to the filer of each object. On failure the text holds whatever was written so far, so
// it is of use only with eOK.
Vorn::ErrorStatus writeDrawingText(const OvDbDatabase* database, int release, std::string& text,
                                   const OvSecurityParams* security, bool useSecurity) {
  OvDbDatabaseImpl& impl = *database->impl();
  text.clear();
  put(text, 0, "SECTION");
  put(text, 2, "HEADER");
  put(text, 9, "$RELEASE");
  put(text, 70, std::to_string(release));
  put(text, 9, "$MAINTVER");
  put(text, 70, std::to_string(static_cast<int>(impl.maintenance)));
  // Written only when set; a reader that does not find the variable leaves the field as it was.
  if (impl.emr) {
    put(text, 9, "$EMR");
    put(text, 70, "1");
  }
  if (impl.ipa) {
    put(text, 9, "$IPA");
    put(text, 70, "1");
  }
  // Only the flags of the security parameters are kept, never a password.
  const bool secured = useSecurity ? security != nullptr : impl.secured;
  if (secured) {
    put(text, 9, "$SECURITYFLAGS");
    // With useSecurity the caller's parameters replace the database's own, and null means no flags
    // are written at all. The pointer is followed only when secured has shown that it is not null.
    put(text, 90, std::to_string(useSecurity ? security->ulFlags : impl.securityFlags));
  }
  put(text, 9, "$HANDSEED");
  put(text, kHandleCode, hex(impl.handseed().value()));
  put(text, 9, "$FINGERPRINTGUID");
  put(text, 1, impl.fingerprint.utf8());
  put(text, 9, "$FIELDEVAL");
  put(text, 70, std::to_string(impl.fieldEvaluation));
  put(text, 9, "$SAVEFIDELITY");
  put(text, 70, std::to_string(impl.saveFidelity));
  // A size of zero would be refused by takePreview, so an empty thumbnail must be left out
  // altogether.
  if (!impl.thumbnail.empty()) putPreview(text, impl.thumbnail);
  if (impl.lightingUnits != 0) {
    put(text, 9, "$LIGHTINGUNITS");
    put(text, 70, std::to_string(impl.lightingUnits));
  }
  for (const DateEntry& entry : kDates) {
    put(text, 9, entry.name);
    put(text, 90, std::to_string((impl.*entry.date).julianDay()));
    put(text, 91, std::to_string((impl.*entry.date).msecsPastMidnight()));
  }
  for (const TableEntry& entry : kTables) {
    const OvDbObjectId& id = impl.*entry.id;
    // An id that is unset or erased has no object in the file to lead to. The required flag is not
    // looked at here, but the reader will insist on those entries.
    if (!id.isValid() || id.isErased()) continue;
    put(text, 9, entry.name);
    put(text, kReferenceCode, hex(id.handle().value()));
  }
  put(text, 0, "ENDSEC");
  put(text, 0, "SECTION");
  put(text, 2, "OBJECTS");
  const std::map<std::u16string, OvRxClass*> classes = classesByDxfName();
  // The order of this walk becomes the order of the file, and the reader appends records and
  // entities to their owners in that order.
  for (const auto& [handle, stub] : impl.stubsByHandle()) {
    OvDbObject* object = stub->object;
    // Skips stubs with no object, objects the database does not own, and those effectively erased.
    if (object == nullptr || !stub->ownedByDatabase || OvDbObjectId(stub).isEffectivelyErased()) continue;
    // Objects open for write are written as they stand; others are opened
    // for the write.
    const bool opened = !object->isReadEnabled();
    if (opened && OvDbObjectAccess::open(object, OvDb::kForRead) != Vorn::eOK) return Vorn::eWasOpenForWrite;
    // Each object gets a filer of its own, so that its text can be checked by itself before it
    // joins the rest.
    standin::host::test::DxfTextFiler filer(OvDb::kFileFiler, static_cast<OvDb::OvDbDwgVersion>(release));
    filer.setDatabase(const_cast<OvDbDatabase*>(database));
    Vorn::ErrorStatus status = object->dxfOut(&filer);
    // Closed before the status is looked at, so that a failed dxfOut does not leave the object
    // open.
    if (opened) object->close();
    if (status != Vorn::eOK) return status;
    // An object the file could not give back as it is stops the save.
    if (!fileable(object, filer.text(), classes)) return Vorn::eNotImplementedYet;
    text += filer.text();
  }
  put(text, 0, "ENDSEC");
  put(text, 0, "EOF");
  return Vorn::eOK;
}

namespace {
// Declared ahead because the two public readers call it before its definition.
Vorn::ErrorStatus readGroups(const std::vector<uint8_t>& bytes, size_t offset, const std::string& magic,
                             OvDbDatabase* database, int& release);
}  // namespace

Vorn::ErrorStatus readDrawingBytes(const std::vector<uint8_t>& bytes, OvDbDatabase* database, int& release) {
  if (bytes.size() < 6 || bytes[0] != 'O' || bytes[1] != 'V') return kBadHeader;
  const std::string magic(reinterpret_cast<const char*>(bytes.data()), 6);
  // Four digits are enough at this point; whether the number suits the file is decided in
  // readGroups, once the header has given the release.
  for (size_t i = 2; i < 6; ++i) {
    if (magic[i] < '0' || magic[i] > '9') return kBadHeader;
  }
  return readGroups(bytes, 6, magic, database, release);
}

// The empty magic turns off the comparison with the release, so the header alone decides it.
Vorn::ErrorStatus readDrawingText(const std::vector<uint8_t>& bytes, size_t offset, OvDbDatabase* database,
                                  int& release) {
  return readGroups(bytes, offset, std::string(), database, release);
}

namespace {
// The groups from offset on; the magic (empty for a DXF file) must go with
// the header's release.
Vorn::ErrorStatus readGroups(const std::vector<uint8_t>& bytes, size_t offset, const std::string& magic,
                             OvDbDatabase* database, int& release) {
  std::vector<FileGroup> groups;
  if (!splitGroups(bytes, offset, groups)) {
    // Text that does not even start like a drawing has no header.
    return bytes.size() > offset && bytes[offset] == ' ' ? kMalformed : kBadHeader;
  }
  size_t at = 0;
  // False once the groups run out, so the loops that wait for ENDSEC need their own bounds check
  // to stop on text that is cut short.
  auto is = [&](int code, const char* value) {
    return at < groups.size() && groups[at].code == code && groups[at].value == value;
  };
  if (!is(0, "SECTION")) return kBadHeader;
  ++at;
  if (!is(2, "HEADER")) return kBadHeader;
  ++at;

  OvDbDatabaseImpl& impl = *database->impl();
  // A file that names no maintenance release has the first.
  impl.maintenance = OvDb::kMRelease0;
  long long headerRelease = 0;
  uint64_t seed = 0;
  bool haveRelease = false, haveSeed = false;
  // The handles can be resolved only after the objects exist, so they are kept by name until then.
  // A repeated name keeps its last handle.
  std::map<std::string, uint64_t> tableHandles;
  while (!is(0, "ENDSEC")) {
    if (at + 1 >= groups.size() || groups[at].code != 9) return kMalformed;
    const std::string& name = groups[at].value;
    const FileGroup& value = groups[at + 1];
    // From here at is one past the value group. Variables with more groups, the preview and the
    // dates, must move it on themselves.
    at += 2;
    if (name == "$RELEASE") {
      if (value.code != 70 || !parseInt(value.value, headerRelease) || headerRelease <= 0 || headerRelease > 255)
        return kMalformed;
      haveRelease = true;
    } else if (name == "$HANDSEED") {
      if (value.code != kHandleCode || !parseHex(value.value, seed)) return kMalformed;
      haveSeed = true;
    } else if (name == "$MAINTVER") {
      long long maintenance = 0;
      if (value.code != 70 || !parseInt(value.value, maintenance) || maintenance < 0 || maintenance > 255)
        return kMalformed;
      impl.maintenance = static_cast<OvDb::MaintenanceReleaseVersion>(maintenance);
    } else if (name == "$EMR" || name == "$IPA") {
      if (value.code != 70 || (value.value != "0" && value.value != "1")) return kMalformed;
      (name == "$EMR" ? impl.emr : impl.ipa) = value.value == "1";
    } else if (name == "$SECURITYFLAGS") {
      long long flags = 0;
      if (value.code != 90 || !parseInt(value.value, flags) || flags < 0 || flags > UINT32_MAX) return kMalformed;
      // The presence of the variable marks the database as secured, even when the flags are 0.
      impl.secured = true;
      impl.securityFlags = static_cast<uint32_t>(flags);
    } else if (name == "$LIGHTINGUNITS") {
      long long units = 0;
      if (value.code != 70 || !parseInt(value.value, units) || units < 0 || units > 2) return kMalformed;
      impl.lightingUnits = static_cast<int16_t>(units);
    } else if (name == "$FIELDEVAL" || name == "$SAVEFIDELITY") {
      long long number = 0;
      // The limits are those of the narrower fields the number is cast to below.
      const long long top = name == "$FIELDEVAL" ? 255 : INT16_MAX;
      if (value.code != 70 || !parseInt(value.value, number) || number < 0 || number > top) return kMalformed;
      if (name == "$FIELDEVAL") {
        impl.fieldEvaluation = static_cast<uint8_t>(number);
      } else {
        impl.saveFidelity = static_cast<int16_t>(number);
      }
    } else if (name == "$PREVIEW") {
      // at - 1 is the size group, and takePreview moves at past the byte groups it reads.
      if (!takePreview(groups, at - 1, at, impl.thumbnail)) return kMalformed;
    } else if (name == "$FINGERPRINTGUID") {
      if (value.code != 1) return kMalformed;
      impl.fingerprint = OvString(value.value.c_str());
    } else if (const DateEntry* date = [&]() -> const DateEntry* {
                 for (const DateEntry& entry : kDates) {
                   if (name == entry.name) return &entry;
                 }
                 return nullptr;
               }()) {
      // The second group must follow at once and is stepped over separately. A day has 86400000
      // milliseconds, so 86399999 is the highest value taken.
      long long day = 0, msecs = 0;
      if (value.code != 90 || at >= groups.size() || groups[at].code != 91 || !parseInt(value.value, day) ||
          !parseInt(groups[at].value, msecs) || day < 0 || day > INT32_MAX || msecs < 0 || msecs >= 86400000)
        return kMalformed;
      ++at;
      (impl.*date->date).setJulianDay(static_cast<int32_t>(day));
      (impl.*date->date).setMsecsPastMidnight(static_cast<int32_t>(msecs));
    } else {
      // Any other name must carry a handle. One that is not in kTables is accepted and then has no
      // effect.
      uint64_t handle = 0;
      if (value.code != kReferenceCode || !parseHex(value.value, handle) || handle == 0) return kMalformed;
      tableHandles[name] = handle;
    }
  }
  ++at;
  if (!haveRelease || !haveSeed) return kBadHeader;
  // The six magics go with their releases only; any other "OV" magic reads
  // with its header's release.
  const int magicOf = magicRelease(magic);
  if (!magic.empty() && ((magicOf != 0 && magicOf != headerRelease) ||
                         (releaseMagic(static_cast<int>(headerRelease)) != nullptr && magicOf != headerRelease)))
    return kMalformed;

  if (!is(0, "SECTION")) return kMalformed;
  ++at;
  if (!is(2, "OBJECTS")) return kMalformed;
  ++at;
  const std::map<std::u16string, OvRxClass*> classes = classesByDxfName();
  std::vector<ObjectRecord> records;
  while (!is(0, "ENDSEC")) {
    if (at >= groups.size() || groups[at].code != 0) return kMalformed;
    ObjectRecord record;
    auto found = classes.find(standin::fromUtf8(groups[at].value));
    if (found == classes.end()) return kMalformed;  // a class this host does not know
    record.aClass = found->second;
    ++at;
    if (at >= groups.size() || groups[at].code != kHandleCode || !parseHex(groups[at].value, record.handle) ||
        record.handle == 0)
      return kMalformed;
    // A 330 group further down is left to the object as one of its own fields.
    if (at + 1 < groups.size() && groups[at + 1].code == kOwnerCode &&
        (!parseHex(groups[at + 1].value, record.owner) || record.owner == 0))
      return kMalformed;
    // at still stands on the handle group, so the handle and owner are passed on to dxfIn along
    // with the other fields.
    for (; at < groups.size() && groups[at].code != 0; ++at) put(record.fields, groups[at].code, groups[at].value);
    records.push_back(std::move(record));
  }
  ++at;
  // EOF must be the very last group. Up to this point the header fields of the database may have
  // changed, but no object has been added.
  if (!is(0, "EOF") || at + 1 != groups.size()) return kMalformed;

  // Every object first, with its handle, so that references between them
  // resolve whatever their order.
  for (ObjectRecord& record : records) {
    OvRxObject* made = record.aClass->create();
    auto* object = OvDbObject::cast(made);
    if (object == nullptr) {
      delete made;
      return kMalformed;
    }
    // Once this succeeds the object is no longer deleted here; on null it was not taken over and
    // must be freed.
    record.stub = impl.addWithHandle(object, OvDbHandle(record.handle));
    if (record.stub == nullptr) {
      delete object;
      return kMalformed;  // a duplicate handle
    }
    OvDbObjectAccess::attach(object, record.stub);
  }
  impl.raiseHandseed(OvDbHandle(seed));
  for (ObjectRecord& record : records) {
    // The fields are moved into the filer, so a record's text is gone after this pass.
    standin::host::test::DxfTextFiler filer(std::move(record.fields), OvDb::kFileFiler,
                                            static_cast<OvDb::OvDbDwgVersion>(headerRelease));
    filer.setDatabase(database);
    OvDbObject* object = record.stub->object;
    const Vorn::ErrorStatus status = object->dxfIn(&filer);
    // Both are checked, because an object may return eOK although its filer has run into an error.
    if (status != Vorn::eOK || filer.filerStatus() != Vorn::eOK) return kMalformed;
    OvDbObjectId owner;
    if (record.owner != 0) {
      OvDbStub* ownerStub = impl.find(OvDbHandle(record.owner));
      // The owner must be in the database already, which the creation pass ensures for objects of
      // this file, and an object cannot own itself.
      if (ownerStub == nullptr || ownerStub == record.stub) return kMalformed;
      owner = OvDbObjectId(ownerStub);
    }
    // Set after dxfIn, so the owner from the record is the one that stands; without an owner group
    // it is the null id.
    OvDbObjectAccess::setOwner(object, owner);
  }
  for (const TableEntry& entry : kTables) {
    auto found = tableHandles.find(entry.name);
    if (found == tableHandles.end()) {
      if (entry.required) return kMalformed;
      continue;
    }
    OvDbStub* stub = impl.find(OvDbHandle(found->second));
    // Keeps a header entry from leading to the wrong kind of object, such as $LAYERTABLE naming a
    // dictionary.
    if (stub == nullptr || !stub->object->isKindOf(entry.desc())) return kMalformed;
    impl.*entry.id = OvDbObjectId(stub);
  }
  // An object has one key in a dictionary, as setAt keeps it.
  for (ObjectRecord& record : records) {
    const auto* dictionary = OvDbDictionary::cast(record.stub->object);
    if (dictionary == nullptr) continue;
    std::unique_ptr<OvDbDictionaryIterator> it(dictionary->newIterator());
    std::vector<OvDbObjectId> ids;
    for (; it && !it->done(); it->next()) ids.push_back(it->objectId());
    // Sorting brings equal ids together: 2A, 30, 2A becomes 2A, 2A, 30, and the neighbours show
    // the object under two keys.
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return kMalformed;
  }
  // Records and entities join their owners in handle order, as they were
  // added.
  for (ObjectRecord& record : records) {
    OvDbObject* object = record.stub->object;
    OvDbObject* owner = OvDbObjectAccess::peek(object->ownerId());
    // An object without an owner has no list to join.
    if (owner == nullptr) continue;
    const OvDbObjectId id(record.stub);
    // Both sides are tested, so only a record in a symbol table or an entity in a block is
    // appended; other pairs keep just the owner id set earlier.
    if (auto* table = OvDbSymbolTable::cast(owner); table != nullptr && OvDbSymbolTableRecord::cast(object)) {
      OvDbObjectAccess::appendRecord(table, id);
    } else if (auto* block = OvDbBlockTableRecord::cast(owner); block != nullptr && OvDbEntity::cast(object)) {
      OvDbObjectAccess::appendEntity(block, id);
    }
  }
  // Comes last and is reached only when all the passes have succeeded.
  for (ObjectRecord& record : records) OvDbObjectAccess::closeAll(record.stub->object);
  // The caller's release is left untouched by a read that fails.
  release = static_cast<int>(headerRelease);
  return Vorn::eOK;
}
}  // namespace

}  // namespace standin::host::db
