// Test helpers for real drawings: drawing files below D:\Dwg written through
// the host stand-in, read back into databases the test owns, their layouts
// by name and the automation objects of drawings and drawing objects.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "com/atlbase.h"
#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dblayout.h"
#include "sheetkit/strings/sheet_fixture.h"
#include "standin/host/db/files/testing_drawing.h"

namespace testkit {

namespace hosttest = standin::host::test;

inline std::string utf8(const std::u16string& text) { return OvString(text.c_str()).utf8(); }

inline std::string drawingFolder() { return SheetMachine::driveD() + "/Dwg"; }
// The drawing's path on D: and in the host's file system.
inline std::u16string dwgPath(const std::u16string& name) { return u"D:\\Dwg\\" + name; }
inline std::string dwgHost(const std::string& name) { return drawingFolder() + "/" + name; }

// A drawing with the model layout and these paper layouts.
inline void writeDrawing(const std::u16string& name, const std::vector<std::u16string>& layouts) {
  std::filesystem::create_directories(drawingFolder());
  ASSERT_EQ(hosttest::writeDrawing(dwgPath(name).c_str(), layouts), Vorn::eOK);
}

// A drawing read into a database of the test's own.
inline std::unique_ptr<OvDbDatabase> readDrawing(const std::u16string& path) {
  auto drawing = std::make_unique<OvDbDatabase>(false, true);
  EXPECT_EQ(drawing->readDwgFile(path.c_str()), Vorn::eOK);
  return drawing;
}

inline OvDbObjectId layoutId(OvDbDatabase* drawing, const WCHAR* name) {
  OvDbObjectId id;
  EXPECT_EQ(ovdbDictionaryGetAt(drawing->layoutDictionaryId(), name, id), Vorn::eOK) << "no layout";
  return id;
}

inline std::u16string objectHandle(const OvDbObjectId& id) {
  WCHAR text[20] = {};
  id.handle().getIntoAsciiBuffer(text, 20);
  return text;
}

inline CComPtr<IUnknown> automationOf(const OvDbObjectId& id) {
  CComPtr<IUnknown> object;
  EXPECT_EQ(OvAxGetIUnknownOfObject(&object, id, nullptr), S_OK);
  return object;
}
inline CComPtr<IUnknown> automationOf(OvDbDatabase* drawing) {
  CComPtr<IUnknown> database;
  EXPECT_EQ(OvAxGetDatabase(drawing, nullptr, &database), S_OK);
  return database;
}

// Renames, erases or adds a layout of a drawing file and saves it in place.
inline void renameLayout(const std::u16string& name, const WCHAR* from, const WCHAR* to) {
  auto drawing = readDrawing(dwgPath(name));
  OvDbLayout* layout = nullptr;
  ASSERT_EQ(ovdbOpenObject(layout, layoutId(drawing.get(), from), OvDb::kForWrite), Vorn::eOK);
  ASSERT_EQ(layout->setLayoutName(to), Vorn::eOK);
  layout->close();
  ASSERT_EQ(drawing->saveAs(dwgPath(name).c_str()), Vorn::eOK);
}
// Erases the layout; gives its block table record.
inline OvDbObjectId eraseLayout(OvDbDatabase* drawing, const WCHAR* layoutName) {
  const OvDbObjectId id = layoutId(drawing, layoutName);
  OvDbObjectId block;
  OvDbDictionary* layouts = nullptr;
  EXPECT_EQ(drawing->getLayoutDictionary(layouts, OvDb::kForWrite), Vorn::eOK);
  if (!layouts) return block;
  EXPECT_EQ(layouts->remove(layoutName), Vorn::eOK);
  layouts->close();
  OvDbLayout* layout = nullptr;
  EXPECT_EQ(ovdbOpenObject(layout, id, OvDb::kForWrite), Vorn::eOK);
  if (!layout) return block;
  block = layout->getBlockTableRecordId();
  EXPECT_EQ(layout->erase(), Vorn::eOK);
  layout->close();
  return block;
}
// A new layout of that name over the block table record.
inline void addLayoutOver(OvDbDatabase* drawing, const WCHAR* layoutName, const OvDbObjectId& block) {
  auto* layout = new OvDbLayout;
  ASSERT_EQ(layout->setLayoutName(layoutName), Vorn::eOK);
  ASSERT_EQ(layout->setBlockTableRecordId(block), Vorn::eOK);
  OvDbDictionary* layouts = nullptr;
  ASSERT_EQ(drawing->getLayoutDictionary(layouts, OvDb::kForWrite), Vorn::eOK);
  OvDbObjectId id;
  EXPECT_EQ(layouts->setAt(layoutName, layout, id), Vorn::eOK);
  layout->close();
  layouts->close();
}
inline void eraseLayout(const std::u16string& name, const WCHAR* layoutName, bool recreate) {
  auto drawing = readDrawing(dwgPath(name));
  const OvDbObjectId block = eraseLayout(drawing.get(), layoutName);
  if (recreate) addLayoutOver(drawing.get(), layoutName, block);
  ASSERT_EQ(drawing->saveAs(dwgPath(name).c_str()), Vorn::eOK);
}

}  // namespace testkit
