// Moving the top-level content of one XML file into another.
#include <string_view>

#include "setup/cfgactions/edits.h"
#include "setup/cfgactions/msilog.h"
#include "setup/cfgactions/xmldoc.h"

namespace cfgactions {
namespace {

// Keeps differing root names apart from failed DOM calls, so that MergeXmls can log a separate
// message for each.
enum class Merge { Saved, NamesDiffer, DomFailure };

// Works on the loaded documents and writes only at the end, so a return before the save leaves the
// second file untouched. The first document is never saved here, so its file keeps its content.
Merge MoveRootChildren(IXMLDOMDocument* first, IXMLDOMDocument* second, const std::u16string& secondFile) {
  CComPtr<IXMLDOMElement> from;
  CComPtr<IXMLDOMElement> to;
  // The pointers are tested as well as the results, because a document without a root gives
  // S_FALSE, which FAILED does not catch.
  if (FAILED(first->get_documentElement(&from)) || !from || FAILED(second->get_documentElement(&to)) || !to) {
    return Merge::DomFailure;
  }
  CComBSTR fromName;
  CComBSTR toName;
  if (FAILED(from->get_nodeName(&fromName)) || FAILED(to->get_nodeName(&toName))) return Merge::DomFailure;
  // Exact comparison: names of XML elements are case-sensitive.
  if (std::u16string_view(fromName.m_str, fromName.Length()) != std::u16string_view(toName.m_str, toName.Length())) {
    return Merge::NamesDiffer;
  }

  CComPtr<IXMLDOMNodeList> children;
  LONG count = 0;
  if (FAILED(from->get_childNodes(&children)) || !children || FAILED(children->get_length(&count))) {
    return Merge::DomFailure;
  }
  // The count is taken once; each move takes the current first child.
  for (LONG i = 0; i < count; ++i) {
    // Appending a node takes it away from its old parent, so the next sibling becomes the first
    // child. Children a, b and c therefore arrive in that order, behind what the second root
    // already held; stepping an index through the shrinking list would skip nodes.
    CComPtr<IXMLDOMNode> child;
    CComPtr<IXMLDOMNode> moved;
    if (FAILED(from->get_firstChild(&child)) || !child || FAILED(to->appendChild(child, &moved))) {
      return Merge::DomFailure;
    }
  }
  return FAILED(SaveDocument(second, secondFile)) ? Merge::DomFailure : Merge::Saved;
}

}  // namespace

bool MergeXmls(MSIHANDLE install, const std::u16string& firstFile, const std::u16string& secondFile) {
  WriteMsiLog(install, u"MergeXmls begins.");
  if (!CheckFileExists(install, firstFile) || !CheckFileExists(install, secondFile)) return false;
  // Stands before both documents because locals are destroyed in reverse order: the document
  // pointers are released before the COM scope goes.
  ComScope com;
  if (!com.Start(install)) return false;
  CComPtr<IXMLDOMDocument> first;
  CComPtr<IXMLDOMDocument> second;
  if (!OpenDocument(install, firstFile, first) || !OpenDocument(install, secondFile, second)) return false;
  switch (MoveRootChildren(first, second, secondFile)) {
    case Merge::Saved:
      return true;
    case Merge::NamesDiffer:
      WriteMsiLog(install, u"The root node names of two xml files are not identical");
      return false;
    case Merge::DomFailure:
      WriteMsiLog(install, u"Exception happened in MergeXmls.");
      return false;
  }
  return false;
}

}  // namespace cfgactions
