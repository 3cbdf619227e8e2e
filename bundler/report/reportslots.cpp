// The operation's report slots: the report values, preamble and notes, and
// the three report getters, each followed by the notes.
#include "bundler/objects/comvalues.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/report/report.h"

namespace bundler {

namespace {

// Works on a copy of reportText, so the notes never enter the stored report and a second getter
// call does not add them twice. Each note is preceded by a line break.
std::u16string withNotes(const CTransmittalOperation& operation) {
  std::u16string text = operation.reportText;
  for (const std::u16string& note : operation.reportNotes) text += u"\r\n" + note;
  return text;
}

}  // namespace

// A noteIndex of -1 opens a new note; any other must name an existing one, whose text is extended.
// With two notes, 1 extends the second and 2 gives E_INVALIDARG. The caller may pass a null index.
HRESULT CTransmittalOperation::AppendReportNote(BSTR text, LONG noteIndex, LONG* index) {
  if (noteIndex == -1) {
    reportNotes.emplace_back();
    noteIndex = static_cast<int>(reportNotes.size()) - 1;
  } else if (noteIndex < 0 || noteIndex >= static_cast<int>(reportNotes.size())) {
    return E_INVALIDARG;
  }
  reportNotes[static_cast<size_t>(noteIndex)] += textOf(text);
  if (index != nullptr) *index = noteIndex;
  return S_OK;
}

HRESULT CTransmittalOperation::GetReport(BSTR* report) {
  if (report == nullptr) return E_POINTER;
  mHtml = 0;
  buildTransmittalReport(*this, false, false);
  return giveText(withNotes(*this), report);
}

// Notes are joined before the HTML conversion so that their line breaks are converted as well.
HRESULT CTransmittalOperation::GetReportEx(LONG options, LONG html, BSTR* report) {
  if (report == nullptr) return E_POINTER;
  mHtml = html;
  buildPackageReport(*this, options != 0);
  const std::u16string text = withNotes(*this);
  return giveText(html != 0 ? htmlLineBreaks(text) : text, report);
}

HRESULT CTransmittalOperation::GetFullReport(BSTR* report) {
  if (report == nullptr) return E_POINTER;
  buildTransmittalReport(*this, true, true);
  return giveText(withNotes(*this), report);
}

HRESULT CTransmittalOperation::SetReportValue1(BSTR value) {
  mReportValue1 = textOf(value);
  return S_OK;
}
HRESULT CTransmittalOperation::SetReportValue2(BSTR value) {
  mReportValue2 = textOf(value);
  return S_OK;
}
HRESULT CTransmittalOperation::SetReportValue3(BSTR value) {
  mReportValue3 = textOf(value);
  return S_OK;
}
// An empty text stays empty, because the report leaves out the preamble heading only for an empty
// preamble.
HRESULT CTransmittalOperation::SetReportPreamble(BSTR text) {
  const std::u16string value = textOf(text);
  mReportPreamble = value.empty() ? value : value + u"\r\n\r\n";
  return S_OK;
}

}  // namespace bundler
