// XML text of nodes, and the encoded bytes of a saved document.
#include "standin/msxml/serialize.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "standin/common/text.h"
#include "win/stringapi.h"

namespace standin::msxml {
namespace {

// & < > " CR LF and tab, as bits of a mask over the characters below '@'.
constexpr uint64_t kEscaped = (1ull << u'&') | (1ull << u'<') | (1ull << u'>') | (1ull << u'"') | (1ull << u'\r') |
                              (1ull << u'\n') | (1ull << u'\t');

bool needsEscape(char16_t c) { return c < 64 && ((kEscaped >> c) & 1); }

// The text being written: appends of a few units each (names, quotes,
// values) copied in line into room grown in large steps.
class TextBuffer {
 public:
  void operator+=(char16_t c) {
    if (at_ == text_.size()) grow(1);
    text_[at_++] = c;
  }
  void operator+=(std::u16string_view segment) {
    if (text_.size() - at_ < segment.size()) grow(segment.size());
    char16_t* to = text_.data() + at_;
    if (segment.size() <= 16) {
      for (size_t i = 0; i < segment.size(); ++i) to[i] = segment[i];
    } else {
      std::memcpy(to, segment.data(), segment.size() * sizeof(char16_t));
    }
    at_ += segment.size();
  }
  template <size_t N>
  void operator+=(const char16_t (&literal)[N]) {
    if (text_.size() - at_ < N - 1) grow(N - 1);
    for (size_t i = 0; i + 1 < N; ++i) text_[at_ + i] = literal[i];
    at_ += N - 1;
  }
  // Appends the units up to the first that needs an escape; their count.
  size_t appendPlain(std::u16string_view text) {
    size_t run = 0;
    while (run < text.size() && !needsEscape(text[run])) ++run;
    *this += text.substr(0, run);
    return run;
  }
  std::u16string take() {
    text_.resize(at_);
    return std::move(text_);
  }

 private:
  void grow(size_t needed) { text_.resize(std::max(text_.size() * 2, at_ + needed + 1024)); }

  std::u16string text_;  // its size is the room; at_ ends what is written
  size_t at_ = 0;
};

// The same text written as UTF-8 as it comes, byte for byte what encoding
// the whole UTF-16 text would give: a surrogate pair may be split between two
// appends, and a surrogate without its other half becomes U+FFFD.
class Utf8Buffer {
 public:
  [[gnu::always_inline]] void operator+=(char16_t c) {
    if (c < 0x80 && !high_) {
      if (at_ == text_.size()) grow(1);
      text_[at_++] = static_cast<char>(c);
      return;
    }
    put(c);
  }
  // In line, as the segments are mostly a few units: ASCII copied unit by
  // unit, anything else encoded out of line.
  [[gnu::always_inline]] void operator+=(std::u16string_view segment) {
    const char16_t* from = segment.data();
    const size_t size = segment.size();
    if (text_.size() - at_ < size) grow(size);
    char* to = text_.data() + at_;
    size_t i = 0;
    if (!high_)
      for (; i < size && from[i] < 0x80; ++i) to[i] = static_cast<char>(from[i]);
    at_ += i;
    if (i < size) encodeRest(segment.substr(i));
  }
  // The markup's own segments, all ASCII.
  template <size_t N>
  [[gnu::always_inline]] void operator+=(const char16_t (&literal)[N]) {
    if (high_) {
      *this += std::u16string_view(literal, N - 1);
      return;
    }
    if (text_.size() - at_ < N - 1) grow(N - 1);
    for (size_t i = 0; i + 1 < N; ++i) text_[at_ + i] = static_cast<char>(literal[i]);
    at_ += N - 1;
  }
  // Appends the units up to the first that needs an escape or is not ASCII
  // (which the caller appends as a unit); their count. One pass that tests
  // and copies.
  [[gnu::always_inline]] size_t appendPlain(std::u16string_view text) {
    if (high_) return 0;
    const char16_t* from = text.data();
    const size_t size = text.size();
    if (text_.size() - at_ < size) grow(size);
    char* to = text_.data() + at_;
    size_t i = 0;
    for (; i < size; ++i) {
      char16_t c = from[i];
      if (c >= 0x80 || needsEscape(c)) break;
      to[i] = static_cast<char>(c);
    }
    at_ += i;
    return i;
  }
  std::string take() {
    if (high_) encode(0xFFFD);
    high_ = 0;
    text_.resize(at_);
    return std::move(text_);
  }

