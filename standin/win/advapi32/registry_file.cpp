// Text form of the registry, UTF-8, one key per section:
//
//   ; lines starting with ';' or '#' are comments
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Maker\App]
//   @=sz:"the default value"
//   "Path"=sz:"C:\\Program Files\\App"
//   "Temp"=expand_sz:"%TEMP%\\app"
//   "List"=multi_sz:"one","two"
//   "Count"=dword:0000002a
//   "Big"=qword:000000010000002a
//   "Blob"=hex:00,ff,10
//   "Odd"=hex(1):41,00
//
// Sections name keys by full path from HKEY_LOCAL_MACHINE or HKEY_USERS;
// every key has one, so empty keys survive. In a section name the characters
// '%', control characters and unpaired surrogates are written %XXXX (UTF-16
// code unit in hex). Quoted strings escape \\ \" \n \r \t and write other
// such characters as \uXXXX. Data that the typed forms cannot give back byte
// for byte (a string without its terminator, a DWORD of 3 bytes...) is
// written as hex(type).
#include <cstdint>
#include <cstdio>

#include "standin/common/text.h"
#include "standin/win/advapi32/registry_tree.h"
#include "win/registry.h"

namespace standin::win::reg {
namespace {

// Turns the registry tree into text and back. Writing walks both roots depth first and tries a
// typed form for each value's data, falling back to hex when that form would lose something.
// Reading goes line by line: a section line sets the current key and the value lines after it go
// into that key. The first bad line ends the reading, with its number in the message and the tree
// left partly filled. Both directions rely on the same escaping and terminator rules, so a change
// on one side needs its match on the other.
bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Positions of UTF-16 units that are not part of a surrogate pair.
std::vector<bool> unpaired(std::u16string_view s) {
  std::vector<bool> lone(s.size(), false);
  for (size_t i = 0; i < s.size(); ++i) {
    // A high surrogate counts as paired only when a low one follows at once. The extra step then
    // skips that low half, which would otherwise be marked as lone: D83D DE00 D800 marks just the
    // last unit.
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      ++i;
    } else if (isSurrogate(s[i])) {
      lone[i] = true;
    }
  }
  return lone;
}

std::string hex4(char16_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
  return buf;
}

bool isControl(char16_t c) { return c < 0x20 || c == 0x7F; }

// Appends text to out as UTF-8, with escape(c) deciding what a special unit becomes.
template <typename Escape>
void appendEscaped(std::string& out, std::u16string_view s, Escape escape) {
  const std::vector<bool> lone = unpaired(s);
  // Plain units are collected and converted together, because a surrogate pair converted one unit
  // at a time could not become one UTF-8 character.
  std::u16string run;
  for (size_t i = 0; i < s.size(); ++i) {
    std::string special = escape(s[i], lone[i]);
    if (special.empty()) {
      run += s[i];
      continue;
    }
    out += standin::toUtf8(run);
    run.clear();
    out += special;
  }
  out += standin::toUtf8(run);
}

void appendKeyName(std::string& out, std::u16string_view name) {
  appendEscaped(out, name, [](char16_t c, bool lone) {
    // '%' is escaped too, or a literal one would be read back as the start of an escape: "100%"
    // becomes "100%0025". A ']' stays as it is, since the reader takes only the last character of
    // the line as the closing bracket.
    return (c == u'%' || isControl(c) || lone) ? "%" + hex4(c) : std::string();
  });
}

void appendQuoted(std::string& out, std::u16string_view s) {
  out += '"';
  appendEscaped(out, s, [](char16_t c, bool lone) -> std::string {
    // Line breaks must not reach the file raw, because parseRegistry splits the text at '\n'
    // before it looks at quotes.
    switch (c) {
      case u'\\':
        return "\\\\";
      case u'"':
        return "\\\"";
      case u'\n':
        return "\\n";
      case u'\r':
        return "\\r";
      case u'\t':
        return "\\t";
      default:
        return (isControl(c) || lone) ? "\\u" + hex4(c) : std::string();
    }
  });
  out += '"';
}

// The data as UTF-16 units, when it is a whole number of them.
bool units(const std::vector<BYTE>& data, std::u16string& out) {
  if (data.size() % 2) return false;
  out.resize(data.size() / 2);
  // Low byte first, so the bytes 41 00 give the unit 0x0041.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return true;
}

uint64_t littleEndian(const std::vector<BYTE>& data) {
  uint64_t v = 0;
  // Starts at the last byte, the most significant one: 2A 00 00 00 gives 0x2A. The result holds
  // eight bytes, and the callers check for four or eight first.
  for (size_t i = data.size(); i-- > 0;) v = (v << 8) | data[i];
  return v;
}

// Typed form of a value's data, or false when only hex gives it back exactly.
bool appendTyped(std::string& out, const Value& v) {
  std::u16string s;
  char buf[32];
  switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      // Exactly one NUL, at the very end, is what the reader puts back. "a" NUL "b" NUL has an
      // earlier one and goes to hex. Nothing is added to out before the checks pass, so the caller
      // can still write another form.
      if (!units(v.data, s) || s.empty() || s.back() != 0 || s.find(u'\0') != s.size() - 1) return false;
      out += v.type == REG_SZ ? "sz:" : "expand_sz:";
      appendQuoted(out, std::u16string_view(s).substr(0, s.size() - 1));
      return true;
    case REG_MULTI_SZ: {
      // s1 NUL s2 NUL ... sk NUL NUL with every string non-empty; no strings is one NUL.
      if (!units(v.data, s) || s.empty() || s.back() != 0) return false;
      if (s.size() > 1 && s[0] == 0) return false;
      // The bound leaves out the last two units, whose NULs end the list. A NUL pair before them
      // would be an empty string, which the reader refuses.
      for (size_t i = 0; i + 2 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0) return false;
      }
      if (s.size() > 1 && s[s.size() - 2] != 0) return false;
      out += "multi_sz:";
      size_t start = 0;
      // For "one" NUL "two" NUL NUL, 9 units, start goes 0, 4, 8 and the loop ends before the last
      // NUL. A single NUL gives no strings, just "multi_sz:".
      while (start + 1 < s.size()) {
        const size_t end = s.find(u'\0', start);
        if (start) out += ',';
        appendQuoted(out, std::u16string_view(s).substr(start, end - start));
        start = end + 1;
      }
      return true;
    }
    case REG_DWORD:
      if (v.data.size() != 4) return false;
      std::snprintf(buf, sizeof buf, "dword:%08llx", static_cast<unsigned long long>(littleEndian(v.data)));
      out += buf;
      return true;
    case REG_QWORD:
      if (v.data.size() != 8) return false;
      std::snprintf(buf, sizeof buf, "qword:%016llx", static_cast<unsigned long long>(littleEndian(v.data)));
      out += buf;
      return true;
    default:
      return false;
  }
}

