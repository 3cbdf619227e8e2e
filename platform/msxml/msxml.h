// The XML DOM documents: the document classes, and the node interfaces with
// the members this system calls, in the platform's slot order (members that
// no caller uses are not declared).
//
// Two classes are registered: DOMDocument60 (CLSID_DOMDocument60) and the
// version-independent document (CLSID_DOMDocument). They differ in their
// defaults only: the version-independent one selects with "XSLPattern" and
// allows a DOCTYPE; DOMDocument60 selects with "XPath" and prohibits DTDs.
// Neither ever reads a DTD, expands an entity or reaches the network.
//
// Null out pointers give E_INVALIDARG, as the platform's DOM does. Getters of
// a node that is absent (no parent, no first child, no such attribute) give
// S_FALSE and NULL.
#pragma once

#include "com/oleauto.h"

enum DOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

struct IXMLDOMDocument;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMElement;
struct IXMLDOMText;
struct IXMLDOMAttribute;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMParseError;

struct IXMLDOMNode : IDispatch {
  HF_COM_INTERFACE(IXMLDOMNode, "2933BF80-7B36-11D2-B20E-00C04F983E60")
  // "#text", "#comment", "#cdata-section", "#document", or the name.
  virtual HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) = 0;
  // VT_BSTR for attributes, text, comments and processing instructions;
  // VT_NULL (S_FALSE) for elements and documents.
  virtual HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) = 0;
  // A live list of the children.
  virtual HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** childList) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** firstChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** lastChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** previousSibling) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** nextSibling) = 0;
  // The attributes of an element (and the pseudo-attributes of the XML
  // declaration); S_FALSE and NULL for other nodes.
  virtual HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributeMap) = 0;
  // refChild: VT_UNKNOWN or VT_DISPATCH holding a child of this node, or
  // VT_EMPTY / VT_NULL / a null object to append. A node inserted elsewhere,
  // also in another document, is moved.
  virtual HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode* newChild, VARIANT refChild,
                                                 IXMLDOMNode** outNewChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild,
                                                 IXMLDOMNode** outOldChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* hasChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** DOMDocument) = 0;
  virtual HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL deep, IXMLDOMNode** cloneRoot) = 0;
  // The text of the node and its descendants; without preserveWhiteSpace the
  // result is trimmed of leading and trailing white space.
  virtual HRESULT STDMETHODCALLTYPE get_text(BSTR* text) = 0;
  // Replaces the children by one text node (the value of other nodes).
  virtual HRESULT STDMETHODCALLTYPE put_text(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xml(BSTR* xmlString) = 0;
  // XPath 1.0 with this node as context; E_FAIL for an expression that does
  // not compile or is not a node set.
  virtual HRESULT STDMETHODCALLTYPE selectNodes(BSTR queryString, IXMLDOMNodeList** resultList) = 0;
  virtual HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR queryString, IXMLDOMNode** resultNode) = 0;
  // The name without its prefix.
  virtual HRESULT STDMETHODCALLTYPE get_baseName(BSTR* nameString) = 0;
};

struct IXMLDOMNodeList : IDispatch {
  HF_COM_INTERFACE(IXMLDOMNodeList, "2933BF82-7B36-11D2-B20E-00C04F983E60")
  // S_FALSE and NULL outside 0..length-1.
  virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** listItem) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_length(LONG* listLength) = 0;
  virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** nextItem) = 0;
  virtual HRESULT STDMETHODCALLTYPE reset() = 0;
};

struct IXMLDOMNamedNodeMap : IDispatch {
  HF_COM_INTERFACE(IXMLDOMNamedNodeMap, "2933BF83-7B36-11D2-B20E-00C04F983E60")
  virtual HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** namedItem) = 0;
  // Adds an attribute node that belongs to no element, replacing the one of
  // the same name in its place (the order of the others is kept).
  virtual HRESULT STDMETHODCALLTYPE setNamedItem(IXMLDOMNode* newItem, IXMLDOMNode** nameItem) = 0;
  virtual HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR name, IXMLDOMNode** namedItem) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** listItem) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_length(LONG* listLength) = 0;
  virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** nextItem) = 0;
  virtual HRESULT STDMETHODCALLTYPE reset() = 0;
};

