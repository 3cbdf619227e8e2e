// The structure check of XML text (tags, references, DOCTYPE policy), the
// pugixml parse and the building of our tree from it.
#include "standin/msxml/parse.h"

#include <pugixml.hpp>
#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <set>
#include <string>
#include <vector>

#include "standin/common/text.h"
#include "standin/msxml/dom_util.h"
#include "standin/msxml/tree.h"
#include "win/stringapi.h"

namespace standin::msxml {
namespace {

// Error codes of the platform's parser.
constexpr HRESULT kMissingEquals = HF_HRESULT(0xC00CE501);
constexpr HRESULT kMissingQuote = HF_HRESULT(0xC00CE502);
constexpr HRESULT kBadStartNameChar = HF_HRESULT(0xC00CE504);
constexpr HRESULT kBadNameChar = HF_HRESULT(0xC00CE505);
constexpr HRESULT kBadCharInString = HF_HRESULT(0xC00CE506);
constexpr HRESULT kBadCharData = HF_HRESULT(0xC00CE508);
constexpr HRESULT kExpectingTagEnd = HF_HRESULT(0xC00CE50A);
constexpr HRESULT kMissingSemicolon = HF_HRESULT(0xC00CE50B);
constexpr HRESULT kUnexpectedWhitespace = HF_HRESULT(0xC00CE50E);
constexpr HRESULT kInvalidUnicode = HF_HRESULT(0xC00CE515);
constexpr HRESULT kUnexpectedEndTag = HF_HRESULT(0xC00CE552);
constexpr HRESULT kUnclosedTag = HF_HRESULT(0xC00CE553);
constexpr HRESULT kDuplicateAttribute = HF_HRESULT(0xC00CE554);
constexpr HRESULT kMultipleRoots = HF_HRESULT(0xC00CE555);
constexpr HRESULT kInvalidAtRootLevel = HF_HRESULT(0xC00CE556);
constexpr HRESULT kBadXmlDeclaration = HF_HRESULT(0xC00CE557);
constexpr HRESULT kMissingRoot = HF_HRESULT(0xC00CE558);
constexpr HRESULT kUnclosedInstruction = HF_HRESULT(0xC00CE55D);
constexpr HRESULT kUnclosedStartTag = HF_HRESULT(0xC00CE55E);
constexpr HRESULT kUnclosedString = HF_HRESULT(0xC00CE560);
constexpr HRESULT kUnclosedComment = HF_HRESULT(0xC00CE561);
constexpr HRESULT kUnclosedDeclaration = HF_HRESULT(0xC00CE562);
constexpr HRESULT kUnclosedCData = HF_HRESULT(0xC00CE564);
constexpr HRESULT kEndTagMismatch = HF_HRESULT(0xC00CE56D);
constexpr HRESULT kInvalidEncoding = HF_HRESULT(0xC00CE56E);
constexpr HRESULT kInvalidSwitch = HF_HRESULT(0xC00CE56F);
constexpr HRESULT kMissingEntity = HF_HRESULT(0xC00CE57C);
constexpr HRESULT kDoctypeOutsideProlog = HF_HRESULT(0xC00CE57E);
constexpr HRESULT kDuplicateDoctype = HF_HRESULT(0xC00CE581);
constexpr HRESULT kDtdProhibited = HF_HRESULT(0xC00CE5E7);

constexpr size_t kMaxDepth = 1024;

// Whether the text has the ASCII `prefix` at `at` (the text is UTF-16 or UTF-8).
template <class Char>
bool startsWith(std::basic_string_view<Char> text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (size_t k = 0; k < prefix.size(); ++k)
    if (text[at + k] != static_cast<Char>(prefix[k])) return false;
  return true;
}

// Where the ASCII `what` is first found from `from`; npos when it is not.
template <class Char>
size_t findAscii(std::basic_string_view<Char> text, std::string_view what, size_t from) {
  for (size_t at = text.find(static_cast<Char>(what[0]), from); at != std::basic_string_view<Char>::npos;
       at = text.find(static_cast<Char>(what[0]), at + 1))
    if (startsWith(text, at, what)) return at;
  return std::basic_string_view<Char>::npos;
}

// A unit as a number: UTF-8 bytes are read unsigned.
inline unsigned unitOf(char16_t c) { return c; }
inline unsigned unitOf(char c) { return static_cast<unsigned char>(c); }

// Whether a name equals the lower-case ASCII `word`, ignoring ASCII case.
template <class Char>
bool equalsAsciiNoCase(std::basic_string_view<Char> name, std::string_view word) {
  if (name.size() != word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    unsigned c = unitOf(name[k]);
    if (c >= 'A' && c <= 'Z') c += 32;
    if (c != static_cast<unsigned char>(word[k])) return false;
  }
  return true;
}

template <class Char>
bool equalsAscii(std::basic_string_view<Char> name, std::string_view word) {
  return name.size() == word.size() && startsWith(name, 0, word);
}

// Names in messages: UTF-8 views are widened.
std::u16string wide(std::u16string_view text) { return std::u16string(text); }
std::u16string wide(std::string_view text) { return standin::fromUtf8(text); }

// Classes of the ASCII characters, looked up in the check's inner loops.
enum : unsigned char { kNameChar = 1, kValueStop = 2, kTextStop = 4 };
constexpr std::array<unsigned char, 128> kAsciiClasses = [] {
  std::array<unsigned char, 128> classes{};
  for (int c = 0; c < 128; ++c) {
    bool name = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                c == ':' || c == '.' || c == '-';
    // What ends a run of an attribute value, and of text inside the root.
    bool valueStop = c == '<' || c == '&' || c == '"' || c == '\'';
    bool textStop = c == '<' || c == '&' || c == ']';
    classes[c] = static_cast<unsigned char>((name ? kNameChar : 0) | (valueStop ? kValueStop : 0) |
                                            (textStop ? kTextStop : 0));
  }
  return classes;
}();

template <class Char>
bool hasClass(Char unit, unsigned char mask) {
  unsigned c = unitOf(unit);
  return c < 128 && (kAsciiClasses[c] & mask);
}

// The first place from `at` that holds a unit of the class (the end when
// none does). UTF-8 is scanned sixteen bytes at a time: bytes from 0x80 on
// are never of a class, as units from 128 on are not.
template <unsigned char kClass>
size_t findClass(std::u16string_view text, size_t at) {
  while (at < text.size() && !hasClass(text[at], kClass)) ++at;
  return at;
}
template <unsigned char kClass>
size_t findClass(std::string_view text, size_t at) {
#if defined(__SSE2__)
  const char* data = text.data();
  auto equal = [](__m128i block, char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
  while (at + 16 <= text.size()) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    __m128i found = _mm_or_si128(equal(block, '<'), equal(block, '&'));
    if constexpr (kClass == kTextStop) found = _mm_or_si128(found, equal(block, ']'));
    if constexpr (kClass == kValueStop) found = _mm_or_si128(found, _mm_or_si128(equal(block, '"'), equal(block, '\'')));
    if (int mask = _mm_movemask_epi8(found)) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    at += 16;
  }
#endif
  while (at < text.size() && !hasClass(text[at], kClass)) ++at;
  return at;
}

// Whether the unit at `at` continues a name: in UTF-16 every unit from
// U+00B7 on; in UTF-8 every byte of a character from U+00B7 on (those below
// are C2 80 to C2 B6).
inline bool isNameCharAt(std::u16string_view text, size_t at) {
  char16_t c = text[at];
  return c < 128 ? (kAsciiClasses[c] & kNameChar) != 0 : c >= 0xB7;
}
// UTF-8 bytes that continue a name: 1 always, 2 (C2) only before a byte from B7.
constexpr std::array<unsigned char, 256> kUtf8NameBytes = [] {
  std::array<unsigned char, 256> bytes{};
  for (int c = 0; c < 256; ++c)
    bytes[c] = c < 128 ? ((kAsciiClasses[c] & kNameChar) ? 1 : 0) : c == 0xC2 ? 2 : 1;
  return bytes;
}();
inline bool isNameCharAt(std::string_view text, size_t at) {
  unsigned char kind = kUtf8NameBytes[unitOf(text[at])];
  return kind == 1 || (kind == 2 && (at + 1 >= text.size() || unitOf(text[at + 1]) >= 0xB7));
}
// Whether the unit at `at` may start a name: a letter, '_', ':' or a
// character from U+00C0 on (in UTF-8, a lead byte from C3 on).
inline bool isNameStartAt(std::u16string_view text, size_t at) { return isXmlName(text.substr(at, 1)); }
inline bool isNameStartAt(std::string_view text, size_t at) {
  unsigned c = unitOf(text[at]);
  if (c >= 0x80) return c >= 0xC3;
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

constexpr size_t kShortNameList = 16;

// Adds the name to those of a start tag: false when it is there already.
template <class View>
bool firstOfItsName(std::vector<View>& names, std::set<View>& many, View name) {
  if (names.size() < kShortNameList) {
    for (View seen : names)
      if (seen == name) return false;
    names.push_back(name);
    if (names.size() == kShortNameList) many.insert(names.begin(), names.end());
    return true;
  }
  return many.insert(name).second;
}

// Walks the text once for what pugixml does not check: tag nesting and
// names, references, attribute syntax and duplicates, the place and policy of
// the DOCTYPE, text outside the root. Over UTF-8 (clean, as validUtf8 tells)
// it fails where it fails over the same text in UTF-16, but its failure's
// position and message are for UTF-16 only.
template <class Char>
class StructureCheck {
 public:
  using View = std::basic_string_view<Char>;
  StructureCheck(View text, bool prohibitDtd) : text_(text), prohibitDtd_(prohibitDtd) {}

  // The DOCTYPE's text between "<!DOCTYPE" and its ">"; empty when there is none.
  View doctypeText() const { return doctype_; }

  bool run(ParseFailure& failure) {
    failure_ = &failure;
    size_t i = 0;
    while (i < text_.size()) {
      if (text_[i] == u'<') {
        if (!markup(i)) return false;
      } else if (text_[i] == u'&') {
        if (open_.empty()) return fail(kInvalidAtRootLevel, u"Invalid at the top level of the document.", i);
        if (!reference(i)) return false;
      } else {
        if (open_.empty() && !isXmlSpace(text_[i]))
          return fail(kInvalidAtRootLevel, u"Invalid at the top level of the document.", i);
        if (text_[i] == u']' && startsWith(text_, i, "]]>"))
          return fail(kBadCharData, u"The literal string ']]>' is not allowed in element content.", i);
        ++i;
        // Text inside the root: on to the next character that matters there.
        if (!open_.empty()) {
          const View text = text_;
          i = findClass<kTextStop>(text, i);
        }
      }
    }
    if (!open_.empty()) {
      std::u16string names;
      for (View name : open_) {
        if (!names.empty()) names += u", ";
        names += wide(name);
      }
      return fail(kUnclosedTag, u"The following tags were not closed: " + names + u".", text_.size());
    }
    if (!rootSeen_) return fail(kMissingRoot, u"XML document must have a top level element.", text_.size());
    return true;
  }

 private:
  bool fail(HRESULT code, std::u16string reason, size_t at) {
    failure_->code = code;
    failure_->reason = std::move(reason) + u"\r\n";
    LONG line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < at && i < text_.size(); ++i) {
      if (text_[i] == u'\n' || (text_[i] == u'\r' && (i + 1 >= text_.size() || text_[i + 1] != u'\n'))) {
        ++line;
        lineStart = i + 1;
      }
    }
    failure_->line = line;
    failure_->linepos = static_cast<LONG>(at - lineStart + 1);
    return false;
  }

  // Skips to the end of a construct that ends with `end`.
  bool skipPast(size_t& i, std::string_view end, HRESULT code, std::u16string_view reason) {
    size_t found = findAscii(text_, end, i);
    if (found == View::npos) return fail(code, std::u16string(reason), i);
    i = found + end.size();
    return true;
  }

  // A view into the text: names are compared, and copied only for messages.
  [[gnu::always_inline]] View readName(size_t& i) {
    const View text = text_;
    size_t start = i, end = i;
    while (end < text.size() && isNameCharAt(text, end)) ++end;
    i = end;
    return text.substr(start, end - start);
  }

  void skipSpaces(size_t& i) {
    const View text = text_;
    size_t end = i;
    while (end < text.size() && isXmlSpace(text[end])) ++end;
    i = end;
  }

  bool markup(size_t& i) {
    size_t start = i;
    // Most markup is tags: they start with a name character, or "/" for an end tag.
    if (i + 1 < text_.size() && text_[i + 1] != u'!' && text_[i + 1] != u'?' && text_[i + 1] != u'/')
      return startTag(i);
    if (i + 1 < text_.size() && text_[i + 1] == u'/') return endTag(i);
    if (startsWith(text_, i, "<!--")) return skipPast(i, "-->", kUnclosedComment, u"A comment was not closed.");
    if (startsWith(text_, i, "<![CDATA[")) {
      if (open_.empty()) return fail(kInvalidAtRootLevel, u"Invalid at the top level of the document.", i);
      return skipPast(i, "]]>", kUnclosedCData, u"A CDATA section was not closed.");
    }
    if (startsWith(text_, i, "<!DOCTYPE")) return doctype(i);
    if (startsWith(text_, i, "<!"))
      return fail(kBadStartNameChar, u"A name was started with an invalid character.", i + 2);
    if (startsWith(text_, i, "<?")) {
      size_t target = i + 2;
      View name = readName(target);
      if (equalsAsciiNoCase(name, "xml")) {
        for (size_t j = 0; j < start; ++j)
          if (!isXmlSpace(text_[j])) return fail(kBadXmlDeclaration, u"Invalid xml declaration.", start);
      }
      return skipPast(i, "?>", kUnclosedInstruction, u"A processing instruction was not closed.");
    }
    return startTag(i);
  }

  // From the quote at i to the one that closes the literal; false when none does.
  bool skipLiteral(size_t& i) const {
    size_t close = text_.find(text_[i], i + 1);
    if (close == View::npos) return false;
    i = close;
    return true;
  }

  // The DOCTYPE: its name and external id, then an internal subset of
  // markup declarations, instructions, comments and white space.
  bool doctype(size_t& i) {
    size_t start = i;
    if (rootSeen_) return fail(kDoctypeOutsideProlog, u"Cannot have a DOCTYPE declaration outside of a prolog.", i);
    if (doctypeSeen_) return fail(kDuplicateDoctype, u"Cannot have multiple DOCTYPE declarations.", i);
    if (prohibitDtd_) return fail(kDtdProhibited, u"DTD is prohibited.", i);
    doctypeSeen_ = true;
    bool subsetRead = false;
    for (i += 9; i < text_.size(); ++i) {
      Char c = text_[i];
      if (c == u'"' || c == u'\'') {
        if (!skipLiteral(i)) break;
      } else if (c == u'[' && !subsetRead) {
        ++i;
        if (!internalSubset(i)) return false;
        subsetRead = true;
        --i;
      } else if (c == u'>') {
        doctype_ = text_.substr(start + 9, i - start - 9);
        ++i;
        return true;
      } else if (subsetRead && !isXmlSpace(c)) {
        return fail(kExpectingTagEnd, u"The character '>' was expected.", i);
      }
    }
    return fail(kUnclosedDeclaration, u"A declaration was not closed.", start);
  }

  // From after "[" to after the "]" that ends the subset.
  bool internalSubset(size_t& i) {
    while (i < text_.size()) {
      Char c = text_[i];
      if (isXmlSpace(c)) {
        ++i;
      } else if (c == u']') {
        ++i;
        return true;
      } else if (startsWith(text_, i, "<!--")) {
        if (!skipPast(i, "-->", kUnclosedComment, u"A comment was not closed.")) return false;
      } else if (startsWith(text_, i, "<?")) {
        if (!skipPast(i, "?>", kUnclosedInstruction, u"A processing instruction was not closed.")) return false;
      } else if (startsWith(text_, i, "<!ENTITY")) {
        return fail(kDtdProhibited, u"Entity declarations are not processed.", i);
      } else if (startsWith(text_, i, "<!")) {
        if (!markupDeclaration(i)) return false;
      } else if (c == u'%') {
        size_t at = i++;
        std::u16string name = wide(readName(i));
        return fail(kMissingEntity, u"Reference to undefined entity '" + name + u"'.", at);
      } else {
        return fail(kBadStartNameChar, u"A name was started with an invalid character.", i);
      }
    }
    return fail(kUnclosedDeclaration, u"A declaration was not closed.", i);
  }

  // "<!NAME ...>" of the subset, with quoted literals that may hold ">".
  bool markupDeclaration(size_t& i) {
    size_t start = i;
    for (i += 2; i < text_.size(); ++i) {
      Char c = text_[i];
      if (c == u'"' || c == u'\'') {
        if (!skipLiteral(i)) break;
      } else if (c == u'<') {
        return fail(kBadStartNameChar, u"A name was started with an invalid character.", i);
      } else if (c == u'>') {
        ++i;
        return true;
      }
    }
    return fail(kUnclosedDeclaration, u"A declaration was not closed.", start);
  }

  bool endTag(size_t& i) {
    size_t start = i;
    i += 2;
    View name = readName(i);
    skipSpaces(i);
    if (i >= text_.size() || text_[i] != u'>') return fail(kExpectingTagEnd, u"The character '>' was expected.", i);
    ++i;
    if (open_.empty()) return fail(kUnexpectedEndTag, u"End tag was not expected at this location.", start);
    if (name != open_.back())
      return fail(kEndTagMismatch,
                  u"End tag '" + wide(name) + u"' does not match the start tag '" +
                      wide(open_.back()) + u"'.",
                  start + 2);
    open_.pop_back();
    return true;
  }

  bool startTag(size_t& i) {
    size_t start = i;
    ++i;
    if (i >= text_.size() || !isNameStartAt(text_, i))
      return fail(kBadStartNameChar, u"A name was started with an invalid character.", i);
    View name = readName(i);
    if (open_.empty()) {
      if (rootSeen_) return fail(kMultipleRoots, u"Only one top level element is allowed in an XML document.", start);
      rootSeen_ = true;
    }
    // The names so far: a short list searched in turn, and a set once the
    // tag has many (an element may have thousands).
    std::vector<View>& names = tagNames_;
    std::set<View>& manyNames = manyTagNames_;
    names.clear();
    manyNames.clear();
    while (true) {
      bool spaced = i < text_.size() && isXmlSpace(text_[i]);
      skipSpaces(i);
      if (i >= text_.size()) return fail(kUnclosedStartTag, u"A start tag was not closed.", start);
      if (text_[i] == u'>') {
        ++i;
        open_.push_back(name);
        if (open_.size() > kMaxDepth) return fail(E_FAIL, u"Elements are nested too deeply.", start);
        return true;
      }
      if (startsWith(text_, i, "/>")) {
        i += 2;
        return true;
      }
      if (!spaced) return fail(kBadNameChar, u"A name contained an invalid character.", i);
      size_t at = i;
      View attribute = readName(i);
      if (attribute.empty()) return fail(kBadStartNameChar, u"A name was started with an invalid character.", i);
      if (!firstOfItsName(names, manyNames, attribute)) return fail(kDuplicateAttribute, u"Duplicate attribute.", at);
      skipSpaces(i);
      if (i >= text_.size() || text_[i] != u'=')
        return fail(kMissingEquals, u"Missing equals sign between attribute and attribute value.", i);
      ++i;
      skipSpaces(i);
      if (i >= text_.size() || (text_[i] != u'"' && text_[i] != u'\''))
        return fail(kMissingQuote, u"A string literal was expected, but no opening quotation mark was found.", i);
      Char quote = text_[i++];
      // A local copy of the text and the place: writes through i could
      // otherwise alias the view and make every step reload it.
      const View text = text_;
      size_t k = i;
      while (k < text.size() && text[k] != quote) {
        if (text[k] == u'<') return fail(kBadCharInString, u"A string literal contained an invalid character.", k);
        if (text[k] == u'&') {
          if (!reference(k)) return false;
        } else {
          ++k;
          // A run of characters that neither end the value nor need a look.
          k = findClass<kValueStop>(text, k);
        }
      }
      i = k;
      if (i >= text_.size()) return fail(kUnclosedString, u"A string literal was not closed.", at);
      ++i;
    }
  }

  // "&name;" of a predefined entity or "&#n;" / "&#xh;" of a character.
  bool reference(size_t& i) {
    size_t start = i++;
    if (i < text_.size() && text_[i] == u'#') {
      bool hex = ++i < text_.size() && text_[i] == u'x';
      if (hex) ++i;
      unsigned long code = 0;
      size_t digits = 0;
      for (; i < text_.size() && text_[i] != u';'; ++i, ++digits) {
        Char c = text_[i];
        int d = c >= u'0' && c <= u'9'          ? c - u'0'
                : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                : -1;
        if (d < 0) return fail(kBadCharData, u"An invalid character was found in text content.", i);
        code = code * (hex ? 16 : 10) + static_cast<unsigned>(d);
        if (code > 0x10FFFF) return fail(kInvalidUnicode, u"Invalid unicode character.", start);
      }
      if (i >= text_.size()) return fail(kMissingSemicolon, u"A semicolon character was expected.", i);
      bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                     (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
      if (digits == 0 || !allowed) return fail(kInvalidUnicode, u"Invalid unicode character.", start);
      ++i;
      return true;
    }
    if (i >= text_.size() || isXmlSpace(text_[i]))
      return fail(kUnexpectedWhitespace, u"Whitespace is not allowed at this location.", i);
    View name = readName(i);
    if (name.empty()) return fail(kBadStartNameChar, u"A name was started with an invalid character.", i);
    if (i >= text_.size() || text_[i] != u';')
      return fail(kMissingSemicolon, u"A semicolon character was expected.", i);
    ++i;
    if (!equalsAscii(name, "lt") && !equalsAscii(name, "gt") && !equalsAscii(name, "amp") &&
        !equalsAscii(name, "quot") && !equalsAscii(name, "apos"))
      return fail(kMissingEntity, u"Reference to undefined entity '" + wide(name) + u"'.", start);
    return true;
  }

  View text_;
  bool prohibitDtd_;
  ParseFailure* failure_ = nullptr;
  std::vector<View> open_;
  std::vector<View> tagNames_;
  std::set<View> manyTagNames_;
  bool rootSeen_ = false;
  bool doctypeSeen_ = false;
  View doctype_;
};

// Whether xml:space of that value keeps white space in an element (and its
// descendants).
bool preservesSpace(std::string_view value, bool inherited) {
  return value == "preserve" ? true : value == "default" ? false : inherited;
}

bool isSpaceOnly(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
  return true;
}

// CR LF and a lone CR become LF, as XML reads every line end.
std::u16string normalizedLineEnds(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r') {
      out += text[i];
      continue;
    }
    out += u'\n';
    if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return out;
}

// out = fromUtf8(text), ASCII (the usual) widened in place without a copy.
void widen(std::u16string& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  while (i + 8 <= text.size() && standin::asciiOctet(bytes + i)) i += 8;
  while (i < text.size() && bytes[i] < 0x80) ++i;
  if (i != text.size()) {
    out = standin::fromUtf8(text);
    return;
  }
  out.resize(text.size());
  char16_t* units = out.data();
  for (size_t k = 0; k < text.size(); ++k) units[k] = bytes[k];
}

std::u16string widened(const char* text) {
  std::u16string out;
  widen(out, text);
  return out;
}

// Our nodes from pugixml's: names found by their UTF-8 among those met last,
// else widened into the document's names; values widened straight into the
// node's own block.
class TreeBuilder {
 public:
  explicit TreeBuilder(Document& document) : document_(document) {}