void appendValue(std::string& out, const Value& v) {
  // The default value has an empty name. A value really named "@" is written in quotes and so
  // stays distinct.
  if (v.name.empty()) {
    out += '@';
  } else {
    appendQuoted(out, v.name);
  }
  out += '=';
  if (appendTyped(out, v)) return;
  char buf[32];
  if (v.type == REG_BINARY) {
    out += "hex:";
  } else {
    std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
    out += buf;
  }
  for (size_t i = 0; i < v.data.size(); ++i) {
    // The comma goes before every byte but the first. Empty data leaves nothing after the colon,
    // which the reader takes as no bytes.
    std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", v.data[i]);
    out += buf;
  }
}

void appendKey(std::string& out, const Key& key, const std::string& path) {
  const bool root = key.parent == nullptr;
  // A root without values needs no section, since emptyTree() gives the reader both roots. Any
  // other key gets one even when it holds nothing, or it would be lost.
  if (!root || !key.values.empty()) {
    out += "\n[" + path + "]\n";
    for (const Value& v : key.values) {
      appendValue(out, v);
      out += '\n';
    }
  }
  for (const auto& sub : key.subkeys) {
    // The path so far is already escaped, so only the new name goes through appendKeyName.
    // Escaping the whole path again would turn each '%' into "%0025".
    std::string subPath = path + "\\";
    appendKeyName(subPath, sub->name);
    appendKey(out, *sub, subPath);
  }
}

// ---- Reading ----

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads 1..maxDigits hex digits at text[pos]; exactly maxDigits when exact.
bool readHex(std::string_view text, size_t& pos, size_t maxDigits, bool exact, uint64_t& value) {
  size_t n = 0;
  value = 0;
  while (pos < text.size() && n < maxDigits && hexDigit(text[pos]) >= 0) {
    value = (value << 4) | static_cast<uint64_t>(hexDigit(text[pos++]));
    ++n;
  }
  // Stopping at maxDigits is no failure: of "123456789" with a limit of 8, the 9 is left at pos,
  // and the caller has to check for such a rest.
  return exact ? n == maxDigits : n > 0;
}

// Holds what must survive from one line to the next: the current key and the line number for
// messages. The tree and the message belong to the caller and must outlive the parser.
class Parser {
 public:
  Parser(Tree& tree, std::string& message) : tree_(tree), message_(message) {}

