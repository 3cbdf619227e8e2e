// Fixture of the drawing tests: a fresh folder mapped as drive T:, a clean
// drawing state, and a drawing holding what sheet drawings hold: layouts A,
// B and C, three named views, the "OvSheetSetData" link dictionary with its
// seven xrecords, a block and entities.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/dbcircle.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbfiler.h"
#include "host/dbline.h"
#include "host/dbsymtb.h"
#include "host/dbxrecord.h"
#include "host/ovut.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/testing_db.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/win/testing.h"

// Gives each test an empty temporary folder that the code under test sees as drive T:, so
// u"T:\\a.dwg" and host("a.dwg") are the same file. Setup clears the shared state before it maps
// the drive; teardown checks for objects left open and then undoes both. put and bytes work on the
// files directly, past the code being tested. fill builds a drawing with fixed contents, and
// objectTexts turns a database into text that can be compared.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::host::test::reset();
    standin::win::test::resetPaths();
    standin::win::test::resetFileFaults();
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char folder[] = "/tmp/hf_drawings_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root = folder;
    standin::win::test::mapDrive(u'T', root);
  }
  void TearDown() override {
    // Counted before the reset, while the test's objects can still be seen. It is an EXPECT so
    // that the cleanup below runs even when an object was left open.
    EXPECT_EQ(standin::host::test::openObjectCount(), 0);
    standin::host::test::reset();
    standin::win::test::resetFileFaults();
    standin::win::test::resetPaths();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::string host(const std::string& relative) const { return root + "/" + relative; }
  std::string bytes(const std::string& relative) const {
    // A file that cannot be opened gives an empty string and no failure.
    std::ifstream in(host(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void put(const std::string& relative, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(host(relative)).parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete on return.
    std::ofstream(host(relative), std::ios::binary) << content;
  }

  // An xrecord of one value under key in an open dictionary.
  static void addRecord(OvDbDictionary* dictionary, const WCHAR* key, ovresbuf* value) {
    auto* record = new OvDbXrecord();
    ASSERT_EQ(record->setFromRbChain(value), Vorn::eOK);
    // The chain is released here, so callers hand over a new one each time and must not use it
    // afterwards.
    ovutRelRb(value);
    OvDbObjectId id;
    ASSERT_EQ(dictionary->setAt(key, record, id), Vorn::eOK);
    record->close();
  }
  static ovresbuf* integer(int value) {
    // Group code 90 is the 32-bit integer of DXF, hence the rlong member.
    ovresbuf* item = ovutNewRb(90);
    item->resval.rlong = value;
    return item;
  }

  // Fills a database with the sheet drawing's contents.
  static void fill(OvDbDatabase& db) {
    namespace test = standin::host::test;
    // The ids of A and B are kept for the views below, and A's handle also goes into the link
    // dictionary as text.
    const OvDbObjectId a = test::addLayout(&db, u"A");
    const OvDbObjectId b = test::addLayout(&db, u"B");
    ASSERT_FALSE(test::addLayout(&db, u"C").isNull());
    ASSERT_FALSE(test::addNamedView(&db, u"North", a, u"Elevations", true, true).isNull());
    ASSERT_FALSE(test::addNamedView(&db, u"South", b, u"Elevations").isNull());
    ASSERT_FALSE(test::addNamedView(&db, u"Detail 1", OvDbObjectId(), nullptr).isNull());
    ASSERT_EQ(db.setFingerprintGuid(u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), Vorn::eOK);
    OvDbDate created;
    // Month, day, year. The UpdateTime record below holds the same moment as text, 2026/03/14
    // 09:26:53.589.
    created.setDate(3, 14, 2026);
    created.setTime(9, 26, 53, 589);
    db.setCreationDateUtc(created);

    OvDbDictionary* named = nullptr;
    ASSERT_EQ(db.getNamedObjectsDictionary(named, OvDb::kForWrite), Vorn::eOK);
    auto* link = new OvDbDictionary();
    OvDbObjectId linkId;
    // The new dictionary joins the database while still empty and stays open, so that the records
    // can be added to it before it is closed.
    ASSERT_EQ(named->setAt(u"OvSheetSetData", link, linkId), Vorn::eOK);
    addRecord(link, u"ShSetVersion", integer(2));
    addRecord(link, u"ShSetFileName", ovutNewRb(1, u"T:\\Sets\\Tower.dst"));
    addRecord(link, u"SheetDwgName", ovutNewRb(1, u"T:\\Sheets\\A-101.dwg"));
    addRecord(link, u"LayoutName", ovutNewRb(1, u"A"));
    addRecord(link, u"LayoutHandle", ovutNewRb(1, OvString(a.handle()).kwszPtr()));
    addRecord(link, u"UpdateCount", integer(3));
    addRecord(link, u"UpdateTime", ovutNewRb(1, u"2026/03/14 09:26:53.589"));
    link->close();
    named->close();

    const OvDbObjectId block = test::addBlock(&db, u"Title");
    OvDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(ovdbOpenObject(record, block, OvDb::kForWrite), Vorn::eOK);
    auto* line = new OvDbLine(OvGePoint3d(0, 0, 0), OvGePoint3d(10, 5, 0));
    ASSERT_EQ(record->appendOvDbEntity(line), Vorn::eOK);
    line->close();
    record->close();
    ASSERT_EQ(ovdbOpenObject(record, db.currentSpaceId(), OvDb::kForWrite), Vorn::eOK);
    auto* circle = new OvDbCircle(OvGePoint3d(1, 2, 3), OvGeVector3d(0, 0, 1), 2.5);
    ASSERT_EQ(record->appendOvDbEntity(circle), Vorn::eOK);
    circle->close();
    record->close();
  }

  // Each live object's DXF text (handle, owner and fields) by handle.
  static std::map<uint64_t, std::string> objectTexts(const OvDbDatabase& db) {
    std::map<uint64_t, std::string> texts;
    for (const auto& [handle, stub] : db.impl()->stubsByHandle()) {
      // Stubs without an object and erased ones are passed over, since the open below is expected
      // to succeed.
      if (stub->object == nullptr || stub->erased) continue;
      OvDbObject* object = nullptr;
      EXPECT_EQ(ovdbOpenOvDbObject(object, OvDbObjectId(stub), OvDb::kForRead), Vorn::eOK);
      standin::host::test::DxfTextFiler filer;
      filer.setDatabase(const_cast<OvDbDatabase*>(&db));
      EXPECT_EQ(object->dxfOut(&filer), Vorn::eOK);
      object->close();
      texts[handle] = filer.text();
    }
    return texts;
  }

  std::string root;
};