  // The node of pugixml's; null for none. `preserve` holds for its parent's
  // content; *childPreserve is set for an element's.
  Node* make(pugi::xml_node source, bool preserve, bool topLevel, bool* childPreserve) {
    switch (source.type()) {
      case pugi::node_element: {
        // The check refused a start tag that repeats a name.
        Node* element = named(Kind::Element, source.name());
        *childPreserve = preserve;
        for (pugi::xml_attribute a : source.attributes()) {
          if (std::strcmp(a.name(), "xml:space") == 0) *childPreserve = preservesSpace(a.value(), preserve);
          Node* attribute = named(Kind::Attribute, a.name());
          setWidened(*attribute, a.value());
          appendNewAttribute(*element, attribute);
        }
        return element;
      }
      case pugi::node_pcdata:
        // White space alone is dropped, unless it is an element's only content
        // (a value of spaces).
        if (topLevel || (!preserve && isSpaceOnly(source.value()) &&
                         (source.previous_sibling() || source.next_sibling())))
          return nullptr;
        return valued(Kind::Text, source.value());
      case pugi::node_cdata:
        return valued(Kind::CData, source.value());
      case pugi::node_comment:
        return valued(Kind::Comment, source.value());
      case pugi::node_pi:
        return newChildNode(&document_, Kind::Instruction, name(source.name()),
                            normalizedLineEnds(widened(source.value())));
      case pugi::node_declaration: {
        Node* declaration = newChildNode(&document_, Kind::Instruction, u"xml");
        for (pugi::xml_attribute a : source.attributes())
          setAttributeValue(*declaration, widened(a.name()), widened(a.value()));
        return declaration;
      }
      case pugi::node_doctype: {
        // Line ends as in the rest of the document (saving writes each as CR LF);
        // pugixml leaves them as they are in instructions and the DOCTYPE.
        std::u16string declaration = normalizedLineEnds(widened(source.value()));
        size_t end = 0;
        while (end < declaration.size() && !isXmlSpace(declaration[end]) && declaration[end] != u'[') ++end;
        return newChildNode(&document_, Kind::DocType, declaration.substr(0, end), declaration);
      }
      default:
        return nullptr;
    }
  }

