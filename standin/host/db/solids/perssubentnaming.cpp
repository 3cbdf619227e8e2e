// Annotations over a kernel operation: the agent's records read through its
// interface.
#include "host/perssubentnaming.h"

#include "kernel/sheet_offsets.h"

namespace PersSubentNaming {

// Forwards annotation calls to the agent, if there is one, and copies its pairs of made and source
// faces into annotation data. The trim tool calls are only recorded in a static list that can be
// read and cleared.
void YvkAnnotations::setAnnotation(int on) {
  if (mAgent) mAgent->set_active(on != 0);
}

void YvkAnnotations::getOffsetAnnotationData(AnnotationData*& data) const {
  data = nullptr;
  if (!mAgent || mAgent->count() == 0) return;
  // Allocated for the caller; with no agent or no records, data stays null.
  data = new AnnotationData;
  for (int i = 0; i < mAgent->count(); ++i) data->addOffsetFace(mAgent->made(i), mAgent->source(i));
}

void YvkAnnotations::resetAnnotation() {
  if (!mAgent) return;
  mAgent->set_active(false);
  mAgent->clear();
}

namespace {
std::vector<SurfaceReevaluate::TrimToolCall>& trimCalls() {
  static std::vector<SurfaceReevaluate::TrimToolCall> calls;
  return calls;
}
}  // namespace

void SurfaceReevaluate::reevaluateTrimToolBodyFromCurves(PersSubentManager* manager, unsigned int stepA,
                                                         unsigned int stepB, BODY* body) {
  // Notes the arguments and leaves the body untouched.
  trimCalls().push_back({manager, stepA, stepB, body});
}

const std::vector<SurfaceReevaluate::TrimToolCall>& SurfaceReevaluate::trimToolCalls() { return trimCalls(); }

void SurfaceReevaluate::clearTrimToolCalls() { trimCalls().clear(); }

}  // namespace PersSubentNaming
