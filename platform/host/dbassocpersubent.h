// The host's callback for associative blends: told of the blend sheet before
// the blends are applied to the body.
#pragma once

class BODY;

class IOvDbAssocPersSubentManagerReevaluateCallback {
 public:
  virtual void reevaluateBlendSheet(BODY* body, BODY* sheet) = 0;
  virtual ~IOvDbAssocPersSubentManagerReevaluateCallback() = default;
};
