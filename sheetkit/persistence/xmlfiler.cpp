// The filer's life cycle, its document and stack, and writing.
#include "sheetkit/persistence/xmlfiler.h"

#include <unordered_map>

#include "com/objbase.h"
#include "sheetkit/persistence/classid_text.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/persistence/xmlfiler_util.h"
#include "sheetkit/persistence/xmlfilestream.h"

using ovsm::check;
using ovsm::checkPointer;
using ovsm::fail;
using ovsm::guarded;

namespace ovsm {

// Any failure gives null, which callers turn into their own error. Loading is synchronous, so a
// document is complete when the load call returns, and neither validation nor external references
// play a part in parsing.
CComPtr<IXMLDOMDocument> createDataFileDocument() {
  CComPtr<IUnknown> made;
  CComPtr<IXMLDOMDocument> document;
  if (FAILED(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER |
                                                                CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                              IID_IUnknown, reinterpret_cast<void**>(&made))) ||
      FAILED(OleRun(made)) || FAILED(made->QueryInterface(IID_PPV_ARGS(&document))) || !document ||
      FAILED(document->put_async(VARIANT_FALSE)) || FAILED(document->put_validateOnParse(VARIANT_FALSE)) ||
      FAILED(document->put_resolveExternals(VARIANT_FALSE)))
    return nullptr;
  return document;
}

// The key is the address and not the text, so a caller must pass memory that lasts and never
// changes; a reused buffer would get the text of its first use. The returned reference survives
// later additions, because the map's nodes do not move, and ends with the thread.
const CComBSTR& fixedName(const OLECHAR* name) {
  // Element and attribute names the filer writes again and again: string
  // literals, made into a BSTR once per thread and found by their address.
  thread_local std::unordered_map<const OLECHAR*, CComBSTR> names;
  auto found = names.find(name);
  if (found != names.end()) return found->second;
  CComBSTR text(name);
  if (!text) fail(E_OUTOFMEMORY);
  return names.emplace(name, std::move(text)).first->second;
}

// Digits are filled in from the back of the buffer. The longest result, -2147483648, takes 11 of
// the 12 places. The caller owns the BSTR, which is null when memory runs out.
BSTR longText(LONG value) {
  char16_t digits[12];
  char16_t* end = digits + 12;
  char16_t* at = end;
  // Negating as unsigned avoids the overflow that -2147483648 would cause, since its magnitude
  // does not fit a LONG.
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  // The body runs at least once, so zero gives the digit 0 and not an empty text.
  do {
    *--at = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--at = u'-';
  return SysAllocStringLen(at, static_cast<UINT>(end - at));
}

HRESULT valueText(const VARIANT* value, CComBSTR& text) {
  // Integers of at most 32 bits are written as their decimal digits, as the
  // conversion writes them, without a converted VARIANT.
  if (value->vt == VT_I4 || value->vt == VT_I2 || value->vt == VT_INT) {
    text.Attach(longText(value->vt == VT_I2 ? value->iVal : value->vt == VT_INT ? value->intVal : value->lVal));
    return text ? S_OK : E_OUTOFMEMORY;
  }
  CComVariant converted;
  HRESULT hr = VariantChangeType(&converted, value, 0, VT_BSTR);
  if (FAILED(hr)) return hr;
  text.Attach(converted.bstrVal);
  // The string now belongs to text; marking the VARIANT empty keeps its destructor from freeing it
  // a second time.
  converted.vt = VT_EMPTY;
  return S_OK;
}

}  // namespace ovsm

namespace {

// UTF-8 of UTF-16 text; a surrogate without its other half becomes U+FFFD.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes carry five and six bits: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Appends the unit at i (with its low half, when it starts a pair) as UTF-8;
// the index of the last unit used.
size_t appendUnit(std::string& out, std::u16string_view text, size_t i) {
  char16_t c = text[i];
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
    // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // U+1F600. Moving i to the low half lets the caller's own increment step past the pair.
    appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
    ++i;
  } else {
    appendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
  }
  return i;
}

