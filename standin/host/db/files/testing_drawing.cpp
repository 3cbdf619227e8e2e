// Building drawings for tests.
#include "standin/host/db/files/testing_drawing.h"

#include <memory>

#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dblayout.h"
#include "host/dbsymtb.h"
#include "standin/host/db/dbinternal.h"

namespace standin::host::test {

// Adds blocks, layouts and named views to a database, and saves whole drawings made of them. The
// helpers share one pattern: open the table or dictionary for write, create the object, name it,
// add it, then close both. An object that could not be added still belongs to the helper and is
// deleted; once added, it is closed instead. addLayout calls addBlock for its block, and
// writeDrawing calls addLayout for each name.
OvDbObjectId addBlock(OvDbDatabase* database, const WCHAR* name) {
  OvDbBlockTable* table = nullptr;
  if (database == nullptr || database->getBlockTable(table, OvDb::kForWrite) != Vorn::eOK) return OvDbObjectId();
  auto* record = new OvDbBlockTableRecord();
  OvDbObjectId id;
  if (record->setName(name) != Vorn::eOK || table->add(id, record) != Vorn::eOK) {
    delete record;
    table->close();
    return OvDbObjectId();
  }
  record->close();
  table->close();
  return id;
}

OvDbObjectId addLayout(OvDbDatabase* database, const WCHAR* name) {
  if (database == nullptr) return OvDbObjectId();
  OvDbDictionary* layouts = nullptr;
  if (database->getLayoutDictionary(layouts, OvDb::kForWrite) != Vorn::eOK) return OvDbObjectId();
  // The first paper layout takes paper space, later ones blocks of their own.
  int paperLayouts = 0;
  std::unique_ptr<OvDbDictionaryIterator> it(layouts->newIterator());
  for (; !it->done(); it->next()) {
    OvDbObject* object = nullptr;
    if (it->getObject(object, OvDb::kForRead) != Vorn::eOK) continue;
    // The model layout is left out of the count.
    if (auto* layout = OvDbLayout::cast(object); layout != nullptr && !layout->modelType()) ++paperLayouts;
    object->close();
  }
  OvDbObjectId block = database->impl()->paperSpace;
  if (paperLayouts > 0) {
    OvString blockName;
    // With one paper layout present the name is *Paper_Space0, with three it is *Paper_Space2.
    blockName.format(u"*Paper_Space%d", paperLayouts - 1);
    block = addBlock(database, blockName.kwszPtr());
  }
  auto* layout = new OvDbLayout();
  OvDbObjectId id;
  // A block that could not be added arrives here as a null id, so one check covers both failures.
  if (block.isNull() || layout->setLayoutName(name) != Vorn::eOK) {
    delete layout;
    layouts->close();
    return OvDbObjectId();
  }
  layout->setBlockTableRecordId(block);
  // Paper tabs count from 1: the first paper layout gets 1, the next 2.
  layout->setTabOrder(paperLayouts + 1);
  if (layouts->setAt(name, layout, id) != Vorn::eOK) {
    delete layout;
    layouts->close();
    return OvDbObjectId();
  }
  layout->close();
  layouts->close();
  return id;
}

OvDbObjectId addNamedView(OvDbDatabase* database, const WCHAR* name, const OvDbObjectId& layout,
                          const WCHAR* category, bool paperspace, bool viewport) {
  OvDbViewTable* table = nullptr;
  if (database == nullptr || database->getViewTable(table, OvDb::kForWrite) != Vorn::eOK) return OvDbObjectId();
  auto* view = new OvDbViewTableRecord();
  OvDbObjectId id;
  if (view->setName(name) != Vorn::eOK || table->add(id, view) != Vorn::eOK) {
    delete view;
    table->close();
    return OvDbObjectId();
  }
  // Set after the add, while the record is still open. The default null layout and null category
  // pass through here too.
  view->setLayout(layout);
  view->setCategoryName(category);
  view->setIsPaperspaceView(paperspace);
  view->setViewAssociatedToViewport(viewport);
  view->close();
  table->close();
  return id;
}

Vorn::ErrorStatus writeDrawing(const WCHAR* path, const std::vector<std::u16string>& layouts,
                               OvDb::OvDbDwgVersion version) {
  OvDbDatabase database(false, true);
  for (const std::u16string& name : layouts) {
    // A layout that fails ends the call before the save, so no file is written.
    if (addLayout(&database, name.c_str()).isNull()) return Vorn::eInvalidInput;
  }
  return database.saveAs(path, false, version);
}

}  // namespace standin::host::test
