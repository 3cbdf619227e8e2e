// The maker's material asset library, as materials carry it: an asset is a
// table of named properties; a property holds a value of a type, among them
// URIs (texture files) and nested tables. Texts of the library are UTF-8
// strings of its core string library (OrvnString). The library manager
// hands out the resolver that turns a URI into a file path; the library may
// be absent (orvnAssetLibraryManager gives null then).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ovstring.h"

// A UTF-8 string of the core string library.
class OrvnString {
 public:
  OrvnString() = default;
  explicit OrvnString(const char* utf8) : mUtf8(utf8 != nullptr ? utf8 : "") {}
  const char* c_str() const { return mUtf8.c_str(); }
  size_t length() const { return mUtf8.size(); }
  bool empty() const { return mUtf8.empty(); }

 private:
  std::string mUtf8;
};

class OrvnAssetPropertyTable;

class OrvnAssetProperty {
 public:
  enum Type { kInteger = 1, kFloat, kString, kUri, kTable };
  OrvnAssetProperty(const char* name, Type type, const char* utf8Value);
  // A property of type kTable, owning the table.
  OrvnAssetProperty(const char* name, OrvnAssetPropertyTable* table);
  OrvnAssetProperty(const OrvnAssetProperty& other);
  ~OrvnAssetProperty();

  const OrvnString& name() const { return mName; }
  Type type() const { return mType; }
  // The value of a string or URI property (UTF-8).
  const OrvnString& stringValue() const { return mValue; }
  // The nested table of a kTable property; null otherwise.
  const OrvnAssetPropertyTable* table() const { return mTable.get(); }

 private:
  OrvnString mName;
  Type mType;
  OrvnString mValue;
  std::unique_ptr<OrvnAssetPropertyTable> mTable;
};

class OrvnAssetPropertyTable {
 public:
  OrvnAssetPropertyTable() = default;
  OrvnAssetPropertyTable(const OrvnAssetPropertyTable& other) = default;
  void add(const OrvnAssetProperty& property) { mProperties.push_back(property); }
  int count() const { return static_cast<int>(mProperties.size()); }
  const OrvnAssetProperty* at(int index) const;

 private:
  std::vector<OrvnAssetProperty> mProperties;
};

// An asset: its name and its root property table.
class OrvnAsset {
 public:
  explicit OrvnAsset(const char* name = "") : mName(name) {}
  OrvnAsset(const OrvnAsset& other) = default;
  const OrvnString& name() const { return mName; }
  const OrvnAssetPropertyTable& properties() const { return mProperties; }
  OrvnAssetPropertyTable& properties() { return mProperties; }

 private:
  OrvnString mName;
  OrvnAssetPropertyTable mProperties;
};

// Turns a URI into a file path: a "file:" URI loses its scheme, any other
// text is taken as a path; true with the path (which need not exist), false
// for an empty URI.
class OrvnAssetResolver {
 public:
  virtual ~OrvnAssetResolver() = default;
  virtual bool resolve(const WCHAR* uri, OvString& path) const = 0;
};

class OrvnAssetLibraryManager {
 public:
  virtual ~OrvnAssetLibraryManager() = default;
  // The resolver, owned by the manager.
  virtual const OrvnAssetResolver* resolver() const = 0;
};

// The process's library manager; null while the library is absent.
OrvnAssetLibraryManager* orvnAssetLibraryManager();
