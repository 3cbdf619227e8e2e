// The maker's asset library: properties, tables and the library manager
// whose resolver turns texture URIs into paths.
#include "host/orvnasset.h"

#include "standin/common/text.h"
#include "standin/host/db/references/referencestate.h"

OrvnAssetProperty::OrvnAssetProperty(const char* name, Type type, const char* utf8Value)
    : mName(name), mType(type), mValue(utf8Value) {}

OrvnAssetProperty::OrvnAssetProperty(const char* name, OrvnAssetPropertyTable* table)
    : mName(name), mType(kTable), mTable(table) {}

OrvnAssetProperty::OrvnAssetProperty(const OrvnAssetProperty& other)
    : mName(other.mName),
      mType(other.mType),
      mValue(other.mValue),
      mTable(other.mTable ? std::make_unique<OrvnAssetPropertyTable>(*other.mTable) : nullptr) {}

OrvnAssetProperty::~OrvnAssetProperty() = default;

const OrvnAssetProperty* OrvnAssetPropertyTable::at(int index) const {
  return index >= 0 && index < count() ? &mProperties[static_cast<size_t>(index)] : nullptr;
}

namespace {

// "file:///C:/a.png" and "file://C:/a.png" become "C:\a.png"; any other
// text is a path as it is (forward slashes turned into backslashes). Only
// an empty URI (or a resolution a test fails) gives none.
class FileResolver : public OrvnAssetResolver {
 public:
  bool resolve(const WCHAR* uri, OvString& path) const override {
    auto& state = standin::host::refs::state();
    if (uri == nullptr || uri[0] == u'\0') return false;
    if (state.failAssetResolution) {
      state.failAssetResolution = false;
      return false;
    }
    std::u16string text(uri);
    for (const char16_t* prefix : {u"file:///", u"file://"}) {
      if (standin::lower(text).rfind(prefix, 0) == 0) {
        text = text.substr(std::u16string_view(prefix).size());
        break;
      }
    }
    for (char16_t& c : text) {
      if (c == u'/') c = u'\\';
    }
    path = text.c_str();
    return true;
  }
};

class LibraryManager : public OrvnAssetLibraryManager {
 public:
  const OrvnAssetResolver* resolver() const override { return &mResolver; }

 private:
  FileResolver mResolver;
};

}  // namespace

OrvnAssetLibraryManager* orvnAssetLibraryManager() {
  static LibraryManager manager;
  return standin::host::refs::state().assetLibraryAbsent ? nullptr : &manager;
}