 private:
  std::u16string_view name(const char* text) {
    widen(name_, text);
    return name_;
  }

  // A node of the kind named by the UTF-8 text.
  Node* named(Kind kind, const char* text) {
    std::string_view utf8(text);
    // The length and three bytes pick the slot.
    size_t hash = utf8.size();
    if (!utf8.empty())
      hash = hash * 31 + static_cast<unsigned char>(utf8[0]) * 7 +
             static_cast<unsigned char>(utf8[utf8.size() / 2]) * 3 + static_cast<unsigned char>(utf8.back());
    RecentName& recent = recent_[hash % kRecent];
    if (recent.utf8 != utf8 || recent.name.empty()) {
      widen(name_, utf8);
      recent.utf8.assign(utf8);
      recent.name = document_.names.intern(name_);
    }
    Node* node = newChildNode(&document_, kind, {});
    node->name = recent.name;
    return node;
  }

  // A node of the kind whose value is the UTF-8 text.
  Node* valued(Kind kind, const char* text) {
    Node* node = newChildNode(&document_, kind, {});
    setWidened(*node, text);
    return node;
  }

  // The node's value from UTF-8: ASCII (the usual) copied unit by unit into
  // the node's block in one pass, other text decoded.
  static void setWidened(Node& node, const char* text) {
    size_t size = std::strlen(text);
    if (size == 0) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    char16_t* units = node.value.reset(node.document->arena(), size);
    unsigned high = 0;
    for (size_t k = 0; k < size; ++k) {
      high |= bytes[k];
      units[k] = bytes[k];
    }
    if (high & 0x80) node.setValue(standin::fromUtf8(std::string_view(text, size)));
  }