 private:
  [[gnu::noinline]] void encodeRest(std::u16string_view rest) {
    for (char16_t c : rest) put(c);
  }
  void put(char16_t c) {
    if (high_) {
      char16_t high = high_;
      high_ = 0;
      if (c >= 0xDC00 && c <= 0xDFFF) {
        encode(0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) + (c - 0xDC00));
        return;
      }
      encode(0xFFFD);
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      high_ = c;
      return;
    }
    encode(c >= 0xDC00 && c <= 0xDFFF ? 0xFFFD : c);
  }
  void encode(uint32_t cp) {
    if (text_.size() - at_ < 4) grow(4);
    char* to = text_.data() + at_;
    if (cp < 0x80) {
      to[0] = static_cast<char>(cp);
      at_ += 1;
    } else if (cp < 0x800) {
      to[0] = static_cast<char>(0xC0 | (cp >> 6));
      to[1] = static_cast<char>(0x80 | (cp & 0x3F));
      at_ += 2;
    } else if (cp < 0x10000) {
      to[0] = static_cast<char>(0xE0 | (cp >> 12));
      to[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      to[2] = static_cast<char>(0x80 | (cp & 0x3F));
      at_ += 3;
    } else {
      to[0] = static_cast<char>(0xF0 | (cp >> 18));
      to[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      to[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      to[3] = static_cast<char>(0x80 | (cp & 0x3F));
      at_ += 4;
    }
  }
  void grow(size_t needed) { text_.resize(std::max(text_.size() * 2, at_ + needed + 1024)); }

  std::string text_;  // its size is the room; at_ ends what is written
  size_t at_ = 0;
  char16_t high_ = 0;  // a high surrogate waiting for its low half
};

template <class Out>
void appendEscaped(Out& out, std::u16string_view text, bool attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A run that needs no escape is appended in one step.
    i += out.appendPlain(text.substr(i));
    if (i == text.size()) break;
    char16_t c = text[i];
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'"':
        if (attribute)
          out += u"&quot;";
        else
          out += u"\"";
        break;
      case u'\r':
        out += u"&#xD;";
        break;
      case u'\n':
        if (attribute)
          out += u"&#xA;";
        else
          out += u"\r\n";
        break;
      case u'\t':
        if (attribute)
          out += u"&#x9;";
        else
          out += u"\t";
        break;
      default:
        out += c;
    }
  }
}

// Line ends of markup that is not escaped (comments, CDATA, instructions).
template <class Out>
void appendRaw(Out& out, std::u16string_view text) {
  for (char16_t c : text) {
    if (c == u'\n')
      out += u"\r\n";
    else
      out += c;
  }
}

template <class Out>
void appendAttributes(Out& out, const Node& node, bool keepEncoding) {
  for (const Node* a : node.attributes) {
    if (node.isDeclaration() && a->name == u"encoding" && !keepEncoding) continue;
    out += u' ';
    out += a->name;
    out += u"=\"";
    appendEscaped(out, a->value, true);
    out += u'"';
  }
}

template <class Out>
void appendDeclaration(Out& out, const Node& declaration, bool keepEncoding) {
  out += u"<?xml";
  if (!declaration.attribute(u"version")) out += u" version=\"1.0\"";
  appendAttributes(out, declaration, keepEncoding);
  out += u"?>";
}

// Everything but the node's own end tag.
template <class Out>
bool appendStart(Out& out, const Node& node, bool keepEncoding) {
  switch (node.kind) {
    case Kind::Document:
      return true;
    case Kind::Element:
      out += u'<';
      out += node.name;
      appendAttributes(out, node, true);
      if (node.first)
        out += u'>';
      else
        out += u"/>";
      return true;
    case Kind::Attribute:
      out += node.name;
      out += u"=\"";
      appendEscaped(out, node.value, true);
      out += u'"';
      return false;
    case Kind::Text:
      appendEscaped(out, node.value, false);
      return false;
    case Kind::CData:
      out += u"<![CDATA[";
      appendRaw(out, node.value);
      out += u"]]>";
      return false;
    case Kind::Comment:
      out += u"<!--";
      appendRaw(out, node.value);
      out += u"-->";
      return false;
    case Kind::Instruction:
      if (node.isDeclaration()) {
        appendDeclaration(out, node, keepEncoding);
      } else {
        out += u"<?";
        out += node.name;
        if (!node.value.empty()) {
          out += u' ';
          appendRaw(out, node.value);
        }
        out += u"?>";
      }
      return false;
    case Kind::DocType:
      out += u"<!DOCTYPE ";
      appendRaw(out, node.value);
      out += u'>';
      return false;
  }
  return false;
}

std::u16string upperAscii(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return result;
}

// Characters a single-byte encoding lacks become character references.
std::string singleByte(std::u16string_view text, UINT codePage, char16_t highest) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80 || (codePage == 0 && c <= highest)) {
      bytes += static_cast<char>(c);
      continue;
    }
    if (codePage != 0) {
      char b = 0;
      BOOL usedDefault = FALSE;
      if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &c, 1, &b, 1, nullptr, &usedDefault) == 1 &&
          !usedDefault) {
        bytes += b;
        continue;
      }
    }
    char32_t code = c;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) code = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    bytes += "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
  }
  return bytes;
}

}  // namespace

