/*
 * Turns the text of a crossing table into a Table in one pass, stopping at the first fault by
 * throwing a TableError that carries the line number. parseTable feeds each line to a Parser,
 * which strips the comment, picks a handler by the first word and appends the result to the table
 * it was given. Names resolve against what has been appended so far, so a struct has to be
 * declared above the lines that use it. Enum lines also pull in a host header through the caller's
 * reader and take their members from parseMacroList. The closing check for the required settings
 * runs once the last line is in.
 */
#include "tools/abigen/table.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace abigen {
namespace {

bool isIdentifier(const std::string& s) {
  // The empty test comes first because s[0] is read next. The casts matter: passing a negative
  // char to the cctype functions is undefined, and bytes above 127 are negative where char is
  // signed.
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Names that would not compile on the C++ side of a crossing.
bool isCppKeyword(const std::string& s) {
  static const std::set<std::string> keywords = {
      "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const",
      "constexpr", "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export", "extern",
      "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
      "noexcept", "not", "nullptr", "operator", "or", "private", "protected", "public", "register", "return",
      "short", "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw", "true", "try",
      "typedef", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while", "xor"};
  return keywords.count(s) != 0;
}

// Accepts identifiers joined by dots, such as "Orvane.Tessaro". An empty part at the start or in
// the middle ("a..b") fails isIdentifier.
bool isQualified(const std::string& s) {
  std::stringstream parts(s);
  std::string part;
  bool any = false;
  while (std::getline(parts, part, '.')) {
    if (!isIdentifier(part)) return false;
    any = true;
  }
  // getline yields no last empty part, so "a." would pass the loop as just "a"; the check on the
  // final character catches it. `any` is false for an empty string and keeps back() from being
  // called on it.
  return any && s.back() != '.';
}

// Carriage returns count as blanks, so lines with CRLF endings parse like the others.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// An empty item between two separators is kept, but nothing follows a trailing one: "a;b;" gives
// two items, while "a;b; " gives a third, empty after trimming.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, sep)) out.push_back(trim(item));
  return out;
}

// Both references must outlive the parser. A handler that throws may leave the table half filled;
// parseTable's table is a local, so its caller never sees that state.
class Parser {
 public:
  Parser(Table& table, const HeaderReader& readHeader) : mTable(table), mReadHeader(readHeader) {}

  void line(int number, const std::string& raw) {
    mLine = number;
    // Without a '#', find returns npos and substr keeps the whole line.
    std::string text = trim(raw.substr(0, raw.find('#')));
    if (text.empty()) return;
    size_t space = text.find_first_of(" \t");
    std::string word = text.substr(0, space);
    std::string rest = space == std::string::npos ? "" : trim(text.substr(space));
    if (word == "library") setOnce(mTable.library, rest, "library");
    else if (word == "prefix") setOnce(mTable.prefix, identifier(rest, "prefix"), "prefix");
    else if (word == "namespace") setOnce(mTable.csNamespace, qualified(rest, "namespace"), "namespace");
    else if (word == "header") mTable.headers.push_back(rest);
    else if (word == "struct") structLine(rest);
    else if (word == "enum") enumLine(rest);
    else if (word == "factory") factoryLine(rest);
    else if (word == "call") crossingLine(rest, false);
    else if (word == "callback") crossingLine(rest, true);
    else fail("unknown line '" + word + "'");
  }

  void finish() {
    if (mTable.library.empty()) fail("the table names no library");
    if (mTable.prefix.empty()) fail("the table names no prefix");
    if (mTable.csNamespace.empty()) fail("the table names no namespace");
  }

 private:
  [[noreturn]] void fail(const std::string& message) const { throw TableError(mLine, message); }

  // An empty slot means "not given yet", which works only because empty values are refused before
  // they can be stored.
  void setOnce(std::string& slot, const std::string& value, const char* what) {
    if (value.empty()) fail(std::string(what) + " needs a value");
    if (!slot.empty()) fail(std::string(what) + " given twice");
    slot = value;
  }

  std::string identifier(const std::string& s, const std::string& what) const {
    if (!isIdentifier(s)) fail("'" + s + "' is not a valid " + what);
    if (isCppKeyword(s)) fail("'" + s + "' is a C++ keyword, not a valid " + what);
    return s;
  }

  // C++ keywords are not refused here, unlike in identifier(): both uses, the namespace and a
  // factory's type, are names on the managed side.
  std::string qualified(const std::string& s, const std::string& what) const {
    if (!isQualified(s)) fail("'" + s + "' is not a valid " + what);
    return s;
  }

  // The pointer goes into a vector that later struct lines grow, so it must not be kept across a
  // push_back. Callers here only compare it with null.
  const Struct* findStruct(const std::string& name) const {
    for (const Struct& s : mTable.structs)
      if (s.name == name) return &s;
    return nullptr;
  }

  // Maps a kind word to a Type for the place it stands in: a struct field, a result, or else an
  // argument, possibly an out-value. The branches carry the rules of which kind may go where, so a
  // known word in the wrong place falls through to the final failure. For a declared struct S, "S"
  // is StructValue as a result and StructArg as an argument, while "S*" and "S&" are accepted only
  // for arguments that are not out.
  Type type(const std::string& s, bool inStruct, bool isResult, bool isOut = false) const {
    Type t;
    bool isArg = !inStruct && !isResult;
    if (s == "void" && isResult) t.kind = Kind::Void;
    else if (s == "i32") t.kind = Kind::I32;
    else if (s == "i64") t.kind = Kind::I64;
    else if (s == "id") t.kind = Kind::Id;
    else if (s == "f64") t.kind = Kind::F64;
    else if (s == "ptr") t.kind = Kind::Ptr;
    else if (s == "handle") t.kind = Kind::Handle;
    else if (s == "status" && !inStruct) t.kind = Kind::Status;
    else if (s == "bool" && !inStruct) t.kind = Kind::Bool;
    else if (s == "text" && isResult) t.kind = Kind::Text;
    else if (s.rfind("ptr:", 0) == 0) {
      t.kind = Kind::Ptr;
      t.name = identifier(s.substr(4), "class name");
    } else if (s == "str" && isArg && !isOut) t.kind = Kind::Str;
    else if (s == "buffer" && isOut) t.kind = Kind::Buffer;
    else if (s == "ovstring" && isOut) t.kind = Kind::OvString;
    else if (isResult && findStruct(s) != nullptr) {
      t.kind = Kind::StructValue;
      t.name = s;
    } else if (!s.empty() && (s.back() == '*' || s.back() == '&') && isArg && !isOut) {
      t.kind = s.back() == '*' ? Kind::StructPtr : Kind::StructRef;
      t.name = s.substr(0, s.size() - 1);
      if (findStruct(t.name) == nullptr) fail("struct '" + t.name + "' is not declared above");
    } else if (isArg && findStruct(s) != nullptr) {
      t.kind = Kind::StructArg;
      t.name = s;
    } else fail("'" + s + "' is not a kind that may cross here");
    // The chain above accepts status for arguments in general, so the out case has to be refused
    // afterwards.
    if (isOut && (t.kind == Kind::Str || t.kind == Kind::Status))
      fail("'" + s + "' is not a kind that may come out");
    return t;
  }

  // "Name { f64 x; f64 y; }", or a host value "Name = HostClass { f64 x = hostX; ... }"
  void structLine(const std::string& rest) {
    size_t open = rest.find('{');
    size_t close = rest.rfind('}');
    // Taking the first '{' and the last '}' and requiring nothing after it keeps the whole
    // declaration on one line.
    if (open == std::string::npos || close == std::string::npos || close < open || trim(rest.substr(close + 1)) != "")
      fail("a struct is written 'struct Name { kind field; ... }'");
    Struct s;
    s.line = mLine;
    std::string head = trim(rest.substr(0, open));
    // Only the part before the brace is searched, so the '=' of a mapped field does not turn a
    // plain struct into a host value.
    size_t eq = head.find('=');
    if (eq != std::string::npos) {
      s.hostValue = true;
      s.hostName = identifier(trim(head.substr(eq + 1)), "host class name");
      head = trim(head.substr(0, eq));
    }
    s.name = identifier(head, "struct name");
    if (!s.hostValue) s.hostName = s.name;
    if (findStruct(s.name) != nullptr) fail("struct '" + s.name + "' declared twice");
    std::set<std::string> names;
    int align = 1;
    for (const std::string& decl : split(rest.substr(open + 1, close - open - 1), ';')) {
      // Drops the blank item left by the space between the last ';' and the closing brace.
      if (decl.empty()) continue;
      std::vector<std::string> words;
      std::stringstream in(decl);
      for (std::string w; in >> w;) words.push_back(w);
      // The '=' must stand as a word of its own: "f64 x = hostX" splits into four words, "f64
      // x=hostX" into two.
      bool mapped = s.hostValue && words.size() == 4 && words[2] == "=";
      if (words.size() != 2 && !mapped)
        fail(s.hostValue ? "a field of a host value is written 'kind name [= hostMember]'" : "a field is written 'kind name'");
      Field f;
      f.type = type(words[0], true, false);
      f.name = identifier(words[1], "field name");
      if (mapped) f.hostField = words[3];
      if (!names.insert(f.name).second) fail("field '" + f.name + "' declared twice");
      // Of the kinds type() allows in a struct, i32 takes 4 bytes and the others 8; each is
      // aligned to its own size. A new field kind of another width needs a case here.
      int size = f.type.kind == Kind::I32 ? 4 : 8;
      // Rounds the running size up to the field's alignment. For "i32 tag; f64 value", tag sits at
      // 0 and leaves size 4; then (4 + 7) / 8 * 8 = 8 puts value at 8 and the size becomes 16.
      s.size = (s.size + size - 1) / size * size;
      f.offset = s.size;
      s.size += size;
      align = std::max(align, size);
      s.fields.push_back(f);
    }
    if (s.fields.empty()) fail("struct '" + s.name + "' has no fields");
    // Pads the tail to the widest field, so that elements of an array stay aligned: "f64 a; i32 b"
    // ends at 12 and becomes 16.
    s.size = (s.size + align - 1) / align * align;
    mTable.structs.push_back(s);
  }

  // factory HostClass = Managed.Type
  void factoryLine(const std::string& rest) {
    size_t eq = rest.find('=');
    if (eq == std::string::npos) fail("a factory is written 'factory HostClass = Managed.Type'");
    Factory f;
    f.line = mLine;
    f.hostClass = identifier(trim(rest.substr(0, eq)), "host class name");
    f.managedType = qualified(trim(rest.substr(eq + 1)), "managed type");
    // Uniqueness holds for the host class only; several host classes may share one managed type.
    for (const Factory& other : mTable.factories)
      if (other.hostClass == f.hostClass) fail("host class '" + f.hostClass + "' has two factories");
    mTable.factories.push_back(f);
  }

  // enum Name = MACRO_LIST in host/header.h
  void enumLine(const std::string& rest) {
    size_t eq = rest.find('=');
    size_t in = rest.find(" in ");
    if (eq == std::string::npos || in == std::string::npos || in < eq)
      fail("an enum is written 'enum Name = MACRO_LIST in header.h'");
    Enumeration e;
    e.line = mLine;
    e.name = identifier(trim(rest.substr(0, eq)), "enum name");
    e.macro = identifier(trim(rest.substr(eq + 1, in - eq - 1)), "macro name");
    e.header = trim(rest.substr(in + 4));
    for (const Enumeration& other : mTable.enums)
      if (other.name == e.name) fail("enum '" + e.name + "' declared twice");
    // The reader defaults to an empty std::function, and calling that would throw
    // bad_function_call without a line number.
    if (!mReadHeader) fail("no header can be read for enum '" + e.name + "'");
    std::string text;
    try {
      text = mReadHeader(e.header);
    } catch (const std::exception& error) {
      // Rethrows the reader's error as a TableError, so that it names the enum's line in the
      // table.
      fail(error.what());
    }
    e.members = parseMacroList(text, e.macro);
    // An absent macro and a list without a usable entry both come back empty and are reported
    // alike.
    if (e.members.empty()) fail("'" + e.header + "' defines no list " + e.macro);
    mTable.enums.push_back(e);
  }

  // call Owner.Member = hostCall(kind name, ...) -> kind
  // callback Owner.Member(handle owner, kind name, ...) -> kind
  void crossingLine(const std::string& rest, bool callback) {
    // Handles both directions. They differ in the head, where only a call has "= hostCall", and in
    // the arguments: self and out belong to calls, the leading handle to callbacks.
    Crossing c;
    c.callback = callback;
    c.line = mLine;
    size_t open = rest.find('(');
    size_t close = rest.find(')');
    size_t arrow = rest.find("->");
    if (open == std::string::npos || close == std::string::npos || arrow == std::string::npos || close < open ||
        arrow < close)
      fail(callback ? "a callback is written 'callback Class.Member(kind name, ...) -> kind'"
                    : "a call is written 'call Class.Member = hostCall(kind name, ...) -> kind'");
    std::string head = trim(rest.substr(0, open));
    std::string member = head;
    if (!callback) {
      size_t eq = head.find('=');
      if (eq == std::string::npos) fail("a call names its host function after '='");
      member = trim(head.substr(0, eq));
      std::string host = trim(head.substr(eq + 1));
      // "OvRxObject::clone" gives class OvRxObject and function clone. Only one scope is possible,
      // because a second "::" stays in the function name and fails identifier().
      size_t scope = host.find("::");
      if (scope != std::string::npos) {
        c.hostClass = identifier(host.substr(0, scope), "host class name");
        host = host.substr(scope + 2);
      }
      c.hostCall = identifier(host, "host function name");
    }
    size_t dot = member.find('.');
    if (dot == std::string::npos) fail("the managed member is written 'Class.Member'");
    c.owner = identifier(member.substr(0, dot), "class name");
    c.member = identifier(member.substr(dot + 1), "member name");
    // Owner and member form the key for calls and callbacks together, so a managed member cannot
    // be overloaded.
    for (const Crossing& other : mTable.crossings)
      if (other.owner == c.owner && other.member == c.member) fail("'" + member + "' crosses twice");
    std::set<std::string> names;
    std::string params = trim(rest.substr(open + 1, close - open - 1));
    if (!params.empty()) {
      bool first = true;
      for (const std::string& decl : split(params, ',')) {
        std::vector<std::string> words;
        std::stringstream in(decl);
        for (std::string w; in >> w;) words.push_back(w);
        bool isSelf = words.size() == 1 && words[0] == "self";
        if (isSelf && (!first || c.hostClass.empty() || callback))
          fail("'self' is the first argument of a member call 'Class::member(self, ...)'");
        first = false;
        // self is recorded as a flag and left out of params, so code that walks params does not
        // meet it.
        if (isSelf) {
          c.self = true;
          continue;
        }
        // "out i32 count" loses its first word and is then read like any "kind name" pair.
        bool out = words.size() == 3 && words[0] == "out";
        if (out) words.erase(words.begin());
        if (words.size() != 2) fail("an argument is written 'kind name' or 'out kind name'");
        if (out && callback) fail("a callback takes no out-values; its result is its one value out");
        Param p{type(words[0], false, false, out), identifier(words[1], "argument name"), out};
        if (p.name == "result" || p.name == "self") fail("'" + p.name + "' is a name the generator uses");
        if (!names.insert(p.name).second) fail("argument '" + p.name + "' given twice");
        c.params.push_back(p);
      }
    }
    if (callback && (c.params.empty() || c.params[0].type.kind != Kind::Handle))
      fail("a callback's first argument is the handle of its managed owner");
    // The result is always spelled out: "-> void" is valid, but nothing after the arrow fails in
    // type().
    c.result = type(trim(rest.substr(arrow + 2)), false, true);
    mTable.crossings.push_back(c);
  }

  Table& mTable;
  const HeaderReader& mReadHeader;
  int mLine = 0;
};

}  // namespace

// Finds the macro's #define, then reads one entry per line for as long as lines end in a
// backslash. Entries that share a value are all kept, in the order of the list.
std::vector<EnumMember> parseMacroList(const std::string& header, const std::string& macro) {
  std::vector<EnumMember> members;
  std::stringstream in(header);
  std::string line;
  // The opening parenthesis is part of the match, so looking for A_LIST does not stop at
  // A_LIST_EXTRA.
  const std::string head = "#define " + macro + "(";
  bool inside = false;
  while (std::getline(in, line)) {
    std::string text = trim(line);
    if (!inside) {
      inside = text.rfind(head, 0) == 0;
      // Entries are read from the line after the #define onwards.
      continue;
    }
    // The last entry has no backslash, so `more` is noted here but acted on only after the entry
    // has been stored. trim has already removed a carriage return that would hide the backslash.
    bool more = !text.empty() && text.back() == '\\';
    if (more) text = trim(text.substr(0, text.size() - 1));
    // X(Name, value)
    size_t open = text.find('(');
    size_t comma = text.find(',');
    size_t close = text.rfind(')');
    if (open != std::string::npos && comma != std::string::npos && close != std::string::npos && open < comma &&
        comma < close) {
      EnumMember m;
      m.name = trim(text.substr(open + 1, comma - open - 1));
      std::string value = trim(text.substr(comma + 1, close - comma - 1));
      size_t used = 0;
      try {
        // stoll reads decimal and reports how far it got. The whole value must be consumed, so
        // "-2" is taken, while "0x10" stops after one of four characters and the entry is left
        // out.
        m.value = std::stoll(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      // The test for an empty value is needed because a failed conversion sets used to 0, which
      // equals the size of an empty string.
      if (isIdentifier(m.name) && used == value.size() && !value.empty()) members.push_back(m);
    }
    if (!more) break;
  }
  return members;
}

Table parseTable(const std::string& text, const HeaderReader& readHeader) {
  Table table;
  Parser parser(table, readHeader);
  std::stringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) parser.line(++number, line);
  parser.finish();
  return table;
}

}  // namespace abigen