  struct RecentName {
    std::string utf8;
    Name name;
  };
  static constexpr size_t kRecent = 32;
  Document& document_;
  std::u16string name_;
  RecentName recent_[kRecent];
};

ParseFailure pugixmlFailure(const pugi::xml_parse_result& result, std::string_view utf8) {
  ParseFailure failure;
  switch (result.status) {
    case pugi::status_out_of_memory:
      return failureOf(E_OUTOFMEMORY, u"Not enough storage is available to complete this operation.");
    case pugi::status_bad_comment:
      failure = failureOf(kUnclosedComment, u"A comment was not closed.");
      break;
    case pugi::status_bad_cdata:
      failure = failureOf(kUnclosedCData, u"A CDATA section was not closed.");
      break;
    case pugi::status_bad_doctype:
      failure = failureOf(kUnclosedDeclaration, u"A declaration was not closed.");
      break;
    case pugi::status_bad_pi:
      failure = failureOf(kBadXmlDeclaration, u"Invalid xml declaration.");
      break;
    case pugi::status_bad_pcdata:
      failure = failureOf(kBadCharData, u"An invalid character was found in text content.");
      break;
    default:
      failure = failureOf(kBadNameChar, u"A name contained an invalid character.");
  }
  std::u16string before = standin::fromUtf8(std::string_view(utf8).substr(0, static_cast<size_t>(result.offset)));
  failure.line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] == u'\n') {
      ++failure.line;
      lineStart = i + 1;
    }
  failure.linepos = static_cast<LONG>(before.size() - lineStart + 1);
  return failure;
}

