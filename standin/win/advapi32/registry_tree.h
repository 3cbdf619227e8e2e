// The registry's in-memory tree and its text file form. Internal to the
// registry stand-in.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace standin::win::reg {

struct Value {
  std::u16string name;  // empty: the key's default value
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct Key {
  std::u16string name;
  Key* parent = nullptr;                      // null for a root and for a deleted key
  std::vector<Value> values;                  // in creation order
  std::vector<std::shared_ptr<Key>> subkeys;  // in case-insensitive order of names
  FILETIME lastWrite{};
  bool permanent = false;  // a root, a hive or HKEY_CLASSES_ROOT's key: never deleted
  bool deleted = false;    // removed from the tree while a handle still holds it
  int depth = 0;           // levels below its root

  std::shared_ptr<Key> find(std::u16string_view subkey) const;
  // Returns the existing subkey of that name, a new one, or null past kMaxDepth.
  std::shared_ptr<Key> add(std::u16string_view subkey);
  // Removes a subkey that has none of its own; it is marked deleted.
  void remove(const Key* subkey);
  Value* findValue(std::u16string_view valueName);
  void setValue(std::u16string_view valueName, DWORD type, std::vector<BYTE> data);
  bool removeValue(std::u16string_view valueName);
  void touch();  // last-write time = now
};

// HKEY_LOCAL_MACHINE and HKEY_USERS.
struct Tree {
  std::shared_ptr<Key> machine;
  std::shared_ptr<Key> users;
};
// Windows keeps a tree at most this many levels deep.
constexpr int kMaxDepth = 512;

// A tree holding only the two roots.
Tree emptyTree();

// Splits a subkey path at "\"; runs of "\" and a trailing one are ignored.
// A leading "\" gives ERROR_BAD_PATHNAME.
DWORD splitPath(std::u16string_view path, std::vector<std::u16string_view>& parts);

// The text file form, UTF-8. parseRegistry fills a fresh tree or returns
// false with "line N: what is wrong".
std::string formatRegistry(const Tree& tree);
bool parseRegistry(std::string_view text, Tree& tree, std::string& message);

}  // namespace standin::win::reg
