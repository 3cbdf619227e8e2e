// The document object: node creation, loading and saving, and the document's
// settings and properties.
#include <string>

#include "com/objidl.h"
#include "standin/msxml/node_object.h"
#include "standin/msxml/parse.h"
#include "standin/msxml/serialize.h"
#include "standin/msxml/tree.h"
#include "standin/msxml/xpath.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace standin::msxml {
namespace {

constexpr HRESULT kObjectNotFound = HF_HRESULT(0x800C0006);

bool isUrl(std::u16string_view path) {
  size_t colon = path.find(u':');
  // "C:\..." has its colon at 1; a scheme is longer.
  return path.find(u"://") != std::u16string_view::npos || (colon != std::u16string_view::npos && colon > 1);
}

// Builds the failure that a failed load keeps for get_parseError. The first four errors share one
// code and text, so a missing file and a missing folder look the same to the caller; the default
// keeps the system's code under a general text.
ParseFailure fileFailure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
      return failureOf(kObjectNotFound, u"The system cannot locate the object specified.");
    case ERROR_ACCESS_DENIED:
      return failureOf(E_ACCESSDENIED, u"Access is denied.");
    case ERROR_SHARING_VIOLATION:
      return failureOf(HRESULT_FROM_WIN32(error),
                       u"The process cannot access the file because it is being used by another process.");
    default:
      return failureOf(HRESULT_FROM_WIN32(error), u"The file could not be read.");
  }
}

// On failure bytes may already hold part of the file, so callers must go by the result and not by
// the content.
bool readFile(std::u16string_view path, std::string& bytes, ParseFailure& failure) {
  std::u16string name(path);
  // Sharing is for reading only, so a file that another program has open for writing gives a
  // sharing violation instead of half-written content.
  HANDLE file =
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = fileFailure(GetLastError());
    return false;
  }
  char buffer[65536];
  DWORD read = 0;
  // The loop ends both on a failed read and on a successful read of 0 bytes, the end of the file;
  // ok tells the two apart.
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof(buffer), &read, nullptr) != FALSE) && read > 0) bytes.append(buffer, read);
  // The error must be fetched before CloseHandle, which could replace it.
  if (!ok) failure = fileFailure(GetLastError());
  CloseHandle(file);
  return ok;
}

bool readStream(ISequentialStream* stream, std::string& bytes, ParseFailure& failure) {
  char buffer[65536];
  while (true) {
    ULONG read = 0;
    HRESULT hr = stream->Read(buffer, sizeof(buffer), &read);
    if (FAILED(hr)) {
      failure = failureOf(hr, u"The stream could not be read.");
      return false;
    }
    // A stream may return fewer bytes than asked for before its end, so only a count of 0 ends the
    // loop. S_FALSE is not a failure code, so bytes that come with it are kept.
    if (read == 0) return true;
    bytes.append(buffer, read);
  }
}

// Writes the whole text to a sibling file first and then puts it in place, so
// that a failed or short write (a full disk) leaves the old file as it was.
HRESULT writeFile(std::u16string_view path, const std::string& bytes) {
  std::u16string name(path);
  // The sibling is in the target's folder and so on the same volume, which the move needs because
  // it is not allowed to copy across volumes.
  std::u16string temp = name + u".~sav";
  // CREATE_ALWAYS also replaces a sibling left behind by a save that was cut off.
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
  DWORD written = 0;
  HRESULT hr = S_OK;
  // Two outcomes count as failure: a call that fails, and one that succeeds but writes less than
  // the whole text.
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    hr = HRESULT_FROM_WIN32(GetLastError());
  else if (written != bytes.size())
    hr = STG_E_MEDIUMFULL;
  // The file was opened without sharing, so it has to be closed before it can be moved.
  CloseHandle(file);
  if (SUCCEEDED(hr) && !MoveFileExW(temp.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING))
    hr = HRESULT_FROM_WIN32(GetLastError());
  // The target is replaced only by a successful move, so after a failure just the sibling needs
  // removing.
  if (FAILED(hr)) DeleteFileW(temp.c_str());
  return hr;
}

HRESULT writeStream(ISequentialStream* stream, const std::string& bytes) {
  size_t done = 0;
  // A stream may accept only a part: if it takes 4 of 10 bytes, the next call offers the other 6
  // from offset 4.
  while (done < bytes.size()) {
    ULONG written = 0;
    HRESULT hr = stream->Write(bytes.data() + done, static_cast<ULONG>(bytes.size() - done), &written);
    if (FAILED(hr)) return hr;
    // Without this check, a stream that reports success but accepts nothing would keep the loop
    // running for ever.
    if (written == 0) return STG_E_MEDIUMFULL;
    done += written;
  }
  return S_OK;
}