// Whether the bytes are UTF-8 by their lead and continuation bytes; *clean
// tells whether each character is also in its shortest form, no surrogate
// and at most U+10FFFF: then widening and encoding again gives the bytes back.
bool validUtf8(std::string_view bytes, bool& clean) {
  clean = true;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < bytes.size();) {
    // ASCII eight bytes at a time.
    if (i + 8 <= bytes.size() && standin::asciiOctet(b + i)) {
      i += 8;
      continue;
    }
    unsigned char c = b[i];
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((b[i + k] >> 6) != 0x2) return false;
      code = (code << 6) | (b[i + k] & 0x3F);
    }
    static constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) clean = false;
    i += length;
  }
  return true;
}

// The encoding named by a declaration at the start of 8-bit text, upper-cased.
std::string declaredEncoding(std::string_view bytes) {
  size_t start = bytes.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || bytes.substr(start, 5) != "<?xml") return {};
  size_t end = bytes.find("?>", start);
  std::string_view declaration = bytes.substr(start, end == std::string_view::npos ? 200 : end - start);
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  size_t quote = declaration.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return {};
  size_t close = declaration.find(declaration[quote], quote + 1);
  if (close == std::string_view::npos) return {};
  std::string name(declaration.substr(quote + 1, close - quote - 1));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return name;
}

}  // namespace