std::u16string declarationData(const Node& declaration) {
  TextBuffer buffer;
  appendDeclaration(buffer, declaration, true);
  std::u16string text = buffer.take();
  return text.substr(6, text.size() - 8);  // between "<?xml " and "?>"
}

namespace {

template <class Out>
void writeTree(Out& out, const Node& root, bool keepEncoding) {
  walk(
      const_cast<Node*>(&root), [&](Node* node) { return appendStart(out, *node, keepEncoding); },
      [&](Node* node) {
        if (node->kind == Kind::Element && node->first) {
          out += u"</";
          out += node->name;
          out += u'>';
        }
        if (node->parent && node->parent->kind == Kind::Document && node->parent == &root) out += u"\r\n";
      });
}

}  // namespace

std::u16string nodeXml(const Node& root, bool keepEncoding) {
  TextBuffer out;
  writeTree(out, root, keepEncoding);
  return out.take();
}

HRESULT encodeDocument(const Document& document, std::string& bytes) {
  std::u16string encoding;
  if (document.first && document.first->isDeclaration())
    if (const Node* named = document.first->attribute(u"encoding")) encoding = upperAscii(named->value);
  if (encoding.empty() || encoding == u"UTF-8") {
    // Written as UTF-8 straight from the nodes.
    Utf8Buffer out;
    writeTree(out, document, true);
    bytes = out.take();
    return S_OK;
  }
  std::u16string text = nodeXml(document, true);
  if (encoding == u"UTF-16" || encoding == u"UNICODE") {
    bytes.assign("\xFF\xFE");
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  } else if (encoding == u"WINDOWS-1252") {
    bytes = singleByte(text, 1252, 0);
  } else if (encoding == u"ISO-8859-1" || encoding == u"LATIN1") {
    bytes = singleByte(text, 0, 0xFF);
  } else if (encoding == u"US-ASCII" || encoding == u"ASCII") {
    bytes = singleByte(text, 0, 0x7F);
  } else {
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace standin::msxml