// The text escaped as the DOM escapes it in an attribute value or in text:
// & < > always; " CR LF and tab as references in attributes; in text CR as
// a reference and LF as CR LF.
void appendEscaped(std::string& out, std::u16string_view text, bool attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case u'&': out += "&amp;"; break;
      case u'<': out += "&lt;"; break;
      case u'>': out += "&gt;"; break;
      // The quote has to be escaped in attributes because writtenAttributes takes the next quote
      // as the end of a value. Any reference added to this switch must also be known to unescaped.
      case u'"': out += attribute ? "&quot;" : "\""; break;
      case u'\r': out += "&#xD;"; break;
      case u'\n': out += attribute ? "&#xA;" : "\r\n"; break;
      case u'\t': out += attribute ? "&#x9;" : "\t"; break;
      default: i = appendUnit(out, text, i);
    }
  }
}

// Nothing is escaped here, so the text must already be fit to stand as markup, such as an element
// name or XML made by the DOM.
void appendRaw(std::string& out, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) i = appendUnit(out, text, i);
}

// The length comes from the BSTR's own prefix, so embedded NULs are kept; a null BSTR reads as
// empty text.
std::u16string_view viewOf(BSTR text) { return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view(); }

// Decodes the UTF-8 of an attribute value as written and undoes its escapes.
std::u16string unescaped(std::string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '&') {
      size_t end = text.find(';', i);
      std::string_view entity = text.substr(i + 1, end - i - 1);
      // The input is text that appendEscaped wrote, so the one reference left for the last choice
      // is the tab, #x9.
      char16_t made = entity == "amp" ? u'&' : entity == "lt" ? u'<' : entity == "gt" ? u'>' : entity == "quot" ? u'"'
                      : entity == "#xD" ? u'\r' : entity == "#xA" ? u'\n' : u'\t';
      out += made;
      i = end + 1;
      continue;
    }
    char32_t code = c;
    // The lead byte tells how many continuation bytes follow, and the mask drops its length bits.
    // For C3 A9, more is 1, C3 & 0x1F is 3, and (3 << 6) | 0x29 gives back U+00E9.
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) code = c & (0x3F >> more);
    for (int k = 1; k <= more && i + k < text.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<size_t>(more) + 1;
    // Code points above U+FFFF are split into a pair again: U+1F600 leaves 0xF600, whose upper
    // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

HRESULT writeAll(IStream* stream, const std::string& bytes) {
  size_t done = 0;
  // A stream may take fewer bytes than offered, so the rest is offered again from where it
  // stopped.
  while (done < bytes.size()) {
    ULONG written = 0;
    HRESULT hr = stream->Write(bytes.data() + done, static_cast<ULONG>(bytes.size() - done), &written);
    if (FAILED(hr)) return hr;
    // A success that took no bytes would repeat forever, so it is reported as a full medium.
    if (written == 0) return STG_E_MEDIUMFULL;
    done += written;
  }
  return S_OK;
}

}  // namespace

COvSmXmlFiler::~COvSmXmlFiler() { reset(); }

// Brings the filer back to its state before Init, which starts with this call; Flush and the
// destructor end with it. Everything learned for one file is dropped, including class texts and
// written ids, so nothing carries over to the next.
void COvSmXmlFiler::reset() {
  stack_.clear();
  cursor_.Release();
  stream_.Release();
  database_.Release();
  document_.Release();
  writtenIds_.clear();
  readHandles_.clear();
  heldIds_.clear();
  classTexts_.clear();
  // -1 means the database has not yet been asked about separate data files; 0 and 1 are its
  // answers.
  writingSeparate_ = -1;
  // Swapping with an empty string gives the buffer back, where clear could keep the capacity of a
  // large file.
  std::string().swap(out_);
  rootWritten_ = false;
  loaded_ = writing_ = false;
}