ParseFailure failureOf(HRESULT code, std::u16string_view reason) {
  ParseFailure failure;
  failure.code = code;
  failure.reason = std::u16string(reason) + u"\r\n";
  return failure;
}

bool decodeBytes(std::string_view bytes, std::u16string& text, SourceText& source, ParseFailure& failure) {
  source = SourceText();
  auto utf16 = [&](size_t from, bool bigEndian) {
    text.clear();
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
      auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      text += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    source.utf16 = text;
    return true;
  };
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    bytes.remove_prefix(3);
  else if (bytes.substr(0, 2) == "\xFF\xFE")
    return utf16(2, false);
  else if (bytes.substr(0, 2) == "\xFE\xFF")
    return utf16(2, true);
  else if (bytes.substr(0, 4) == std::string_view("<\0?\0", 4))
    return utf16(0, false);
  else if (bytes.substr(0, 4) == std::string_view("\0<\0?", 4))
    return utf16(0, true);

  std::string encoding = declaredEncoding(bytes);
  if (encoding.empty() || encoding == "UTF-8") {
    bool clean = false;
    // A form longer than the shortest, a surrogate or a code point above
    // U+10FFFF is as malformed as a byte no character has.
    if (!validUtf8(bytes, clean) || !clean) {
      failure = failureOf(kBadCharData, u"An invalid character was found in text content.");
      return false;
    }
    source.utf8 = bytes;
    source.inUtf8 = true;
    return true;
  } else if (encoding == "ISO-8859-1" || encoding == "LATIN1" || encoding == "US-ASCII" || encoding == "ASCII") {
    text.assign(bytes.begin(), bytes.end());
    for (char16_t& c : text) c &= 0xFF;
  } else if (encoding == "WINDOWS-1252") {
    text.clear();
    for (char b : bytes) {
      WCHAR c = 0;
      MultiByteToWideChar(1252, 0, &b, 1, &c, 1);
      text += c;
    }
  } else if (encoding == "UTF-16" || encoding == "UNICODE") {
    failure = failureOf(kInvalidSwitch, u"Switch from current encoding to specified encoding not supported.");
    return false;
  } else {
    failure = failureOf(kInvalidEncoding, u"System does not support the specified encoding.");
    return false;
  }
  source.utf16 = text;
  return true;
}

