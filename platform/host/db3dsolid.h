// OvDb3dSolid: a solid entity over a kernel body held by its implementation
// object, which a query opens and closes again; its own mass properties.
#pragma once

#include "host/dbentity.h"
#include "host/dbkernelbody.h"
#include "host/gevector3d.h"

class BODY;
class OvDbExtents;

// The solid's implementation object: the kernel body behind the solid.
class OvDbImp3dSolid {
 public:
  BODY* body() const { return mBody; }
  void setBody(BODY* body) { mBody = body; }
  // How many queries hold the object open.
  int openCount() const { return mOpen; }

 private:
  friend class OvDb3dSolid;
  BODY* mBody = nullptr;
  int mOpen = 0;
};

class OvDb3dSolid : public OvDbEntity {
  OVRX_DECLARE_MEMBERS(OvDb3dSolid);

  OvDb3dSolid();
  // A body put in place with setBody is not freed here: the modeler's
  // deletion belongs to the code that made it. One given to assignBody is.
  ~OvDb3dSolid() override;

  // The implementation object opened for a query; closeImp ends the query.
  virtual OvDbImp3dSolid* openImp();
  virtual void closeImp(OvDbImp3dSolid* imp);
  const OvDbImp3dSolid& imp() const { return mImp; }
  // Puts the body in place as it stands: not owned, no change counted.
  void setBody(BODY* body) { mImp.setBody(body); }

  // The body as the host's other kernel-body entities give it: body() is
  // paired with bodyDone(); bodyForChange() needs the solid open for write
  // and counts a change; assignBody keeps, copies or takes over the body
  // (OvDbKernelBodyRecord::setBody).
  BODY* body() const;
  void bodyDone() const;
  Vorn::ErrorStatus bodyForChange(BODY*& body);
  Vorn::ErrorStatus assignBody(BODY* body);
  uint32_t numChanges() const { return mRecord.numChanges(); }
  const OvDbKernelBodyRecord& bodyRecord() const { return mRecord; }
  Vorn::ErrorStatus subentIdOf(const ENTITY* entity, OvDbSubentId& id) const;
  ENTITY* entityOf(const OvDbSubentId& id) const;

  // The mass properties of the solid's body: volume, centroid, moments and
  // products of inertia, principal moments and axes, radii of gyration and
  // extents. The host computes them with its modeler; without one
  // installed the answer is eNotApplicable.
  virtual Vorn::ErrorStatus getMassProp(double& volume, OvGePoint3d& centroid, double momInertia[3],
                                        double prodInertia[3], double prinMoments[3], OvGeVector3d prinAxes[3],
                                        double radiiGyration[3], OvDbExtents& extents) const;

 private:
  OvDbImp3dSolid mImp;
  OvDbKernelBodyRecord mRecord;
};
