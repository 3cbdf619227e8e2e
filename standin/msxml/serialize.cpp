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
  void operator+=(std::u16string_view piece) {
    if (text_.size() - at_ < piece.size()) grow(piece.size());
    char16_t* to = text_.data() + at_;
    if (piece.size() <= 16) {
      for (size_t i = 0; i < piece.size(); ++i) to[i] = piece[i];
    } else {
      std::memcpy(to, piece.data(), piece.size() * sizeof(char16_t));
    }
    at_ += piece.size();
  }
  template <size_t N>
  void operator+=(const char16_t (&literal)[N]) {
    if (text_.size() - at_ < N - 1) grow(N - 1);
    for (size_t i = 0; i + 1 < N; ++i) text_[at_ + i] = literal[i];
    at_ += N - 1;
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

void appendEscaped(TextBuffer& out, std::u16string_view text, bool attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A run that needs no escape is appended in one step.
    size_t run = i;
    while (run < text.size() && !needsEscape(text[run])) ++run;
    if (run > i) {
      out += text.substr(i, run - i);
      i = run - 1;
      continue;
    }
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
void appendRaw(TextBuffer& out, std::u16string_view text) {
  for (char16_t c : text) {
    if (c == u'\n')
      out += u"\r\n";
    else
      out += c;
  }
}

void appendAttributes(TextBuffer& out, const Node& node, bool keepEncoding) {
  for (const Node* a : node.attributes) {
    if (node.isDeclaration() && a->name == u"encoding" && !keepEncoding) continue;
    out += u' ';
    out += a->name;
    out += u"=\"";
    appendEscaped(out, a->value, true);
    out += u'"';
  }
}

void appendDeclaration(TextBuffer& out, const Node& declaration, bool keepEncoding) {
  out += u"<?xml";
  if (!declaration.attribute(u"version")) out += u" version=\"1.0\"";
  appendAttributes(out, declaration, keepEncoding);
  out += u"?>";
}

// Everything but the node's own end tag.
bool appendStart(TextBuffer& out, const Node& node, bool keepEncoding) {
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

std::u16string nodeXml(const Node& root, bool keepEncoding) {
  TextBuffer out;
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
  return out.take();
}

HRESULT encodeDocument(const Document& document, std::string& bytes) {
  std::u16string text = nodeXml(document, true);
  std::u16string encoding;
  if (document.first && document.first->isDeclaration())
    if (const Node* named = document.first->attribute(u"encoding")) encoding = upperAscii(named->value);
  if (encoding.empty() || encoding == u"UTF-8") {
    bytes = standin::toUtf8(text);
  } else if (encoding == u"UTF-16" || encoding == u"UNICODE") {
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
