/*
 * Checks a data file's text in two stages: check tests the leading marker and the document's top
 * level, then a Checker walks down from the single root. Its object method calls property, value
 * or itself for child elements, and report appends violations to one shared list while the walk
 * goes on. Text that does not parse, or that lacks a single root, ends the check early. The
 * remaining functions tell plain bytes from scrambled ones and convert between the two forms byte
 * by byte.
 */
#include "sheetkit/tools/datafile_rules.h"

#include <pugixml.hpp>

#include <cstring>
#include <map>
#include <regex>

#include "com/atlbase.h"
#include "sheetkit/persistence/scramble.h"
#include "sheetkit/persistence/xmlfilestream.h"
#include "standin/common/text.h"

namespace ovsm::datafile {
namespace {

const std::set<std::string> kValueElements = {"OvSmGuid", "OvSmInt", "OvSmDouble", "OvSmString"};
const std::set<int> kOmittedWhenZero = {2, 3, 4, 5, 7, 11, 16, 18, 19, 22, 23};

// Accepts an optional leading sign, zeros, points and commas, with at least one zero: "-0.00"
// passes, while "0.5", "-" and the empty text do not.
bool isZeroText(const std::string& text) {
  if (text.empty()) return false;
  bool digit = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '0') {
      digit = true;
    } else if (!((c == '-' || c == '+') && i == 0) && c != '.' && c != ',') {
      return false;
    }
  }
  return digit;
}

// The order of property names in files: the property map's (VarBstrCmp).
bool sortsBefore(const std::string& a, const std::string& b) {
  CComBSTR wa(standin::fromUtf8(a).c_str()), wb(standin::fromUtf8(b).c_str());
  return VarBstrCmp(wa, wb, LOCALE_USER_DEFAULT, 0) == VARCMP_LT;
}

// Holds references to the caller's options and output list, which must outlive it. ids_ gathers
// IDs over the whole walk, so a new document needs a new Checker, or its IDs would clash with
// those of the last one.
class Checker {
 public:
  Checker(const CheckOptions& options, std::vector<std::string>& out) : options_(options), out_(out) {}

