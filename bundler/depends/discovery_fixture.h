// Fixture of the discovery tests: the transmittal tests' fixture with a clean
// drawing state (no object left open at the end), helpers to save drawings built in memory and to read a set's
// records as (kind, name, custom data, id).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bundler/depends/fileimp.h"
#include "bundler/dwgdepends.h"
#include "bundler/testing/bundler_fixture.h"
#include "host/dbdatabase.h"
#include "host/dbid.h"
#include "standin/host/db/files/testing_drawing.h"

namespace discovery_test {

struct Record {
  int type = -1;
  std::string name;
  std::string customData;
  uint64_t id = 0;
  bool operator==(const Record& other) const {
    return type == other.type && name == other.name && customData == other.customData && id == other.id;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Record& r) {
  return out << "{" << r.type << ", " << r.name << ", \"" << r.customData << "\", " << std::hex << r.id << std::dec
             << "}";
}

inline std::string u8(std::u16string_view text) { return standin::toUtf8(text); }

// The handle text, as the records carry it. Tests keep handles, not ids:
// an id dies with the database the drawing was built in.
inline std::string hex(const OvDbHandle& handle) {
  WCHAR buffer[32] = {};
  handle.getIntoAsciiBuffer(buffer, 32);
  return u8(buffer);
}

// A record without custom data or id of its own (the id is the path's hash).
inline Record plain(int type, const std::string& name) {
  return {type, name, "", OvDwgDepends::fileNameHash(standin::fromUtf8(name))};
}

// A record named by an object: "handle:file part" with the object's handle as id.
inline Record byObject(int type, const std::string& name, const OvDbHandle& handle, const std::string& filePart) {
  return {type, name, hex(handle) + ":" + filePart, handle.value()};
}

inline std::vector<std::string> fileNames(const std::vector<OvDwgDepends::File*>& files) {
  std::vector<std::string> out;
  for (const OvDwgDepends::File* file : files) out.push_back(u8(file->filename()));
  return out;
}

inline std::vector<Record> records(const std::vector<OvDwgDepends::File*>& files) {
  std::vector<Record> out;
  for (const OvDwgDepends::File* file : files) {
    out.push_back({static_cast<int>(file->fileType()), u8(file->filename()), u8(file->customdata()), file->xrefId()});
  }
  return out;
}

class DiscoveryTest : public BundlerTest {
 protected:
  void SetUp() override {
    // First: the drawing state's reset also resets what BundlerTest sets.
    standin::host::test::reset();
    BundlerTest::SetUp();
  }
  void TearDown() override {
    EXPECT_EQ(standin::host::test::openObjectCount(), 0);
    standin::host::test::reset();
    BundlerTest::TearDown();
  }

  // Saves a drawing that `build` fills at the Windows path.
  static void saveDrawing(const std::u16string& path, const std::function<void(OvDbDatabase&)>& build = {}) {
    OvDbDatabase database;
    if (build) build(database);
    ASSERT_EQ(database.saveAs(path.c_str()), Vorn::eOK) << u8(path);
  }

  // The root's direct records (the root itself left out).
  static std::vector<Record> rootRecords(const OvDwgDepends::DwgDepends& set) {
    std::vector<OvDwgDepends::File*> all;
    set.getDependencies(all, false);
    if (!all.empty()) all.erase(all.begin());
    return records(all);
  }
  static std::vector<OvDwgDepends::DwgDepends::ErrorInfo> errors(const OvDwgDepends::DwgDepends& set) {
    std::vector<OvDwgDepends::DwgDepends::ErrorInfo> out;
    set.getErrorInfos(out);
    return out;
  }
};

}  // namespace discovery_test
