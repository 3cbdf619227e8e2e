// The persistent sub-entity naming library's records of which entity an
// operation made from which: its annotations over a kernel operation and
// the data it hands back.
#pragma once

#include <vector>

class ENTITY;
class QVR_OFFSET;
class anno_agent;
class BODY;

namespace PersSubentNaming {

// What an offset made: each offset face with the face it came from, in the
// order the kernel reported them. The caller deletes it.
class AnnotationData {
 public:
  struct OffsetFace {
    ENTITY* offsetFace;
    ENTITY* sourceFace;
  };
  const std::vector<OffsetFace>& offsetFaces() const { return mFaces; }
  void addOffsetFace(ENTITY* offsetFace, ENTITY* sourceFace) { mFaces.push_back({offsetFace, sourceFace}); }

 private:
  std::vector<OffsetFace> mFaces;
};

// Annotations over one kernel operation and its annotation agent.
class YvkAnnotations {
 public:
  YvkAnnotations(QVR_OFFSET* operation, anno_agent* agent) : mOperation(operation), mAgent(agent) {}
  QVR_OFFSET* operation() const { return mOperation; }
  // Switches recording on (nonzero) or off for the operation's next run.
  void setAnnotation(int on);
  // A new record of the offset faces the last run made (null when none was
  // recorded); the caller's to delete.
  void getOffsetAnnotationData(AnnotationData*& data) const;
  // Stops recording and forgets what was recorded.
  void resetAnnotation();

 private:
  QVR_OFFSET* mOperation;
  anno_agent* mAgent;
};

class PersSubentManager;

// Re-evaluation of the names of the faces and edges of surfaces the host
// builds. This library keeps no names of its own; it records each call so
// that the host (and its tests) see which body was handed over when.
class SurfaceReevaluate {
 public:
  struct TrimToolCall {
    PersSubentManager* manager;
    unsigned int stepA, stepB;
    BODY* body;
  };
  // A tool sheet swept from a curve for a surface trim, made at the steps.
  static void reevaluateTrimToolBodyFromCurves(PersSubentManager* manager, unsigned int stepA, unsigned int stepB,
                                               BODY* body);
  // The calls since the last clear, in order.
  static const std::vector<TrimToolCall>& trimToolCalls();
  static void clearTrimToolCalls();
};

}  // namespace PersSubentNaming
