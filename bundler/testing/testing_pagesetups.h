// Named page setups of drawings for the tests: adding one to a database, and
// reading a database's page setups (or layouts) by name with their plotter
// configurations.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "bundler/depends/discovery_open.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbplotsettings.h"
#include "standin/common/text.h"

namespace bundler::test {

// Name → plotter configuration.
using PageSetups = std::map<std::string, std::string>;

inline void addPageSetup(OvDbDatabase& db, const char16_t* name, const char16_t* device, bool model = false) {
  auto* setup = new OvDbPlotSettings(model);
  ASSERT_EQ(setup->setPlotSettingsName(name), Vorn::eOK);
  ASSERT_EQ(setup->setPlotCfgName(device), Vorn::eOK);
  ASSERT_EQ(setup->addToPlotSettingsDict(&db), Vorn::eOK);
  setup->close();
}

// The page setups, or with `layouts` the layouts, of the database.
inline PageSetups pageSetupsOf(OvDbDatabase& db, bool layouts = false) {
  PageSetups out;
  OvDbDictionary* raw = nullptr;
  const Vorn::ErrorStatus status =
      layouts ? db.getLayoutDictionary(raw, OvDb::kForRead) : db.getPlotSettingsDictionary(raw, OvDb::kForRead);
  if (status != Vorn::eOK || raw == nullptr) return out;
  OvDwgDepends::OpenedObject<OvDbDictionary> dictionary(raw);
  std::unique_ptr<OvDbDictionaryIterator> it(dictionary->newIterator());
  for (; it && !it->done(); it->next()) {
    OvDbObject* entry = nullptr;
    if (it->getObject(entry, OvDb::kForRead) != Vorn::eOK) continue;
    OvDwgDepends::OpenedObject<OvDbObject> opened(entry);
    const WCHAR* device = nullptr;
    if (auto* settings = OvDbPlotSettings::cast(entry); settings && settings->getPlotCfgName(device) == Vorn::eOK)
      out[standin::toUtf8(it->name())] = standin::toUtf8(device != nullptr ? device : u"");
  }
  return out;
}

// The same of a drawing file.
inline PageSetups pageSetupsOf(const std::u16string& path, bool layouts = false) {
  OvDbDatabase db(false, true);
  EXPECT_EQ(db.readDwgFile(path.c_str()), Vorn::eOK);
  return pageSetupsOf(db, layouts);
}

}  // namespace bundler::test
