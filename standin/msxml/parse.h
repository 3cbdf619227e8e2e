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

// The text of a file's bytes: UTF-8 or UTF-16 by the byte-order mark, else the
// declaration's encoding (UTF-8, ISO-8859-1, windows-1252, US-ASCII).
// When the bytes are UTF-8 of ASCII alone, *ascii (if given) is set to them:
// the text's own UTF-8; otherwise it is empty.
bool decodeBytes(std::string_view bytes, std::u16string& text, ParseFailure& failure,
                 std::string_view* ascii = nullptr);

// Parses text and, when it is well-formed and allowed, puts its nodes into
// the empty document. A DOCTYPE is refused when the document prohibits DTDs;
// entity declarations and references to entities other than the five
// predefined ones are always refused. White-space-only text is dropped unless
// preserveWhiteSpace or xml:space="preserve" keeps it.
// `ascii`, when given, is the text's UTF-8 as decodeBytes found it.
bool parseInto(Document& document, std::u16string_view text, ParseFailure& failure, std::string_view ascii = {});

// The parseError object of a load's outcome.
HRESULT newParseError(const ParseFailure& failure, IXMLDOMParseError** error);

}  // namespace standin::msxml
