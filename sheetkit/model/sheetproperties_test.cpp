// The refresh of the sheet set's sheet properties visits only the sheets
// whose outcome may have changed. Random sequences of inserts, moves,
// renames, removals and property edits run on a real tree and on a model of
// it here; after each insertion (and each explicit update) the model applies
// the refresh as written: every sheet of the tree gains each sheet property
// of the sheet set it lacks, with the sheet set's value and flags 2, and
// loses each of its own sheet properties the sheet set no longer has. After
// every step every sheet's bag must equal the model's.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "sheetkit/model/model_fixture.h"

namespace {

using testkit::text;

struct Value {
  LONG flags = 0;
  std::u16string text;  // empty with `object`
  bool object = false;
  bool operator==(const Value&) const = default;
};
using Bag = std::map<std::u16string, Value>;

bool copied(const Value& value) { return (value.flags & 2) && !value.object; }

// The tree as the test knows it: nodes (0 is the sheet set) with their
// parent and whether they are listed there, and sheets with their node,
// whether listed, and their bag.
struct Model {
  struct Node {
    int parent = -1;
    bool listed = true;
    CComPtr<IOvSmSubset> object;
  };
  struct Sheet {
    int node = 0;
    bool listed = false;
    bool owned = true;
    Bag bag;
    CComPtr<IOvSmSheet> object;
  };
  std::vector<Node> nodes;
  std::vector<Sheet> sheets;
  Bag set;

  bool attached(int node) const {
    for (; node > 0; node = nodes[static_cast<size_t>(node)].parent)
      if (!nodes[static_cast<size_t>(node)].listed) return false;
    return true;
  }
  // In the tree: what the database's enumerator gives.
  bool inTree(const Sheet& sheet) const { return sheet.owned && (sheet.node == 0 || (sheet.listed && attached(sheet.node))); }
  bool below(int node, int ancestor) const {
    for (; node >= 0; node = nodes[static_cast<size_t>(node)].parent)
      if (node == ancestor) return true;
    return false;
  }

  void refresh() {
    for (Sheet& sheet : sheets) {
      if (!inTree(sheet)) continue;
      for (const auto& [name, value] : set)
        if (copied(value) && !sheet.bag.count(name)) sheet.bag[name] = Value{2, value.text, false};
      for (auto it = sheet.bag.begin(); it != sheet.bag.end();)
        it = copied(it->second) && !set.count(it->first) ? sheet.bag.erase(it) : std::next(it);
    }
  }
};

class SheetProperties : public testkit::ModelFixture {
 protected:
  static CComPtr<IOvSmCustomPropertyBag> bagOf(IOvSmComponent* component) {
    CComPtr<IOvSmCustomPropertyBag> bag;
    EXPECT_EQ(component->GetCustomPropertyBag(&bag), S_OK);
    return bag;
  }
  static Bag read(IOvSmComponent* component) {
    Bag out;
    CComPtr<IOvSmEnumProperty> all;
    EXPECT_EQ(bagOf(component)->GetPropertyEnumerator(&all), S_OK);
    for (;;) {
      CComBSTR name;
      CComPtr<IOvSmCustomPropertyValue> value;
      if (all->Next(&name, &value) != S_OK) break;
      Value seen;
      value->GetFlags(&seen.flags);
      CComVariant held;
      value->GetValue(&held);
      seen.object = held.vt == VT_UNKNOWN || held.vt == VT_DISPATCH;
      if (held.vt == VT_BSTR) seen.text = text(held.bstrVal);
      out[text(name)] = seen;
    }
    return out;
  }
  void put(IOvSmComponent* component, const std::u16string& name, const Value& value) {
    CComVariant held(value.text.c_str());
    if (value.object) {
      CComPtr<IOvSmPersist> reference = create<IOvSmPersist>(CLSID_OvSmFileReference);
      EXPECT_EQ(reference->InitNew(root), S_OK);
      held = CComVariant(static_cast<IUnknown*>(reference.p));
    }
    setCustom(component, name.c_str(), held, value.flags);
  }
  static void drop(IOvSmComponent* component, const std::u16string& name) {
    EXPECT_EQ(bagOf(component)->SetProperty(CComBSTR(name.c_str()), nullptr), S_OK);
  }
  // Changes a value where it is, without going through the bag.
  static void edit(IOvSmComponent* component, const std::u16string& name, const Value& value) {
    CComPtr<IOvSmCustomPropertyValue> held;
    ASSERT_EQ(bagOf(component)->GetProperty(CComBSTR(name.c_str()), &held), S_OK);
    ASSERT_EQ(held->SetFlags(value.flags), S_OK);
    ASSERT_EQ(held->SetValue(CComVariant(value.text.c_str())), S_OK);
  }