  bool line(std::string_view text, size_t number) {
    number_ = number;
    // Bytes that are not valid UTF-8 do not survive the trip through UTF-16 unchanged. The test
    // comes before the comment check, so it covers comment lines as well.
    if (standin::toUtf8(standin::fromUtf8(text)) != text) return fail("not UTF-8");
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.empty() || text[0] == ';' || text[0] == '#') return true;
    if (text[0] == '[') return section(text);
    return value(text);
  }

 private:
  bool fail(const std::string& what) {
    message_ = "line " + std::to_string(number_) + ": " + what;
    return false;
  }

  bool section(std::string_view text) {
    // This also refuses a lone "[", so the text has at least two characters when the brackets are
    // cut off below.
    if (text.back() != ']') return fail("section name without closing ']'");
    std::vector<std::u16string> parts;
    const std::string_view path = text.substr(1, text.size() - 2);
    size_t start = 0;
    for (;;) {
      // The path is split before its parts are unescaped, so a "\" written as %005C cannot act as
      // a separator; unescapeKeyName refuses it. Empty parts, as from a doubled or trailing "\",
      // are refused there too.
      const size_t end = path.find('\\', start);
      std::u16string part;
      if (!unescapeKeyName(path.substr(start, end == std::string_view::npos ? end : end - start), part)) {
        return fail("bad key name in section name");
      }
      parts.push_back(std::move(part));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    std::shared_ptr<Key> key;
    if (standin::equalNoCase(parts[0], u"HKEY_LOCAL_MACHINE")) {
      key = tree_.machine;
    } else if (standin::equalNoCase(parts[0], u"HKEY_USERS")) {
      key = tree_.users;
    } else {
      return fail("section outside HKEY_LOCAL_MACHINE and HKEY_USERS");
    }
    for (size_t i = 1; i < parts.size(); ++i) {
      key = key->add(parts[i]);
      if (!key) return fail("keys nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    current_ = key;
    return true;
  }

  // A key name: not empty, %XXXX escapes, no NUL or "\".
  static bool unescapeKeyName(std::string_view text, std::u16string& out) {
    const std::u16string in = standin::fromUtf8(text);
    for (size_t i = 0; i < in.size(); ++i) {
      char16_t c = in[i];
      if (c == u'%') {
        // Four more units must follow the '%': "%0025" passes with 4 < 5, while "%002" fails.
        if (i + 4 >= in.size()) return false;
        c = 0;
        for (size_t k = 1; k <= 4; ++k) {
          // The cast keeps only the low byte, so without the range check U+0131 would pass as the
          // digit '1'.
          const int d = in[i + k] < 0x80 ? hexDigit(static_cast<char>(in[i + k])) : -1;
          if (d < 0) return false;
          c = static_cast<char16_t>((c << 4) | d);
        }
        i += 4;
      }
      if (c == 0 || c == u'\\') return false;
      out += c;
    }
    return !out.empty();
  }

  // A quoted string at text[pos], which ends just after its closing quote.
  bool quoted(std::string_view text, size_t& pos, std::u16string& out) {
    if (pos >= text.size() || text[pos] != '"') return fail("expected '\"'");
    ++pos;
    // Collects raw UTF-8 bytes so that a character of several bytes is converted whole. Quotes and
    // backslashes are ASCII and cannot occur inside such a character.
    std::string run;
    auto flush = [&] {
      out += standin::fromUtf8(run);
      run.clear();
    };
    while (pos < text.size() && text[pos] != '"') {
      if (text[pos] != '\\') {
        run += text[pos++];
        continue;
      }
      // A backslash at the end of the text leaves the loop and is reported as a string without its
      // closing quote.
      if (++pos >= text.size()) break;
      flush();
      switch (text[pos++]) {
        case '\\':
          out += u'\\';
          break;
        case '"':
          out += u'"';
          break;
        case 'n':
          out += u'\n';
          break;
        case 'r':
          out += u'\r';
          break;
        case 't':
          out += u'\t';
          break;
        case 'u': {
          uint64_t c = 0;
          if (!readHex(text, pos, 4, true, c)) return fail("bad \\u escape");
          // The unit is added as it is, which lets a lone surrogate come back although UTF-8
          // cannot hold one.
          out += static_cast<char16_t>(c);
          break;
        }
        default:
          return fail("unknown escape in string");
      }
    }
    if (pos >= text.size()) return fail("string without closing '\"'");
    flush();
    ++pos;
    return true;
  }

  static void appendUnits(std::vector<BYTE>& data, std::u16string_view s) {
    for (char16_t c : s) {
      data.push_back(static_cast<BYTE>(c & 0xFF));
      data.push_back(static_cast<BYTE>(c >> 8));
    }
  }

  bool value(std::string_view text) {
    if (!current_) return fail("value outside a section");
    size_t pos = 0;
    std::u16string name;
    if (text[0] == '@') {
      pos = 1;
    } else if (!quoted(text, pos, name)) {
      return false;
    } else if (name.find(u'\0') != std::u16string::npos) {
      return fail("NUL in a value name");
    }
    if (pos >= text.size() || text[pos] != '=') return fail("expected '=' after the value name");
    const std::string_view rest = text.substr(pos + 1);
    // The first colon ends the type, so colons in the data, as in "C:\\App", do no harm.
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return fail("expected type: before the data");
    const std::string_view type = rest.substr(0, colon);
    const std::string_view data = rest.substr(colon + 1);

    Value v{name, 0, {}};
    if (type == "sz" || type == "expand_sz") {
      v.type = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
      std::u16string s;
      size_t p = 0;
      if (!quoted(data, p, s)) return false;
      if (p != data.size()) return fail("text after the string");
      appendUnits(v.data, s);
      appendUnits(v.data, std::u16string(1, u'\0'));
    } else if (type == "multi_sz") {
      v.type = REG_MULTI_SZ;
      for (size_t p = 0; p < data.size();) {
        std::u16string s;
        // p is 0 only before the first string, so later ones need a comma. After a trailing comma
        // quoted() finds no text and fails.
        if (p && data[p++] != ',') return fail("expected ',' between strings");
        if (!quoted(data, p, s)) return false;
        if (s.empty()) return fail("empty string in multi_sz");
        appendUnits(v.data, s);
        appendUnits(v.data, std::u16string(1, u'\0'));
      }
      appendUnits(v.data, std::u16string(1, u'\0'));
    } else if (type == "dword" || type == "qword") {
      const size_t bytes = type == "dword" ? 4 : 8;
      v.type = type == "dword" ? REG_DWORD : REG_QWORD;
      uint64_t n = 0;
      size_t p = 0;
      // Fewer digits are fine, so "dword:1" is 1. The check of p refuses leftover text, such as a
      // ninth digit.
      if (!readHex(data, p, bytes * 2, false, n) || p != data.size()) return fail("bad number");
      for (size_t i = 0; i < bytes; ++i) v.data.push_back(static_cast<BYTE>(n >> (8 * i)));
    } else if (type == "hex" || type.starts_with("hex(")) {
      v.type = REG_BINARY;
      if (type != "hex") {
        uint64_t t = 0;
        size_t p = 4;
        // Reading starts after "hex(", and just the ')' may remain: for "hex(1)" p ends at 5 of 6.
        if (!readHex(type, p, 8, false, t) || p + 1 != type.size() || type.back() != ')') return fail("bad hex(type)");
        v.type = static_cast<DWORD>(t);
      }
      for (size_t p = 0; p < data.size();) {
        uint64_t b = 0;
        if (p && data[p++] != ',') return fail("expected ',' between bytes");
        if (!readHex(data, p, 2, true, b)) return fail("bad byte");
        v.data.push_back(static_cast<BYTE>(b));
      }
    } else {
      return fail("unknown value type '" + std::string(type) + "'");
    }
    // Checked before setValue, which would otherwise take the later line over the earlier one
    // without a word.
    if (current_->findValue(v.name)) return fail("value given twice");
    current_->setValue(v.name, v.type, std::move(v.data));
    return true;
  }

  Tree& tree_;
  std::string& message_;
  std::shared_ptr<Key> current_;
  size_t number_ = 0;
};

}  // namespace

std::string formatRegistry(const Tree& tree) {
  std::string out = "; Registry of the Windows stand-in\n";
  appendKey(out, *tree.machine, "HKEY_LOCAL_MACHINE");
  appendKey(out, *tree.users, "HKEY_USERS");
  return out;
}

bool parseRegistry(std::string_view text, Tree& tree, std::string& message) {
  // Clears the caller's tree before anything is read, so its old content is gone even when parsing
  // fails.
  tree = emptyTree();
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Parser parser(tree, message);
  for (size_t number = 1;; ++number) {
    const size_t end = text.find('\n');
    // The last line is parsed before the end is noticed, with or without a '\n' behind it. A final
    // '\n' yields one more empty line, which is accepted.
    if (!parser.line(text.substr(0, end), number)) return false;
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end + 1);
  }
}

}  // namespace standin::win::reg