  void object(pugi::xml_node element, bool root) {
    const std::string name = element.name();
    std::vector<std::string> attributes;
    for (pugi::xml_attribute a : element.attributes()) attributes.push_back(a.name());
    static const std::regex gForm("g[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    // Order counts: "ID" before "clsid" is reported even when both are present, and the form and
    // uniqueness checks are then skipped.
    if (attributes.size() < 2 || attributes[0] != "clsid" || attributes[1] != "ID") {
      report("object-attributes", name + " does not begin with \"clsid\" and \"ID\"");
    } else {
      if (!std::regex_match(element.attribute("clsid").value(), gForm))
        report("clsid-form", name + " has clsid \"" + element.attribute("clsid").value() + "\"");
      std::string id = element.attribute("ID").value();
      if (id.empty()) report("id-empty", name + " has an empty ID");
      if (!id.empty() && !ids_.insert(id).second) report("id-unique", "ID " + id + " appears twice");
    }
    bool hasName = element.attribute("propname"), hasType = element.attribute("vt");
    if (hasName != hasType) report("propname-vt", name + " has only one of \"propname\" and \"vt\"");
    if (element.attribute("Version") && !(root && options_.separateFile))
      report("version-root", name + " carries \"Version\" but is not a separate file's root");
    for (const std::string& a : attributes)
      if (a != "clsid" && a != "ID" && a != "Version" && a != "propname" && a != "vt")
        report("object-attributes", name + " has the attribute \"" + a + "\"");
    // Comes after the attribute checks, so an opaque element still has its own attributes tested
    // and its ID counted.
    if (options_.opaqueElements.count(name)) return;

    bool unnamedSeen = false;
    std::string lastName;
    bool first = true;
    for (pugi::xml_node child : element.children()) {
      if (child.type() != pugi::node_element) {
        report("object-content", name + " holds text or markup other than elements");
        continue;
      }
      std::string childName = child.name();
      bool named = child.attribute("propname");
      if (named) {
        std::string property = child.attribute("propname").value();
        if (unnamedSeen) report("child-order", "property \"" + property + "\" follows an unnamed child in " + name);
        // Names must rise strictly, so two children with the same name are reported as well: they
        // compare as VARCMP_EQ, not VARCMP_LT. The first named child has nothing to be compared
        // with.
        if (!first && !sortsBefore(lastName, property))
          report("child-order", "property \"" + property + "\" is out of order after \"" + lastName + "\"");
        lastName = property;
        first = false;
      } else {
        unnamedSeen = true;
      }
      // An element that is neither a property nor a listed value is taken as a nested object and
      // checked by the same rules, except that it may not carry "Version".
      if (childName == "OvSmProp")
        property(child);
      else if (kValueElements.count(childName))
        value(child);
      else
        object(child, false);
    }
  }

  void property(pugi::xml_node element) {
    std::vector<std::string> attributes;
    for (pugi::xml_attribute a : element.attributes()) attributes.push_back(a.name());
    std::string property = element.attribute("propname").value();
    if (attributes != std::vector<std::string>{"propname", "vt"})
      report("property-attributes", "OvSmProp \"" + property + "\" must have \"propname\" and \"vt\" alone");
    auto child = element.first_child();
    // A CDATA section or a nested element fails here too, and so does an empty element, which has
    // no child node.
    if (!child || child.type() != pugi::node_pcdata || child.next_sibling()) {
      report("property-text", "OvSmProp \"" + property + "\" must hold exactly one text node");
      return;
    }
    // atoi gives 0 for a missing or non-numeric "vt", so such a property is reported as an omitted
    // value. With vt 3, the text "0" is reported and "10" is not.
    int vt = std::atoi(element.attribute("vt").value());
    std::string text = child.value();
    if (vt == 0 || (kOmittedWhenZero.count(vt) && isZeroText(text)))
      report("omitted-value", "OvSmProp \"" + property + "\" holds a value the format leaves out");
  }

  void value(pugi::xml_node element) {
    std::vector<std::string> attributes;
    for (pugi::xml_attribute a : element.attributes()) attributes.push_back(a.name());
    if (attributes != std::vector<std::string>{"val"} || element.first_child())
      report("value-element", std::string(element.name()) + " must have \"val\" alone and no content");
  }

  void report(const std::string& rule, const std::string& detail) { out_.push_back(rule + ": " + detail); }

 private:
  const CheckOptions& options_;
  std::vector<std::string>& out_;
  std::set<std::string> ids_;
};

}  // namespace

std::vector<std::string> check(const std::string& text, const CheckOptions& options) {
  std::vector<std::string> out;
  Checker checker(options, out);
  if (text.compare(0, scramble::kPlainMarkerLength, scramble::kPlainMarker) != 0)
    checker.report("declaration", "the file does not begin with the declaration " + std::string(scramble::kPlainMarker));
  pugi::xml_document document;
  // Comments, processing instructions and doctypes are kept in the tree so that they can be
  // reported. Whitespace is kept only where it is an element's sole content, so indentation
  // between elements causes no report.
  unsigned flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments |
                   pugi::parse_doctype | pugi::parse_ws_pcdata_single;
  pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
  if (!parsed) {
    checker.report("well-formed", parsed.description());
    return out;
  }
  std::vector<pugi::xml_node> roots;
  for (pugi::xml_node node : document.children()) {
    if (node.type() == pugi::node_element)
      roots.push_back(node);
    else if (node.type() != pugi::node_declaration)
      checker.report("one-root", "the document holds markup besides the declaration and its root");
  }
  if (roots.size() != 1) {
    checker.report("one-root", "the document has " + std::to_string(roots.size()) + " root elements");
    return out;
  }
  checker.object(roots.front(), true);
  return out;
}

bool readsPlain(const std::string& bytes) {
  std::string head = bytes.substr(0, 4095);
  return beginsWithPlainMarker(head.c_str());
}

std::string unscrambled(const std::string& bytes) {
  std::string out(bytes);
  // The cast to an unsigned byte keeps values from 0x80 up from reaching decode as negative
  // numbers where char is signed.
  for (char& c : out) c = static_cast<char>(scramble::decode(static_cast<std::uint8_t>(c)));
  return out;
}

std::string scrambled(const std::string& bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(scramble::encode(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace ovsm::datafile