  IOvSmSubset* node(int index) { return index == 0 ? static_cast<IOvSmSubset*>(root.p) : model.nodes[static_cast<size_t>(index)].object.p; }

  // One random step; true when it inserted a sheet or asked for an update.
  bool step(std::mt19937& random) {
    static const char16_t* const kNames[] = {u"Client", u"Drawn", u"Checked", u"Phase", u"Scale", u"Zone"};
    auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
    auto someName = [&] { return std::u16string(kNames[pick(std::size(kNames))]); };
    auto someValue = [&] {
      static const LONG kFlags[] = {0, 1, 2, 3, 2, 6};
      return Value{kFlags[pick(std::size(kFlags))], u"v" + std::u16string(1, static_cast<char16_t>(u'0' + pick(10))), false};
    };
    auto someNode = [&] { return static_cast<int>(pick(model.nodes.size())); };
    auto listedSheet = [&]() -> int {
      std::vector<int> listed;
      for (size_t i = 0; i < model.sheets.size(); ++i)
        if (model.sheets[i].listed) listed.push_back(static_cast<int>(i));
      return listed.empty() ? -1 : listed[pick(listed.size())];
    };
    auto insert = [&](int sheet, int into) {
      Model::Sheet& s = model.sheets[static_cast<size_t>(sheet)];
      IOvSmSubset* target = node(into);
      CComPtr<IOvSmEnumComponent> all;
      ASSERT_EQ(target->GetComponentEnumerator(&all), S_OK);
      std::vector<CComPtr<IOvSmComponent>> present = items<IOvSmEnumComponent, IOvSmComponent>(all);
      IOvSmComponent* reference = present.empty() || pick(3) == 0 ? nullptr : present[pick(present.size())].p;
      HRESULT hr = pick(2) ? target->InsertComponent(s.object, reference) : target->InsertComponentAfter(s.object, reference);
      ASSERT_EQ(hr, S_OK);
      s.node = into;
      s.listed = s.owned = true;
    };
    switch (pick(16)) {
      case 0:
      case 1:
      case 2: {  // a new sheet, listed somewhere (or owned by the sheet set only)
        Model::Sheet made;
        const int into = someNode();
        made.object = newSheet(node(into), u"N", nullptr);
        made.node = into;
        model.sheets.push_back(made);
        if (into == 0 && pick(4) == 0) return false;
        insert(static_cast<int>(model.sheets.size() - 1), into);
        return true;
      }
      case 3: {  // a listed sheet moved to another node
        const int sheet = listedSheet();
        if (sheet < 0) return false;
        Model::Sheet& s = model.sheets[static_cast<size_t>(sheet)];
        EXPECT_EQ(node(s.node)->RemoveSheet(s.object), S_OK);
        s.listed = s.owned = false;
        insert(sheet, someNode());
        return true;
      }
      case 4: {  // a listed sheet removed; it keeps its bag and leaves the tree
        const int sheet = listedSheet();
        if (sheet < 0) return false;
        Model::Sheet& s = model.sheets[static_cast<size_t>(sheet)];
        EXPECT_EQ(node(s.node)->RemoveSheet(s.object), S_OK);
        s.listed = s.owned = false;
        return false;
      }
      case 5: {  // a removed sheet comes back
        for (size_t i = 0; i < model.sheets.size(); ++i)
          if (!model.sheets[i].owned) {
            insert(static_cast<int>(i), someNode());
            return true;
          }
        return false;
      }
      case 6: {  // a new subset, or a listed one moved or taken out and put back
        const int parent = someNode();
        if (model.nodes.size() < 6 || pick(3) == 0) {
          Model::Node made{parent, true, addSubset(node(parent), u"Subset")};
          model.nodes.push_back(made);
          return false;
        }
        const int moved = 1 + static_cast<int>(pick(model.nodes.size() - 1));
        Model::Node& n = model.nodes[static_cast<size_t>(moved)];
        if (!n.listed || model.below(parent, moved)) return false;
        EXPECT_EQ(node(n.parent)->RemoveSubset(n.object), S_OK);
        n.listed = false;
        if (pick(2)) return false;  // left out for now; its sheets leave the tree
        EXPECT_EQ(node(parent)->InsertComponentAfter(n.object, nullptr), S_OK);
        n.parent = parent;
        n.listed = true;
        return false;
      }
      case 7: {  // a subset taken out earlier is put back last under the sheet set
        for (size_t i = 1; i < model.nodes.size(); ++i)
          if (!model.nodes[i].listed && model.attached(model.nodes[i].parent)) {
            EXPECT_EQ(root->InsertComponentAfter(model.nodes[i].object, nullptr), S_OK);
            model.nodes[i].parent = 0;
            model.nodes[i].listed = true;
            return false;
          }
        return false;
      }
      case 8:
      case 9: {  // a property of the sheet set set, replaced or removed
        const std::u16string name = someName();
        if (pick(4) == 0 && model.set.count(name)) {
          drop(root, name);
          model.set.erase(name);
        } else {
          Value value = someValue();
          value.object = pick(8) == 0;
          put(root, name, value);
          if (value.object) value.text.clear();
          model.set[name] = value;
        }
        return false;
      }
      case 10: {  // a property of the sheet set renamed
        if (model.set.empty()) return false;
        auto it = std::next(model.set.begin(), static_cast<std::ptrdiff_t>(pick(model.set.size())));
        const std::u16string from = it->first, to = someName();
        if (model.set.count(to)) return false;
        const Value value = it->second;
        drop(root, from);
        put(root, to, value);
        model.set.erase(from);
        model.set[to] = value;
        return false;
      }
      case 11: {  // a value of the sheet set changed where it is
        if (model.set.empty()) return false;
        auto it = std::next(model.set.begin(), static_cast<std::ptrdiff_t>(pick(model.set.size())));
        if (it->second.object) return false;
        const Value value = someValue();
        edit(root, it->first, value);
        it->second = value;
        return false;
      }
      case 12:
      case 13: {  // a sheet's own property set, renamed, removed or changed where it is
        if (model.sheets.empty()) return false;
        Model::Sheet& s = model.sheets[pick(model.sheets.size())];
        const std::u16string name = someName();
        const Value value = someValue();
        const size_t how = pick(4);
        if (how == 0 && s.bag.count(name)) {
          drop(s.object, name);
          s.bag.erase(name);
        } else if (how == 1 && s.bag.count(name) && !s.bag[name].object) {
          edit(s.object, name, value);
          s.bag[name] = value;
        } else if (how == 2 && !s.bag.empty()) {
          auto it = std::next(s.bag.begin(), static_cast<std::ptrdiff_t>(pick(s.bag.size())));
          const std::u16string from = it->first;
          const Value kept = it->second;
          if (s.bag.count(name) || kept.object) return false;
          drop(s.object, from);
          put(s.object, name, kept);
          s.bag.erase(from);
          s.bag[name] = kept;
        } else {
          put(s.object, name, value);
          s.bag[name] = value;
        }
        return false;
      }
      case 14: {  // a sheet renamed: no change to its bag
        if (model.sheets.empty()) return false;
        EXPECT_EQ(model.sheets[pick(model.sheets.size())].object->SetTitle(CComBSTR(u"Renamed")), S_OK);
        return false;
      }
      default:
        EXPECT_EQ(root->UpdateSheetCustomProperties(), S_OK);
        return true;
    }
  }

