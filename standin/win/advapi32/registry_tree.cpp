/*
 * Keeps a registry tree in memory as linked keys, each holding its subkeys and values. Subkeys
 * stay sorted by name without regard to case, so lookup and insertion share one binary search,
 * while values are searched linearly. Shared pointers own the children and a plain pointer leads
 * back to the parent. Changes to a key's subkeys or values refresh its last write time.
 */
#include "standin/win/advapi32/registry_tree.h"

#include <algorithm>

#include "standin/common/text.h"
#include "win/errors.h"
#include "win/system.h"

namespace standin::win::reg {
namespace {

bool nameBefore(const std::shared_ptr<Key>& key, std::u16string_view name) {
  return standin::compareNoCase(key->name, name) < 0;
}

}  // namespace

std::shared_ptr<Key> Key::find(std::u16string_view subkey) const {
  auto it = std::lower_bound(subkeys.begin(), subkeys.end(), subkey, nameBefore);
  return it != subkeys.end() && standin::equalNoCase((*it)->name, subkey) ? *it : nullptr;
}

std::shared_ptr<Key> Key::add(std::u16string_view subkey) {
  auto it = std::lower_bound(subkeys.begin(), subkeys.end(), subkey, nameBefore);
  if (it != subkeys.end() && standin::equalNoCase((*it)->name, subkey)) return *it;
  // Checked only after the search, so an existing key is still returned at the depth limit; null
  // means the limit stopped a new one.
  if (depth >= kMaxDepth) return nullptr;
  auto key = std::make_shared<Key>();
  key->name = subkey;
  key->parent = this;
  key->depth = depth + 1;
  key->touch();
  // Inserting at the lower bound keeps the order that the binary searches rely on.
  subkeys.insert(it, key);
  touch();
  return key;
}

// Matches by identity, not name. Others may still hold the removed key, so it is marked deleted
// and loses its parent pointer before the tree drops its reference.
void Key::remove(const Key* subkey) {
  auto it = std::find_if(subkeys.begin(), subkeys.end(), [&](const auto& k) { return k.get() == subkey; });
  if (it == subkeys.end()) return;
  (*it)->deleted = true;
  (*it)->parent = nullptr;
  subkeys.erase(it);
  touch();
}

Value* Key::findValue(std::u16string_view valueName) {
  for (Value& v : values) {
    if (standin::equalNoCase(v.name, valueName)) return &v;
  }
  return nullptr;
}

void Key::setValue(std::u16string_view valueName, DWORD type, std::vector<BYTE> data) {
  Value* v = findValue(valueName);
  // A new value goes at the end; an existing one keeps its place and the spelling of its name.
  if (!v) v = &values.emplace_back(Value{std::u16string(valueName), 0, {}});
  v->type = type;
  v->data = std::move(data);
  touch();
}

bool Key::removeValue(std::u16string_view valueName) {
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const Value& v) { return standin::equalNoCase(v.name, valueName); });
  if (it == values.end()) return false;
  values.erase(it);
  touch();
  return true;
}

void Key::touch() { GetSystemTimeAsFileTime(&lastWrite); }

Tree emptyTree() {
  Tree tree{std::make_shared<Key>(), std::make_shared<Key>()};
  tree.machine->name = u"HKEY_LOCAL_MACHINE";
  tree.users->name = u"HKEY_USERS";
  for (Key* root : {tree.machine.get(), tree.users.get()}) {
    root->permanent = true;
    root->touch();
  }
  return tree;
}

// The parts are views into path, so its text must outlive them. An empty path succeeds with no
// parts.
DWORD splitPath(std::u16string_view path, std::vector<std::u16string_view>& parts) {
  parts.clear();
  if (!path.empty() && path[0] == u'\\') return ERROR_BAD_PATHNAME;
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find(u'\\', i);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > i) parts.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  return ERROR_SUCCESS;
}

}  // namespace standin::win::reg
