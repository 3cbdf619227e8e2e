// Reading XML text into a document: decoding the bytes, the checks that keep
// DTDs and entities out, pugixml's parse, and the parse error the platform
// reports (code, reason, line and position).
#pragma once

#include <string>
#include <string_view>

#include "standin/msxml/node.h"

namespace standin::msxml {

struct ParseFailure {
  HRESULT code = S_OK;
  std::u16string reason;  // ends in "\r\n"
  LONG line = 0;
  LONG linepos = 0;
};

// The platform's codes and messages for failures that are not in the text.
ParseFailure failureOf(HRESULT code, std::u16string_view reason);

// The text to parse: UTF-16, or UTF-8 that widens and encodes again to the
// same bytes (then it is parsed without being widened).
struct SourceText {
  std::u16string_view utf16;
  std::string_view utf8;
  bool inUtf8 = false;
};

// The text of a file's bytes: UTF-8 or UTF-16 by the byte-order mark, else the
// declaration's encoding (UTF-8, ISO-8859-1, windows-1252, US-ASCII).
// `source` views the bytes or `text`, which holds the decoded text.
bool decodeBytes(std::string_view bytes, std::u16string& text, SourceText& source, ParseFailure& failure);

// Parses text and, when it is well-formed and allowed, puts its nodes into
// the empty document. A DOCTYPE is refused when the document prohibits DTDs;
// entity declarations and references to entities other than the five
// predefined ones are always refused. White-space-only text is dropped unless
// preserveWhiteSpace or xml:space="preserve" keeps it.
bool parseInto(Document& document, const SourceText& source, ParseFailure& failure);

// The parseError object of a load's outcome.
HRESULT newParseError(const ParseFailure& failure, IXMLDOMParseError** error);

}  // namespace standin::msxml
