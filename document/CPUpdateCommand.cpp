/*
 * Builds the matrices that carry a change of rectangle to other slides, and stores them by key in
 * commands kept in an indexed queue. Matrices combined under one key merge into a single mapping,
 * so a slide applies one step instead of several.
 */
#include "document/CPUpdateCommand.h"

// Moves the old centre to the origin, scales, then moves to the new centre; the order matters.
// From (0, 0, 100, 50) to (10, 10, 210, 110) the scale is 2, and corner (0, 0) goes to (-50, -25),
// (-100, -50) and finally (10, 10).
CPUpdateData_Matrix* CPUpdateData_Matrix::Create(const CPRectF& o, const CPRectF& n) {
  auto* d = new CPUpdateData_Matrix();
  d->AddRefCount();
  const float cx = (o.right + o.left) * 0.5f;
  const float cy = 0.5f * (o.bottom + o.top);
  const float ow = o.right - o.left;
  const float oh = o.bottom - o.top;
  const float sx = ow != 0.0f ? (n.right - n.left) / ow : 1.0f;
  const float sy = oh != 0.0f ? (n.bottom - n.top) / oh : 1.0f;
  CPMatrix m;
  m.SetTranslate(-cx, -cy);
  CPMatrix s;
  s.SetScale(sx, sy);
  m.PostMultiply(s);
  CPMatrix t;
  t.SetTranslate((n.left + n.right) * 0.5f, 0.5f * (n.bottom + n.top));
  m.PostMultiply(t);
  if (!m.IsFinite()) {
    // Infinite corners: keep the mapping harmless rather than spreading non-finite bounds.
    m.SetIdentity();
  }
  d->matrix_ = m;
  return d;
}

CPUpdateData_Matrix* CPUpdateData_Matrix::Create(const CPMatrix& matrix) {
  auto* d = new CPUpdateData_Matrix();
  d->AddRefCount();
  d->matrix_ = matrix;
  return d;
}

void CPUpdateData_Matrix::ApplyToBounds(CPRectF& b) const {
  CPPointF tl{b.left, b.top};
  CPPointF br{b.right, b.bottom};
  matrix_.TransformPoint(tl);
  matrix_.TransformPoint(br);
  b = CPRectF(tl.x, tl.y, br.x, br.y);
}

CPUpdateCommand* CPUpdateCommand::Create(std::int32_t pending, std::uint32_t scope) {
  auto* c = new CPUpdateCommand(pending, scope);
  c->AddRefCount();
  return c;
}

bool CPUpdateCommand::SetData(std::uint32_t key, CPUpdateData* data) {
  data_[key] = CPRefPtr<CPUpdateData>(data);
  return true;
}

CPUpdateData* CPUpdateCommand::GetData(std::uint32_t key) const {
  auto it = data_.find(key);
  return it == data_.end() ? nullptr : it->second.get();
}

void CPUpdateCommand::CombineMatrix(std::uint32_t key, const CPMatrix& matrix) {
  auto* old = dynamic_cast<CPUpdateData_Matrix*>(GetData(key));
  if (old) {
    CPMatrix combined;
    CPMatrix::Multiply(old->Matrix(), matrix, combined);
    // Changes the stored object in place, so whoever else holds this data sees the combined matrix
    // too.
    old->SetMatrix(combined);
    return;
  }
  // Adopt takes over the reference Create made, and SetData counts its own, so none is left over.
  auto data = CPRefPtr<CPUpdateData_Matrix>::Adopt(CPUpdateData_Matrix::Create(matrix));
  SetData(key, data.get());
}

void CPUpdateCommandBlock::Append(CPUpdateCommand* command) {
  queue_.push_back(CPRefPtr<CPUpdateCommand>(command));
  // Kept in step with the queue, because At checks its index against last_.
  ++last_;
}

CPUpdateCommand* CPUpdateCommandBlock::At(std::int32_t i) const {
  if (queue_.empty() || i < first_ || i > last_) return nullptr;
  return queue_[static_cast<std::size_t>(i - first_)].get();
}