struct IXMLDOMCharacterData : IXMLDOMNode {
  HF_COM_INTERFACE(IXMLDOMCharacterData, "2933BF84-7B36-11D2-B20E-00C04F983E60")
  virtual HRESULT STDMETHODCALLTYPE get_data(BSTR* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_data(BSTR data) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_length(LONG* dataLength) = 0;
};

struct IXMLDOMAttribute : IXMLDOMNode {
  HF_COM_INTERFACE(IXMLDOMAttribute, "2933BF85-7B36-11D2-B20E-00C04F983E60")
  virtual HRESULT STDMETHODCALLTYPE get_name(BSTR* attributeName) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_value(VARIANT* attributeValue) = 0;
  // The value converted to text.
  virtual HRESULT STDMETHODCALLTYPE put_value(VARIANT attributeValue) = 0;
};

struct IXMLDOMElement : IXMLDOMNode {
  HF_COM_INTERFACE(IXMLDOMElement, "2933BF86-7B36-11D2-B20E-00C04F983E60")
  virtual HRESULT STDMETHODCALLTYPE get_tagName(BSTR* tagName) = 0;
  // VT_BSTR, or VT_NULL and S_FALSE when there is no such attribute.
  virtual HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) = 0;
  // The value converted to text; a new attribute goes after the others.
  virtual HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR name, IXMLDOMAttribute** attributeNode) = 0;
};

struct IXMLDOMText : IXMLDOMCharacterData {
  HF_COM_INTERFACE(IXMLDOMText, "2933BF87-7B36-11D2-B20E-00C04F983E60")
};

struct IXMLDOMComment : IXMLDOMCharacterData {
  HF_COM_INTERFACE(IXMLDOMComment, "2933BF88-7B36-11D2-B20E-00C04F983E60")
};

struct IXMLDOMProcessingInstruction : IXMLDOMNode {
  HF_COM_INTERFACE(IXMLDOMProcessingInstruction, "2933BF89-7B36-11D2-B20E-00C04F983E60")
  virtual HRESULT STDMETHODCALLTYPE get_target(BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_data(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_data(BSTR value) = 0;
};

struct IXMLDOMCDATASection : IXMLDOMText {
  HF_COM_INTERFACE(IXMLDOMCDATASection, "2933BF8A-7B36-11D2-B20E-00C04F983E60")
};

struct IXMLDOMParseError : IDispatch {
  HF_COM_INTERFACE(IXMLDOMParseError, "3EFAA426-272F-11D2-836F-0000F87A7782")
  // 0 after a successful load.
  virtual HRESULT STDMETHODCALLTYPE get_errorCode(LONG* errorCode) = 0;
  // The message, ending in "\r\n"; S_FALSE and NULL when there is no error.
  virtual HRESULT STDMETHODCALLTYPE get_reason(BSTR* reasonString) = 0;
  // Line and position in the line (both from 1) of the error; 0 when the
  // error has no place in the text.
  virtual HRESULT STDMETHODCALLTYPE get_line(LONG* lineNumber) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_linepos(LONG* linePosition) = 0;
};

struct IXMLDOMDocument : IXMLDOMNode {
  HF_COM_INTERFACE(IXMLDOMDocument, "2933BF81-7B36-11D2-B20E-00C04F983E60")
  virtual HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** DOMElement) = 0;
  // New nodes belong to the document and to no parent until inserted.
  virtual HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMText** text) = 0;
  // The target "xml" makes the XML declaration; its data are its
  // pseudo-attributes (version, encoding, standalone).
  virtual HRESULT STDMETHODCALLTYPE createProcessingInstruction(BSTR target, BSTR data,
                                                                IXMLDOMProcessingInstruction** pi) = 0;
  virtual HRESULT STDMETHODCALLTYPE createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
  // Type: a DOMNodeType number (element, attribute, text, CDATA, processing
  // instruction, comment) or its name ("element", ...). namespaceURI must be
  // empty (E_NOTIMPL otherwise).
  virtual HRESULT STDMETHODCALLTYPE createNode(VARIANT Type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) = 0;
  // xmlSource: a Windows file path (VT_BSTR) or an object answering IStream or
  // ISequentialStream. Loading is synchronous whatever async says. S_FALSE
  // with VARIANT_FALSE when the text does not parse or cannot be read; the
  // document is then empty and parseError tells why. URLs are refused.
  virtual HRESULT STDMETHODCALLTYPE load(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** errorObj) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* isAsync) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL isAsync) = 0;
  virtual HRESULT STDMETHODCALLTYPE loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful) = 0;
  // destination: a Windows file path or an IStream / ISequentialStream. The
  // text is encoded as the XML declaration names (UTF-8 without one).
  virtual HRESULT STDMETHODCALLTYPE save(VARIANT destination) = 0;
  // Accepted and reported; no DTD is ever read, so nothing is validated.
  virtual HRESULT STDMETHODCALLTYPE get_validateOnParse(VARIANT_BOOL* isValidating) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL isValidating) = 0;
  // Accepted and reported; external entities and DTDs are never resolved.
  virtual HRESULT STDMETHODCALLTYPE get_resolveExternals(VARIANT_BOOL* isResolving) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL isResolving) = 0;
  // Off: text nodes of white space only are dropped on load (unless an
  // ancestor has xml:space="preserve").
  virtual HRESULT STDMETHODCALLTYPE get_preserveWhiteSpace(VARIANT_BOOL* isPreserving) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_preserveWhiteSpace(VARIANT_BOOL isPreserving) = 0;
};