// Whether pugixml's DOCTYPE is the one the structure check read: the two must
// agree on where it ends, else part of it would be lost.
bool sameDoctype(const pugi::xml_document& parsed, std::u16string_view checked) {
  size_t first = 0;
  while (first < checked.size() && isXmlSpace(checked[first])) ++first;
  for (pugi::xml_node child = parsed.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_doctype) return standin::fromUtf8(child.value()) == checked.substr(first);
  return checked.empty();
}
bool sameDoctype(const pugi::xml_document& parsed, std::string_view checked) {
  size_t first = 0;
  while (first < checked.size() && isXmlSpace(checked[first])) ++first;
  for (pugi::xml_node child = parsed.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_doctype) return std::string_view(child.value()) == checked.substr(first);
  return checked.empty();
}

bool parseInto(Document& document, const SourceText& input, ParseFailure& failure) {
  // Clean UTF-8 is checked and parsed as it is; a failure found there is
  // found again over the widened text, for its position and message.
  std::string_view utf8 = input.utf8;
  bool checkedInUtf8 = false;
  std::string_view doctypeUtf8;
  std::u16string widenedText;
  std::u16string_view text = input.utf16;
  if (input.inUtf8) {
    StructureCheck<char> check(input.utf8, document.prohibitDtd);
    checkedInUtf8 = check.run(failure);
    doctypeUtf8 = check.doctypeText();
    if (!checkedInUtf8) {
      failure = ParseFailure();
      widenedText = standin::fromUtf8(input.utf8);
      text = widenedText;
    }
  }
  std::u16string_view doctype;
  std::string converted;
  if (!checkedInUtf8) {
    StructureCheck<char16_t> check(text, document.prohibitDtd);
    if (!check.run(failure)) return false;
    doctype = check.doctypeText();
    if (!input.inUtf8) {
      converted = standin::toUtf8(text);
      utf8 = converted;
    }
  }
  pugi::xml_document parsed;
  unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi |
                     pugi::parse_comments | pugi::parse_ws_pcdata;
  pugi::xml_parse_result result = parsed.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
  if (!result) {
    failure = pugixmlFailure(result, utf8);
    return false;
  }
  if (checkedInUtf8 ? !sameDoctype(parsed, doctypeUtf8) : !sameDoctype(parsed, doctype)) {
    failure = failureOf(kUnclosedDeclaration, u"A declaration was not closed.");
    return false;
  }
  struct Frame {
    pugi::xml_node source;
    Node* target;
    bool preserve;
  };
  std::vector<Frame> frames{{parsed, &document, document.preserveWhiteSpace}};
  TreeBuilder builder(document);
  while (!frames.empty()) {
    Frame frame = frames.back();
    frames.pop_back();
    for (pugi::xml_node child = frame.source.first_child(); child; child = child.next_sibling()) {
      bool preserve = frame.preserve;
      Node* made = builder.make(child, frame.preserve, frame.target == &document, &preserve);
      if (!made) continue;
      link(frame.target, made, nullptr);
      if (child.type() == pugi::node_element) frames.push_back({child, made, preserve});
    }
  }
  return true;
}

}  // namespace standin::msxml
