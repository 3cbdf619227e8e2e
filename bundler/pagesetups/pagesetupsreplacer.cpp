/*
 * Swaps the page setups of a drawing for copies taken from a template drawing. load reads the
 * template into a database of its own and notes which requested names it holds; apply then erases
 * the entries of a target drawing and clones the noted ones into it. The template database stays
 * in memory between the calls, so one load can serve many drawings. With no template loaded, apply
 * still erases.
 */
#include "bundler/pagesetups/pagesetupsreplacer.h"

#include "bundler/depends/discovery_open.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbplotsettings.h"

namespace bundler {

using OvDwgDepends::OpenedObject;

namespace {

// Share mode of the template's read: deny none.
constexpr int kTemplateShareMode = 64;

}  // namespace

PageSetupsReplacer::PageSetupsReplacer() = default;

PageSetupsReplacer::~PageSetupsReplacer() { reset(); }

void PageSetupsReplacer::reset() {
  mTemplate.reset();
  mNames.clear();
}

bool PageSetupsReplacer::load(const std::u16string& templatePath, const std::vector<std::u16string>& requested,
                              std::vector<std::u16string>& problems) {
  reset();
  // The path goes in ahead of any reading, so a list that grew by one entry means that no name was
  // missing.
  problems.push_back(templatePath);
  auto unreadable = [&] {
    problems.insert(problems.end(), requested.begin(), requested.end());
    return false;
  };
  // The database stays local until everything is read; an early return destroys it, and the
  // replacer keeps the empty state that reset gave it.
  auto database = std::make_unique<OvDbDatabase>(false, true);
  if (database->readDwgFile(templatePath.c_str(), kTemplateShareMode, false, nullptr) != Vorn::eOK) {
    return unreadable();
  }
  OvDbDictionary* raw = nullptr;
  if (database->getPlotSettingsDictionary(raw, OvDb::kForRead) != Vorn::eOK || raw == nullptr) return unreadable();
  OpenedObject<OvDbDictionary> dictionary(raw);
  for (const std::u16string& name : requested) {
    OvDbObject* entry = nullptr;
    if (dictionary->getAt(name.c_str(), entry, OvDb::kForRead) == Vorn::eOK && entry != nullptr) {
      // The entry was opened only to prove that it exists. It is closed at once, and apply looks
      // it up again by name.
      entry->close();
      mNames.push_back(name);
    } else {
      problems.push_back(name);
    }
  }
  // The dictionary is let go before its database moves into the member.
  dictionary.reset();
  mTemplate = std::move(database);
  return true;
}

bool PageSetupsReplacer::apply(OvDbDatabase* database, bool& modified) const {
  if (database == nullptr) return false;
  {
    // The block ends the life of this write-opened dictionary before the copies are added to the
    // same drawing further down.
    OvDbDictionary* raw = nullptr;
    if (database->getPlotSettingsDictionary(raw, OvDb::kForWrite) != Vorn::eOK || raw == nullptr) return false;
    OpenedObject<OvDbDictionary> dictionary(raw);
    std::unique_ptr<OvDbDictionaryIterator> iterator(dictionary->newIterator());
    for (; iterator && !iterator->done(); iterator->next()) {
      OvDbObject* entry = nullptr;
      // An entry that cannot be opened for writing is passed over and stays in the drawing.
      if (iterator->getObject(entry, OvDb::kForWrite) != Vorn::eOK || entry == nullptr) continue;
      if (entry->erase() == Vorn::eOK) modified = true;
      entry->close();
    }
  }
  // From here on the result is true, since the drawing may already have lost its entries; false is
  // kept for a drawing that was not touched.
  if (!mTemplate) return true;
  OvDbDictionary* raw = nullptr;
  if (mTemplate->getPlotSettingsDictionary(raw, OvDb::kForRead) != Vorn::eOK || raw == nullptr) return true;
  OpenedObject<OvDbDictionary> templates(raw);
  for (const std::u16string& name : mNames) {
    OvDbObject* entry = nullptr;
    if (templates->getAt(name.c_str(), entry, OvDb::kForRead) != Vorn::eOK || entry == nullptr) continue;
    OpenedObject<OvDbObject> source(entry);
    const OvDbPlotSettings* settings = OvDbPlotSettings::cast(source.get());
    // An entry that is not a plot-settings object is skipped.
    if (settings == nullptr) continue;
    auto copy = std::make_unique<OvDbPlotSettings>(settings->modelType());
    if (copy->copyFrom(settings) != Vorn::eOK) continue;  // the failed copy is discarded
    modified = true;
    OvDbPlotSettings* added = copy.get();
    if (added->addToPlotSettingsDict(database) == Vorn::eOK) {
      // Once added, the object is no longer the smart pointer's to delete, so it is released first
      // and then closed. When adding fails, the pointer still owns the copy and deletes it.
      copy.release();
      added->close();
    }
  }
  return true;
}

}  // namespace bundler