// The stream behind a VT_UNKNOWN or VT_DISPATCH source or destination.
ISequentialStream* streamOf(const VARIANT& value) {
  // Both pointer types share the variant's storage and IDispatch derives from IUnknown, so punkVal
  // serves for either.
  if ((value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH) || !value.punkVal) return nullptr;
  ISequentialStream* stream = nullptr;
  // The pointer carries the reference that QueryInterface added, so the caller must release it.
  if (SUCCEEDED(value.punkVal->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)))) return stream;
  // For objects that offer only sequential access. IStream derives from this interface, so either
  // result can be used the same way.
  if (SUCCEEDED(value.punkVal->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&stream)))) return stream;
  return nullptr;
}

HRESULT putBoolean(VARIANT_BOOL* out, bool value) {
  if (!out) return E_INVALIDARG;
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Names match only in lower case. An unknown name or a value that can't be converted becomes
// NODE_INVALID, which create() answers with E_INVALIDARG.
int nodeTypeOf(const VARIANT& type) {
  if (type.vt == VT_BSTR) {
    std::u16string_view name = textOf(type.bstrVal);
    if (name == u"element") return NODE_ELEMENT;
    if (name == u"attribute") return NODE_ATTRIBUTE;
    if (name == u"text") return NODE_TEXT;
    if (name == u"cdatasection") return NODE_CDATA_SECTION;
    if (name == u"processinginstruction") return NODE_PROCESSING_INSTRUCTION;
    if (name == u"comment") return NODE_COMMENT;
    return NODE_INVALID;
  }
  if (type.vt == VT_I4) return type.lVal;  // the usual form, as the conversion would give it
  VARIANT number;
  VariantInit(&number);
  // Covers other numeric forms such as VT_I2. The result is a plain integer, so there is nothing
  // to clear afterwards.
  if (FAILED(VariantChangeType(&number, &type, 0, VT_I4))) return NODE_INVALID;
  return number.lVal;
}

// New nodes are made by create() or newNode and handed out as interfaces. load and loadXML meet in
// loadText, and failures to read, decode or parse end in failLoad, which empties the document and
// keeps the reason for get_parseError.
class DocumentObject final : public NodeObject<IXMLDOMDocument3, Document> {
 public:
  explicit DocumentObject(Version v) : NodeObject(v) {}

  HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) override {
    // A declaration, a comment or other nodes may come before the root element, so the children
    // are walked up to the first element; without one, null is passed on.
    Node* found = first;
    while (found && found->kind != Kind::Element) found = found->next;
    return handOutAs(found, element);
  }

  HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) override {
    // The out pointer is checked before anything is made, so a null one leaves no unused node
    // behind.
    if (!element) return E_INVALIDARG;
    *element = nullptr;
    Node* made = nullptr;
    HRESULT hr = create(NODE_ELEMENT, tagName, nullptr, made);
    return SUCCEEDED(hr) ? handOutAs(made, element) : hr;
  }
  HRESULT STDMETHODCALLTYPE createTextNode(BSTR text, IXMLDOMText** node) override {
    if (!node) return E_INVALIDARG;
    // Doesn't go through create(), which ignores data for text nodes and would make an empty one.
    return handOutAs(newNode(this, Kind::Text, {}, textOf(text)), node);
  }
  HRESULT STDMETHODCALLTYPE createProcessingInstruction(BSTR target, BSTR text,
                                                        IXMLDOMProcessingInstruction** pi) override {
    if (!pi) return E_INVALIDARG;
    *pi = nullptr;
    Node* made = nullptr;
    HRESULT hr = create(NODE_PROCESSING_INSTRUCTION, target, text, made);
    return SUCCEEDED(hr) ? handOutAs(made, pi) : hr;
  }
  HRESULT STDMETHODCALLTYPE createAttribute(BSTR name, IXMLDOMAttribute** attribute) override {
    if (!attribute) return E_INVALIDARG;
    *attribute = nullptr;
    Node* made = nullptr;
    HRESULT hr = create(NODE_ATTRIBUTE, name, nullptr, made);
    return SUCCEEDED(hr) ? handOutAs(made, attribute) : hr;
  }
  HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) override {
    if (!node) return E_INVALIDARG;
    *node = nullptr;
    // A node in a namespace is refused before its type or name is looked at; only an empty URI
    // goes on.
    if (!textOf(namespaceURI).empty()) return E_NOTIMPL;
    Node* made = nullptr;
    HRESULT hr = create(nodeTypeOf(type), name, nullptr, made);
    return SUCCEEDED(hr) ? handOutNode(made, node) : hr;
  }

  // An unusable source type returns E_INVALIDARG and keeps the present content. A source that
  // can't be read, decoded or parsed empties the document and returns S_FALSE.
  HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL* isSuccessful) override {
    if (!isSuccessful) return E_INVALIDARG;
    *isSuccessful = VARIANT_FALSE;
    std::string bytes;
    ParseFailure failure;
    bool read;
    if (source.vt == VT_BSTR) {
      std::u16string_view path = textOf(source.bstrVal);
      // URLs are not fetched; they are reported through get_parseError like a file to which access
      // is denied.
      if (isUrl(path)) {
        read = false;
        failure = failureOf(E_ACCESSDENIED, u"Access is denied.");
      } else {
        read = readFile(path, bytes, failure);
      }
    } else if (ISequentialStream* stream = streamOf(source)) {
      read = readStream(stream, bytes, failure);
      // Gives back the reference taken by streamOf, whether or not the read succeeded.
      stream->Release();
    } else {
      return E_INVALIDARG;
    }
    std::u16string text;
    SourceText decoded;
    // Decoding is skipped after a failed read, so the failure that the read recorded reaches
    // failLoad unchanged.
    if (read && decodeBytes(bytes, text, decoded, failure)) return loadText(decoded, isSuccessful);
    return failLoad(failure);
  }

  HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** error) override {
    return newParseError(lastFailure_, error);
  }
  HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* value) override { return putBoolean(value, async); }
  HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL value) override {
    // Any value but 0 counts as true, and reading gives the standard form back: after putting 1,
    // get_async returns VARIANT_TRUE, which is -1.
    async = value != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE loadXML(BSTR xmlText, VARIANT_BOOL* isSuccessful) override {
    if (!isSuccessful) return E_INVALIDARG;
    *isSuccessful = VARIANT_FALSE;
    SourceText source;
    // The string is UTF-16 already, so the decoding step that load needs for bytes is left out.
    source.utf16 = textOf(xmlText);
    return loadText(source, isSuccessful);
  }
  HRESULT STDMETHODCALLTYPE save(VARIANT destination) override {
    std::string bytes;
    // The whole document is encoded before the destination is touched, so an encoding error leaves
    // the file or stream as it was.
    HRESULT hr = encodeDocument(*this, bytes);
    if (FAILED(hr)) return hr;
    if (destination.vt == VT_BSTR) return writeFile(textOf(destination.bstrVal), bytes);
    ISequentialStream* stream = streamOf(destination);
    if (!stream) return E_INVALIDARG;
    hr = writeStream(stream, bytes);
    stream->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE get_validateOnParse(VARIANT_BOOL* value) override {
    return putBoolean(value, validateOnParse);
  }
  HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL value) override {
    validateOnParse = value != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_resolveExternals(VARIANT_BOOL* value) override {
    return putBoolean(value, resolveExternals);
  }
  HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL value) override {
    resolveExternals = value != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_preserveWhiteSpace(VARIANT_BOOL* value) override {
    return putBoolean(value, preserveWhiteSpace);
  }
  HRESULT STDMETHODCALLTYPE put_preserveWhiteSpace(VARIANT_BOOL value) override {
    preserveWhiteSpace = value != VARIANT_FALSE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE setProperty(BSTR name, VARIANT value) override {
    if (!name) return E_INVALIDARG;
    std::u16string_view property = textOf(name);
    // Handled before the string properties because it accepts whatever converts to a Boolean,
    // while they insist on a string.
    if (property == u"ProhibitDTD") {
      VARIANT flag;
      VariantInit(&flag);
      if (FAILED(VariantChangeType(&flag, &value, 0, VT_BOOL))) return E_FAIL;
      prohibitDtd = flag.boolVal != VARIANT_FALSE;
      return S_OK;
    }
    std::u16string text;
    // No conversion is tried, so a number gives E_FAIL here, whatever the property's name.
    if (value.vt != VT_BSTR || FAILED(variantText(value, text))) return E_FAIL;
    if (property == u"SelectionLanguage") {
      // Checked before the assignment, so a refused language leaves the current one in force.
      if (text != u"XPath" && text != u"XSLPattern") return E_FAIL;
      xpathLanguage = text == u"XPath";
      return S_OK;
    }
    if (property == u"SelectionNamespaces") {
      // Likewise checked first, so a malformed list does not replace the namespaces already set.
      if (!validSelectionNamespaces(text)) return E_FAIL;
      selectionNamespaces = text;
      return S_OK;
    }
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE getProperty(BSTR name, VARIANT* value) override {
    if (!name || !value) return E_INVALIDARG;
    // Initialises without freeing, so the caller must not pass a variant that still owns a string
    // or an object. After an unknown name it is left empty.
    VariantInit(value);
    std::u16string_view property = textOf(name);
    if (property == u"ProhibitDTD") {
      value->vt = VT_BOOL;
      value->boolVal = prohibitDtd ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    std::u16string text;
    if (property == u"SelectionLanguage")
      text = xpathLanguage ? u"XPath" : u"XSLPattern";
    else if (property == u"SelectionNamespaces")
      text = selectionNamespaces;
    else
      return E_FAIL;
    value->vt = VT_BSTR;
    return handOutText(text, &value->bstrVal);
  }

  HRESULT STDMETHODCALLTYPE importNode(IXMLDOMNode* node, VARIANT_BOOL deep, IXMLDOMNode** clone) override {
    if (!clone) return E_INVALIDARG;
    *clone = nullptr;
    Node* source = nodeOf(node);
    if (!source) return E_INVALIDARG;
    // A whole document can't become a node of another one; nodes within it can be imported one by
    // one.
    if (source->kind == Kind::Document) return E_FAIL;
    return handOutNode(cloneTree(source, this, deep != VARIANT_FALSE), clone);
  }

 private:
  // Callers may use made only on success: after a refused declaration it still points to the node
  // already passed to collect.
  HRESULT create(int type, BSTR name, BSTR data, Node*& made) {
    std::u16string_view text = textOf(name);
    // Only these kinds take their name from the caller; for text, CDATA and comments a given name
    // is ignored. A missing name gives E_INVALIDARG and a malformed one E_FAIL.
    bool named = type == NODE_ELEMENT || type == NODE_ATTRIBUTE || type == NODE_PROCESSING_INSTRUCTION;
    if (named) {
      if (text.empty()) return E_INVALIDARG;
      if (!isXmlName(text)) return E_FAIL;
    }
    switch (type) {
      case NODE_ELEMENT:
        made = newNode(this, Kind::Element, text);
        return S_OK;
      case NODE_ATTRIBUTE:
        made = newNode(this, Kind::Attribute, text);
        return S_OK;
      case NODE_TEXT:
        made = newNode(this, Kind::Text, {});
        return S_OK;
      case NODE_CDATA_SECTION:
        made = newNode(this, Kind::CData, {});
        return S_OK;
      case NODE_COMMENT:
        made = newNode(this, Kind::Comment, {});
        return S_OK;
      case NODE_PROCESSING_INSTRUCTION:
        // This target makes an XML declaration, whose data is not free text, so it is set through
        // setDeclarationData, which can refuse it.
        if (text == u"xml") {
          made = newNode(this, Kind::Instruction, text);
          HRESULT hr = setDeclarationData(*made, textOf(data));
          // The node has not been handed out yet, so no caller could give it up later.
          if (FAILED(hr)) collect(made);
          return hr;
        }
        made = newNode(this, Kind::Instruction, text, textOf(data));
        return S_OK;
      default:
        return E_INVALIDARG;
    }
  }

  // Relies on discard taking the node out of the child list: first has to move on with each call
  // for the loop to end.
  void clearContent() {
    while (first) discard(first);
  }

  HRESULT loadText(const SourceText& source, VARIANT_BOOL* isSuccessful) {
    // Parsing builds straight into this document, so the old content has to go first; it does not
    // come back if the parse fails.
    clearContent();
    ParseFailure failure;
    if (!parseInto(*this, source, failure)) return failLoad(failure);
    // Clears the failure of an earlier load, which get_parseError would otherwise go on reporting.
    lastFailure_ = ParseFailure();
    *isSuccessful = VARIANT_TRUE;
    return S_OK;
  }

  HRESULT failLoad(const ParseFailure& failure) {
    // A parse that stopped midway may have left nodes behind, and after a failed read the earlier
    // content is still here; both are removed.
    clearContent();
    lastFailure_ = failure;
    // S_FALSE is a success code, so a caller that tests only for failure must also look at
    // isSuccessful, which is still VARIANT_FALSE.
    return S_FALSE;
  }

  ParseFailure lastFailure_;
};

}  // namespace

// The concrete class stays private to this file, so others create documents here and see them only
// as Document.
Document* newDocument(Document::Version version) { return new DocumentObject(version); }

}  // namespace standin::msxml
