#pragma once
// Update commands: changes that other slides must repeat on themselves, queued in the document and
// applied by each slide the next time it is brought up to date.
#include <cstdint>
#include <deque>
#include <map>

#include "document/CPRefCount.h"
#include "objects/CPMatrix.h"
#include "objects/CPRectF.h"

class CPSlideObject;

/// Update-data keys.
namespace update_key {
constexpr std::uint32_t kOtherPlaceholderFormat = 0;
constexpr std::uint32_t kMasterTitleMatrix = 1;
constexpr std::uint32_t kMasterBodyMatrix = 2;
constexpr std::uint32_t kMasterTitleFormat = 3;
constexpr std::uint32_t kMasterBodyFormat = 4;
constexpr std::uint32_t kPageMatrix = 0x101;
}  // namespace update_key

/// Scope bits of an update command.
namespace update_scope {
constexpr std::uint32_t kNormalSlides = 1;
constexpr std::uint32_t kMasters = 2;
}  // namespace update_scope

class CPUpdateData : public CPRefCount {
public:
  ~CPUpdateData() override = default;
  virtual std::uint32_t GetType() const = 0;
};

/// Maps an old rectangle onto a new one (kind 1).
class CPUpdateData_Matrix final : public CPUpdateData {
public:
  static constexpr std::uint32_t kType = 1;
  /// New data with one reference for the caller. In a dimension where the old rectangle has no
  /// extent the mapping scales by 1 and only moves the centre, so it is always finite.
  static CPUpdateData_Matrix* Create(const CPRectF& oldRect, const CPRectF& newRect);
  static CPUpdateData_Matrix* Create(const CPMatrix& matrix);

  std::uint32_t GetType() const override { return kType; }
  /// The object's bounds with both corners passed through the matrix.
  void ApplyToObject(CPSlideObject& object) const;
  void ApplyToBounds(CPRectF& bounds) const;
  const CPMatrix& Matrix() const { return matrix_; }
  void SetMatrix(const CPMatrix& m) { matrix_ = m; }

private:
  CPUpdateData_Matrix() = default;
  CPMatrix matrix_;
};

class CPUpdateCommand final : public CPRefCount {
public:
  /// A new command with one reference for the caller.
  static CPUpdateCommand* Create(std::int32_t pending, std::uint32_t scope);

  /// Stores a counted reference under the key (null stores the key alone); true.
  bool SetData(std::uint32_t key, CPUpdateData* data);
  bool HasData(std::uint32_t key) const { return data_.count(key) != 0; }
  bool IsEmpty() const { return data_.empty(); }
  /// Borrowed: no reference added; null for an absent key or a key without data.
  CPUpdateData* GetData(std::uint32_t key) const;
  /// Stores the matrix under the key, combined after the matrix already stored there.
  void CombineMatrix(std::uint32_t key, const CPMatrix& matrix);

  std::int32_t Pending() const { return pending_; }
  void Applied() { --pending_; }
  std::uint32_t Scope() const { return scope_; }

private:
  CPUpdateCommand(std::int32_t pending, std::uint32_t scope) : pending_(pending), scope_(scope) {}
  std::int32_t pending_;
  std::uint32_t scope_;
  std::map<std::uint32_t, CPRefPtr<CPUpdateData>> data_;
};

/// The ref-counted base of the document's queue objects.
class CPListItem : public CPRefCount {
public:
  ~CPListItem() override = default;
};

/// The document's queue of update commands. Commands are appended and never removed, so an index a
/// slide remembers stays valid.
class CPUpdateCommandBlock final : public CPListItem {
public:
  ~CPUpdateCommandBlock() override = default;

  void Append(CPUpdateCommand* command);
  /// Borrowed; null when i lies outside the queue.
  CPUpdateCommand* At(std::int32_t i) const;
  /// 0 when the queue is empty, else the last index + 1: where a new slide starts applying.
  std::int32_t NextIndex() const { return last_ + 1; }
  std::int32_t LastIndex() const { return last_; }
  std::int32_t FirstIndex() const { return first_; }

private:
  std::deque<CPRefPtr<CPUpdateCommand>> queue_;
  std::int32_t last_ = -1;
  std::int32_t first_ = 0;
};