struct IXMLDOMDocument2 : IXMLDOMDocument {
  HF_COM_INTERFACE(IXMLDOMDocument2, "2933BF95-7B36-11D2-B20E-00C04F983E60")
  // "SelectionLanguage" ("XPath" or "XSLPattern"), "SelectionNamespaces"
  // ("xmlns:p='uri' ..."), "ProhibitDTD" (Boolean). E_FAIL for another name or
  // a value that is not allowed.
  virtual HRESULT STDMETHODCALLTYPE setProperty(BSTR name, VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE getProperty(BSTR name, VARIANT* value) = 0;
};

struct IXMLDOMDocument3 : IXMLDOMDocument2 {
  HF_COM_INTERFACE(IXMLDOMDocument3, "2933BF96-7B36-11D2-B20E-00C04F983E60")
  // A copy of a node of any document, owned by this document.
  virtual HRESULT STDMETHODCALLTYPE importNode(IXMLDOMNode* node, VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;
};

// The classes are registered when the library that provides them is loaded;
// this reference keeps that library among the ones a module that includes
// this header loads.
extern "C++" const int hfMsxmlClassesRegistered;
[[gnu::used]] static const int* const hfMsxmlLinked = &hfMsxmlClassesRegistered;

constexpr CLSID CLSID_DOMDocument60 = hf::guid("88D96A05-F192-11D4-A65F-0040963251E5");
constexpr CLSID CLSID_DOMDocument = hf::guid("F6D90F11-9C73-11D3-B32E-00C04F990BB4");

constexpr IID IID_IXMLDOMNode = IXMLDOMNode::iid();
constexpr IID IID_IXMLDOMDocument = IXMLDOMDocument::iid();
constexpr IID IID_IXMLDOMDocument2 = IXMLDOMDocument2::iid();
constexpr IID IID_IXMLDOMDocument3 = IXMLDOMDocument3::iid();
constexpr IID IID_IXMLDOMElement = IXMLDOMElement::iid();
constexpr IID IID_IXMLDOMAttribute = IXMLDOMAttribute::iid();
constexpr IID IID_IXMLDOMNodeList = IXMLDOMNodeList::iid();
constexpr IID IID_IXMLDOMNamedNodeMap = IXMLDOMNamedNodeMap::iid();
constexpr IID IID_IXMLDOMText = IXMLDOMText::iid();
constexpr IID IID_IXMLDOMProcessingInstruction = IXMLDOMProcessingInstruction::iid();
constexpr IID IID_IXMLDOMParseError = IXMLDOMParseError::iid();