  Model model;
};

TEST_F(SheetProperties, EverySheetsBagAfterRandomEditsIsWhatTheFullRefreshGives) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    model = Model();
    model.nodes.push_back(Model::Node{-1, true, nullptr});
    // Each run on a database of its own.
    root.Release();
    database->Unlock(me, VARIANT_FALSE);
    database = named(u"Plan A.dst");
    ASSERT_EQ(database->Lock(me), S_OK);
    ASSERT_EQ(database->InitNew(nullptr), S_OK);
    root = sheetSet(database);
    ASSERT_TRUE(root);
    std::mt19937 random(seed);
    size_t copiedSeen = 0, keptOwnSeen = 0;
    for (int i = 0; i < 400; ++i) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(i));
      if (step(random)) model.refresh();
      if (HasFatalFailure()) return;
      for (const Model::Sheet& s : model.sheets) {
        const Bag seen = read(s.object);
        ASSERT_EQ(seen.size(), s.bag.size());
        for (const auto& [name, value] : s.bag) {
          ASSERT_TRUE(seen.count(name)) << std::string(name.begin(), name.end());
          ASSERT_TRUE(seen.at(name) == value) << std::string(name.begin(), name.end());
          auto set = model.set.find(name);
          if (set != model.set.end() && value.flags == 2) (value.text == set->second.text ? copiedSeen : keptOwnSeen)++;
        }
      }
    }
    // The runs reach both outcomes: values copied and sheets' own values kept.
    EXPECT_GT(copiedSeen, 100u) << seed;
    EXPECT_GT(keptOwnSeen, 100u) << seed;
    EXPECT_GT(model.sheets.size(), 30u) << seed;
  }
}

}  // namespace