void COvSmXmlFiler::ensureDocument() {
  if (document_) return;
  document_ = ovsm::createDataFileDocument();
  if (!document_) fail(E_FAIL);
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::Init(IUnknown* stream, IUnknown* database, VARIANT_BOOL writing) {
  return guarded([&] {
    // Earlier state goes first, so an Init that fails on its arguments does not leave the previous
    // file's text or stack behind.
    reset();
    checkPointer(stream);
    CComPtr<IStream> inner;
    HRESULT hr = stream->QueryInterface(IID_PPV_ARGS(&inner));
    if (FAILED(hr) || !inner) return FAILED(hr) ? hr : E_NOINTERFACE;
    if (FAILED(ovsm::createXmlFileStream(inner, &stream_)) || !stream_) return E_FAIL;
    checkPointer(database);
    database_ = database;
    writing_ = writing != VARIANT_FALSE;
    if (writing_) {
      out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
      // The bottom entry stands for the file itself. It has no name and no object, and the empty
      // name is how beginContent, endContent and EndWriteObject recognize it.
      stack_.emplace_back();
      return S_OK;
    }
    ensureDocument();
    loaded_ = false;
    CComPtr<IXMLDOMNode> documentNode;
    check(document_->QueryInterface(IID_PPV_ARGS(&documentNode)));
    // Reading has a bottom entry too: the document node, again without an object.
    stack_.push_back({nullptr, documentNode});
    return S_OK;
  });
}

// Until this call the file exists only as text in out_. Without save, or when reading, nothing
// happens and the state stays.
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::Flush(VARIANT_BOOL save) {
  if (!save || !writing_) return S_OK;
  return guarded([&] {
    HRESULT hr = stream_ ? writeAll(stream_, out_) : E_FAIL;
    // The state is dropped even when the write failed, so the same text cannot be flushed again
    // and the filer needs a new Init.
    reset();
    return FAILED(hr) ? hr : S_OK;
  });
}

// The names and the values of an element's attributes as two arrays; E_FAIL
// for none.
HRESULT COvSmXmlFiler::attributeArrays(const std::vector<std::pair<std::u16string, std::u16string>>& written,
                                       SAFEARRAY** names, SAFEARRAY** values) {
  if (written.empty()) return E_FAIL;
  const ULONG count = static_cast<ULONG>(written.size());
  SAFEARRAY* madeNames = SafeArrayCreateVector(VT_BSTR, 0, count);
  SAFEARRAY* madeValues = SafeArrayCreateVector(VT_BSTR, 0, count);
  HRESULT hr = (madeNames && madeValues) ? S_OK : E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(count) && SUCCEEDED(hr); ++i) {
    const auto& [name, value] = written[static_cast<size_t>(i)];
    CComBSTR nameText(static_cast<int>(name.size()), name.data()), valueText(static_cast<int>(value.size()), value.data());
    if (!nameText || !valueText) hr = E_OUTOFMEMORY;
    // SafeArrayPutElement stores a copy of the string, so the temporaries may free theirs. The
    // outputs are set after the loop, so a failure halfway hands out no array.
    if (SUCCEEDED(hr)) hr = SafeArrayPutElement(madeNames, &i, nameText.m_str);
    if (SUCCEEDED(hr)) hr = SafeArrayPutElement(madeValues, &i, valueText.m_str);
  }
  if (FAILED(hr)) {
    SafeArrayDestroy(madeNames);
    SafeArrayDestroy(madeValues);
    return hr;
  }
  *names = madeNames;
  *values = madeValues;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::GetDatabase(IOvSmDatabase** database) {
  if (!database) return E_POINTER;
  *database = nullptr;
  if (!database_) return E_POINTER;
  return database_->QueryInterface(IID_PPV_ARGS(database));
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::GetCurrentObject(IOvSmPersist** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (stack_.empty()) return E_FAIL;
  // S_FALSE tells the file's own entry, which has no object, from an empty stack, which is E_FAIL.
  if (!stack_.back().object) return S_FALSE;
  return stack_.back().object.CopyTo(object);
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::GetParentObject(IOvSmPersist** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  // With one entry there is no parent. For a top-level object the stack holds two and the parent
  // is the file's entry, so the answer is S_FALSE.
  if (stack_.size() < 2) return E_FAIL;
  const Entry& parent = stack_[stack_.size() - 2];
  if (!parent.object) return S_FALSE;
  return parent.object.CopyTo(object);
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::GetCurrentAttributes(SAFEARRAY** names, SAFEARRAY** values) {
  if (!names || !values) return E_POINTER;
  *names = *values = nullptr;
  if (stack_.empty()) return E_FAIL;
  return guarded([&] {
    // Written elements have no DOM node, so their attributes are read back from out_; when
    // reading, the DOM is asked.
    if (writing_) return attributeArrays(writtenAttributes(), names, values);
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (stack_.back().element->get_attributes(&attributes) != S_OK || !attributes) return E_FAIL;
    LONG count = 0;
    check(attributes->get_length(&count));
    std::vector<std::pair<std::u16string, std::u16string>> found;
    for (LONG i = 0; i < count; ++i) {
      CComPtr<IXMLDOMNode> item;
      CComBSTR name, text;
      CComVariant value;
      check(attributes->get_item(i, &item));
      if (!item) return E_FAIL;
      check(item->get_nodeName(&name));
      check(item->get_nodeValue(&value));
      check(ovsm::valueText(&value, text));
      found.emplace_back(std::u16string(viewOf(name)), std::u16string(viewOf(text)));
    }
    return attributeArrays(found, names, values);
  });
}

// Writing: the text of the file is made as the objects are filed, as the
// DOM would write the tree they make: attributes in their order with double
// quotes, empty elements as <a/>, line ends as CR LF and a CR LF after each
// top-level node, in UTF-8. An element that is not kept is cut off again.

// The innermost element takes content: its start tag is closed. At the top
// the file takes its one element.
void COvSmXmlFiler::beginContent() {
  // The content field is 0 while the start tag is open and then the offset just behind its closing
  // bracket. Zero cannot be a real offset, because out_ starts with the XML declaration. An
  // element <a> starting at 40 gets content 43.
  if (stack_.empty()) fail(E_FAIL);
  Entry& parent = stack_.back();
  if (parent.name.empty()) {
    if (rootWritten_) fail(E_FAIL);
    return;
  }
  if (parent.content == 0) {
    out_ += '>';
    parent.content = out_.size();
  }
}

// After a child ends: a top-level element is followed by CR LF.
void COvSmXmlFiler::endContent() {
  // The child must already be off the stack here, so that the innermost entry is its parent.
  if (stack_.back().name.empty()) {
    rootWritten_ = true;
    out_ += "\r\n";
  }
}

void COvSmXmlFiler::startTag(Entry& entry, std::u16string_view name) {
  // An empty name would make the entry look like the file itself.
  if (name.empty()) fail(E_INVALIDARG);
  // The offset of the opening bracket is kept so that EndWriteObject can cut the element off and
  // writtenAttributes can find its tag. The name is stored in UTF-8, so its size counts bytes of
  // out_.
  entry.start = out_.size();
  entry.name.clear();
  appendRaw(entry.name, name);
  out_ += '<';
  out_ += entry.name;
}

// Valid only while the start tag is open, that is before beginContent has run for the element;
// later the attribute would land in the content. A null value is written as an empty one.
void COvSmXmlFiler::writeAttribute(const OLECHAR* name, BSTR value) {
  out_ += ' ';
  appendRaw(out_, name);
  out_ += "=\"";
  appendEscaped(out_, viewOf(value), true);
  out_ += '"';
}

void COvSmXmlFiler::writeAttribute(const OLECHAR* name, LONG value) {
  out_ += ' ';
  appendRaw(out_, name);
  out_ += "=\"";
  out_ += std::to_string(value);
  out_ += '"';
}

// A property element: <name propname="" vt="">text</name>, or <name .../>
// without text.
void COvSmXmlFiler::writePropertyElement(BSTR name, LONG vt, BSTR text) {
  // The element is written whole in one call, so it never enters the stack.
  beginContent();
  out_ += "<OvSmProp";
  writeAttribute(u"propname", name);
  writeAttribute(u"vt", vt);
  if (SysStringLen(text) == 0) {
    out_ += "/>";
  } else {
    out_ += '>';
    appendEscaped(out_, viewOf(text), false);
    out_ += "</OvSmProp>";
  }
  endContent();
}

// The attributes of the innermost element as written.
std::vector<std::pair<std::u16string, std::u16string>> COvSmXmlFiler::writtenAttributes() {
  std::vector<std::pair<std::u16string, std::u16string>> found;
  const Entry& entry = stack_.back();
  if (entry.name.empty()) return found;
  // Skips the bracket and the name and lands on the space before the first attribute. The end
  // leaves out the closing bracket once the tag has one.
  const size_t from = entry.start + 1 + entry.name.size();
  const size_t to = entry.content ? entry.content - 1 : out_.size();
  std::string_view tag = std::string_view(out_).substr(from, to - from);
  for (size_t at = 0;;) {
    // In the tag text ' clsid="x" ID="7"', equals is 6, so the name is the five characters from 1;
    // the value starts at 8, close is 9, and the next round starts at the space at 10.
    size_t equals = tag.find("=\"", at);
    if (equals == std::string_view::npos) break;
    size_t close = tag.find('"', equals + 2);
    found.emplace_back(unescaped(tag.substr(at + 1, equals - at - 1)), unescaped(tag.substr(equals + 2, close - equals - 2)));
    at = close + 1;
  }
  return found;
}

// The "clsid" text of a class as written, found once per class and filer.
BSTR COvSmXmlFiler::classTextOf(const CLSID& clsid) {
  // The returned BSTR stays owned by classTexts_, so callers must not free it, and it is gone
  // after reset. A file tends to hold few classes, and a linear search does for them.
  for (const auto& [known, text] : classTexts_)
    if (IsEqualCLSID(known, clsid)) return text;
  ovsm::loadCompatibilityClassMap();
  CComBSTR classText;
  classText.Attach(ovsm::guidToGText(ovsm::compatibilityClassMap().forWriting(clsid)));
  if (!classText) fail(E_OUTOFMEMORY);
  classTexts_.emplace_back(clsid, std::move(classText));
  return classTexts_.back().second;
}

// The object's start tag: its type name with "clsid" and "ID" (and, at the
// top of a file with separate data files, the sheet's or subset's
// "Version"). What can fail is asked before anything is written.
void COvSmXmlFiler::writeObjectStart(IOvSmPersist* object, Entry& entry) {
  CLSID clsid{};
  check(object->GetClassID(&clsid));
  CComPtr<IOvSmObjectId> id;
  check(object->GetObjectId(&id));
  checkPointer(id.p);
  CComBSTR handle;
  check(id->GetHandle(&handle));
  // An object without a handle could not be referred to by its ID, so it is refused.
  if (handle.Length() == 0) fail(E_POINTER);
  CComBSTR name;
  HRESULT hr = object->GetTypeName(&name);
  // A type that gives no name of its own gets an element name derived from its class id. Other
  // failures are passed on.
  if (hr == S_FALSE || hr == E_NOTIMPL)
    name.Attach(ovsm::elementNameFromClassId(clsid));
  else
    check(hr);
  if (name.Length() == 0) fail(E_INVALIDARG);
  BSTR classText = classTextOf(clsid);
  CComPtr<IOvSmDatabase> database;
  if (writingSeparate_ < 0) {
    check(GetDatabase(&database));
    checkPointer(database.p);
    CComQIPtr<IOvSmDatabase_Internal2> internal(database);
    if (!internal) fail(E_POINTER);
    VARIANT_BOOL separate = VARIANT_FALSE;
    check(internal->GetUseSeparateDataFiles(&separate));
    writingSeparate_ = separate == VARIANT_TRUE ? 1 : 0;
  }
  CComBSTR version;
  bool versioned = false;
  // The object itself is not pushed yet, so a stack of one means that it goes to the top of the
  // file.
  if (writingSeparate_ == 1 && stack_.size() == 1) {
    CComPtr<IUnknown> sheetOrSubset;
    if (SUCCEEDED(object->QueryInterface(IID_IOvSmSheet, reinterpret_cast<void**>(&sheetOrSubset))) ||
        SUCCEEDED(object->QueryInterface(IID_IOvSmSubset, reinterpret_cast<void**>(&sheetOrSubset)))) {
      // The database was fetched above only if the separate-files question was still open; with a
      // remembered answer it has to be fetched here.
      if (!database) check(GetDatabase(&database));
      checkPointer(database.p);
      check(database->GetDbVersion(&version));
      versioned = true;
    }
  }
  // From here on out_ changes, which is why the queries that can fail come before it.
  beginContent();
  startTag(entry, viewOf(name));
  writeAttribute(u"clsid", classText);
  writeAttribute(u"ID", handle);
  if (versioned) writeAttribute(u"Version", version);
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteObject(IOvSmPersist* object) {
  return guarded([&] {
    ensureDocument();
    checkPointer(object);
    CComPtr<IOvSmObjectId> id;
    check(object->GetObjectId(&id));
    checkPointer(id.p);
    // Objects are told apart by the address of their id object, so a second write of the same id
    // is refused before any text is made.
    if (!writtenIds_.insert(id.p).second) return TYPE_E_DUPLICATEID;
    // Holding a reference keeps the address from being freed and given to another id, which would
    // then pass for a duplicate.
    heldIds_.push_back(id);
    Entry entry;
    entry.object = object;
    writeObjectStart(object, entry);
    // Pushed last, because writeObjectStart needs the parent as the innermost entry. The start tag
    // stays open, so attributes can still follow.
    stack_.push_back(std::move(entry));
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::EndWriteObject(VARIANT_BOOL keep) {
  if (stack_.empty()) return E_FAIL;
  return guarded([&] {
    Entry ended = std::move(stack_.back());
    stack_.pop_back();
    if (ended.name.empty() || stack_.empty()) return S_OK;  // the file itself
    if (keep) {
      // Content still 0 means that the start tag was never closed, so the short form ends the
      // element.
      if (ended.content == 0) {
        out_ += "/>";
      } else {
        out_ += "</";
        out_ += ended.name;
        out_ += '>';
      }
      endContent();
      return S_OK;
    }
    // Cut off; a parent left without content has its start tag open again.
    out_.resize(ended.start);
    Entry& parent = stack_.back();
    // Equal offsets mean the dropped child was the first content. With a parent <a> from 40 and
    // content 43, a child starting at 43 is cut, the bracket at 42 is removed, and the parent can
    // take attributes or end in the short form. After an earlier sibling the offsets differ and
    // the tag stays closed.
    if (!parent.name.empty() && parent.content == ended.start) {
      out_.pop_back();
      parent.content = 0;
    }
    return S_OK;
  });
}

HRESULT COvSmXmlFiler::writeChild(BSTR name, VARTYPE type, IOvSmPersist* child) {
  check(WriteObject(child));
  // Both attributes have to be written before Save, which may add content and so close the start
  // tag.
  writeAttribute(u"propname", name);
  writeAttribute(u"vt", static_cast<LONG>(type));
  HRESULT hr = child->Save(this);
  if (FAILED(hr)) return hr;
  // S_OK keeps the element; any other success, such as S_FALSE, drops it with all that Save wrote.
  // That result is also returned to the caller.
  check(EndWriteObject(hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE));
  return hr;
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteProperty(BSTR name, VARIANT* value) {
  if (!name || !value) return E_POINTER;
  return guarded([&]() -> HRESULT {
    VARTYPE vt = value->vt;
    if ((vt & (VT_ARRAY | VT_BYREF)) || vt == VT_RECORD) return E_NOTIMPL;
    // Empty values, empty strings and null objects succeed without leaving an element, so the file
    // does not mention the property.
    if (vt == VT_EMPTY) return S_OK;
    if (vt == VT_BSTR && SysStringLen(value->bstrVal) == 0) return S_OK;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
      IUnknown* object = value->punkVal;
      if (!object) return S_OK;
      // An object that can persist itself is nested as a full element. One that only has an id is
      // written as a reference by its handle.
      if (CComQIPtr<IOvSmPersist> child{object}) return writeChild(name, vt, child);
      CComQIPtr<IOvSmObjectId> id(object);
      if (!id) return E_NOINTERFACE;
      VARIANT_BOOL valid = VARIANT_FALSE;
      check(id->IsValid(&valid));
      if (!valid) return S_OK;
      CComBSTR handle;
      check(id->GetHandle(&handle));
      // The type -1 sets a reference apart from plain values, since a VARTYPE is unsigned and
      // never gives a negative number here.
      writePropertyElement(name, -1, handle);
      return S_OK;
    }
    if (ovsm::isZeroOmittedType(vt) && ovsm::isZeroNumber(value)) return S_OK;
    // Text is lent to the DOM as it is; other values are converted.
    CComBSTR converted;
    // For types other than VT_BSTR this picks up unrelated bits of the union; the conversion below
    // replaces them before they are used.
    BSTR text = value->bstrVal;
    if (vt != VT_BSTR) {
      check(ovsm::valueText(value, converted));
      text = converted;
    }
    writePropertyElement(name, static_cast<LONG>(vt), text);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteChildObject(IOvSmPersist* object) {
  if (!object) return E_POINTER;
  return guarded([&] {
    // The same steps as writeChild without the property name and type, for a child that is found
    // by its place and not by a name.
    check(WriteObject(object));
    HRESULT hr = object->Save(this);
    if (FAILED(hr)) return hr;
    check(EndWriteObject(hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE));
    return hr;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteRawData(BYTE* data, LONG size) {
  if (!data || size < 1) return S_FALSE;
  return guarded([&] {
    // The size counts bytes and the text is UTF-16, so an odd last byte is dropped: 7 bytes give 3
    // characters.
    size_t characters = static_cast<size_t>(size) / 2;
    if (characters == 0) return E_OUTOFMEMORY;
    // A document needs exactly one root, while the data may be several elements or bare text, so
    // it is parsed inside a temporary one.
    std::u16string text(u"<tempjunk>");
    text.append(reinterpret_cast<const char16_t*>(data), characters);
    text += u"</tempjunk>";
    CComPtr<IXMLDOMDocument> parsed = ovsm::createDataFileDocument();
    if (!parsed) return E_FAIL;
    VARIANT_BOOL ok = VARIANT_FALSE;
    CComBSTR xml(static_cast<int>(text.size()), text.c_str());
    if (!xml) return E_OUTOFMEMORY;
    if (FAILED(parsed->loadXML(xml, &ok)) || !ok) return E_FAIL;
    CComPtr<IXMLDOMElement> root;
    if (parsed->get_documentElement(&root) != S_OK || !root) return E_FAIL;
    // The content as the DOM writes it.
    std::string content;
    CComPtr<IXMLDOMNode> child;
    root->get_firstChild(&child);
    while (child) {
      CComBSTR xml;
      check(child->get_xml(&xml));
      // The DOM has already escaped this text; escaping it again would turn &amp; into &amp;amp;.
      appendRaw(content, viewOf(xml));
      CComPtr<IXMLDOMNode> next;
      child->get_nextSibling(&next);
      child = next;
    }
    // Raw content needs an element around it and cannot stand at the top of the file.
    if (stack_.empty() || stack_.back().name.empty()) return E_FAIL;
    // Empty content leaves the parent's start tag open, so the parent can still end in the short
    // form.
    if (content.empty()) return S_OK;
    beginContent();
    out_ += content;
    return S_OK;
  });
}

HRESULT COvSmXmlFiler::writeValueElement(const OLECHAR* elementName, VARIANT& value) {
  if (!writing_) return E_FAIL;
  return guarded([&] {
    CComBSTR text;
    // The conversion comes before any output, so a value that has no text leaves out_ as it was.
    // WriteInt(5) ends up as <OvSmInt val="5"/>.
    check(ovsm::valueText(&value, text));
    beginContent();
    out_ += '<';
    appendRaw(out_, elementName);
    writeAttribute(u"val", text);
    out_ += "/>";
    endContent();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteGuid(const GUID* value) {
  if (!value) return E_POINTER;
  CComBSTR text;
  text.Attach(ovsm::guidToGText(*value));
  if (!text) return E_OUTOFMEMORY;
  CComVariant v(text);
  return writeValueElement(u"OvSmGuid", v);
}
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteInt(LONG value) {
  CComVariant v(value);
  return writeValueElement(u"OvSmInt", v);
}
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteDouble(double value) {
  CComVariant v(value);
  return writeValueElement(u"OvSmDouble", v);
}
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteString(BSTR value) {
  // A null string is written as an empty val. The temporary BSTR lives until the end of this
  // statement, by which time v holds its own copy.
  CComVariant v(value ? value : CComBSTR(u"").m_str);
  return writeValueElement(u"OvSmString", v);
}
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::WriteExtra(VARIANT*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE COvSmXmlFiler::ReadExtra(VARIANT*) { return E_NOTIMPL; }
