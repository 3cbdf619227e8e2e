// Offsets of sheet bodies, the annotations that tell which offset face came
// from which face, and sculpting a solid out of a body with limiting sheets.
#pragma once

#include <vector>

#include "kernel/outcome.h"

class BODY;
class ENTITY;
class anno_agent_v216;

// The offset of a sheet body: a new sheet whose faces lie at distance from
// the sheet's faces along their normals (against them when negative), joined
// by arcs. The offset faces start as copies of the sheet's faces, so their
// attributes follow by each attribute's copy action.
class QVR_OFFSET {
 public:
  QVR_OFFSET() = default;
  ~QVR_OFFSET();
  QVR_OFFSET(const QVR_OFFSET&) = delete;
  QVR_OFFSET& operator=(const QVR_OFFSET&) = delete;
  // Whether the result replaces the sheet; only false (a new body) is
  // supported (api error 4 for true, at compute).
  outcome set_attached(bool attached);
  outcome set_body(BODY* sheet, double distance);
  outcome compute();
  // The offset sheet, the caller's from then on (null before a computation).
  outcome get_sheet(BODY*& offset);

 private:
  friend class anno_agent_v216;
  BODY* sheet_ = nullptr;
  double distance_ = 0;
  bool attached_ = false;
  BODY* result_ = nullptr;
  anno_agent_v216* agent_ = nullptr;
};

// What readers of annotations see of an agent (header-only, so that they
// need not link the kernel).
class anno_agent {
 public:
  virtual ~anno_agent() = default;
  virtual void set_active(bool on) = 0;
  virtual bool active() const = 0;
  // The annotations of the last computation (made entity, its source).
  virtual int count() const = 0;
  virtual ENTITY* made(int i) const = 0;
  virtual ENTITY* source(int i) const = 0;
  virtual void clear() = 0;
};

// Collects the annotations of one operation while active: for an offset,
// each offset face with the face it came from. operation_type is kept.
class anno_agent_v216 : public anno_agent {
 public:
  anno_agent_v216(QVR_OFFSET* operation, int operation_type);
  ~anno_agent_v216() override;
  anno_agent_v216(const anno_agent_v216&) = delete;
  anno_agent_v216& operator=(const anno_agent_v216&) = delete;
  void set_active(bool on) override;
  bool active() const override;
  int count() const override;
  ENTITY* made(int i) const override;
  ENTITY* source(int i) const override;
  void clear() override;
  int operation_type() const { return type_; }

 private:
  friend class QVR_OFFSET;
  QVR_OFFSET* operation_;
  int type_;
  bool active_ = false;
  std::vector<std::pair<ENTITY*, ENTITY*>> records_;
};

// Carves a solid out of a body with limiting sheets: the body is cut into
// cells by the sheets (edges closer than the coincidence tolerance taken as
// one); operation 0 keeps the cells inside the body that lie behind every
// limit sheet (against its faces' normals), operation 1 those in front of
// every sheet. Limit side 0 is the only side (others: api error 2). With
// autocopy the result is a new body and the body stays; otherwise the body
// becomes the result.
class QVR_SCULPT_WITH_SHEETS {
 public:
  QVR_SCULPT_WITH_SHEETS() = default;
  void set_autocopy(bool on) { autocopy_ = on; }
  void set_operation(int operation) { operation_ = operation; }
  void set_edge_coin_tol(double tol) { tol_ = tol; }
  outcome set_body(BODY* body);
  outcome add_limit_sheet(BODY* sheet, int side, bool flag);
  outcome compute(int operation);
  BODY* get_body() const { return result_; }

 private:
  bool autocopy_ = true;
  int operation_ = 0;
  double tol_ = 0;
  BODY* body_ = nullptr;
  std::vector<BODY*> sheets_;
  BODY* result_ = nullptr;
};
