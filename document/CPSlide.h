#pragma once
// The base of every slide kind: id, site, follow-master flags, use count, notes page, update index,
// its place in the document and the undo records of its own changes.
#include <cstdint>

#include "document/CPObject.h"
#include "document/CPRefCount.h"
#include "document/IPDocObserver.h"
#include "document/IPUndoCommandProvider.h"

class CPUpdateCommand;

/// Undo codes written by slides.
namespace slide_undo {
constexpr std::uint32_t kGroup = 0x201;
constexpr std::uint32_t kUngroup = 0x202;
constexpr std::uint32_t kObjectInserted = 0x220;
constexpr std::uint32_t kSlideInserted = 0x240;
constexpr std::uint32_t kPasteBracket = 0x260;
constexpr std::uint32_t kSlideMoved = 0x280;
constexpr std::uint32_t kColorScheme = 0x281;
constexpr std::uint32_t kTransition = 0x282;
constexpr std::uint32_t kBackground = 0x283;
}  // namespace slide_undo

class CPSlide : public CPObject, public IPUndoCommandProvider {
public:
  static constexpr std::uint32_t kFollowObjects = 1, kFollowScheme = 2, kFollowBackground = 4;

  CPSlide() = default;
  ~CPSlide() override;

  static std::int32_t CollectionId(const CPSlide& s) { return s.GetId(); }

  void SetAnimationSettings(const CPAnimationSettings& s) override;

  virtual std::uint32_t GetFlags() const;
  virtual void SetFlags(std::uint32_t flags);
  virtual CPDoc* GetDocument() const;
  virtual CPSlide* GetMaster() const { return nullptr; }
  virtual void SetMaster(CPSlide* master) { (void)master; }
  virtual std::int32_t GetId() const { return id_; }
  virtual std::int32_t GetPosition() const;
  virtual std::int32_t MoveBy(std::int32_t steps);
  virtual std::int32_t RecordInsertion();
  virtual CPSlide* GetNotesSlide() const { return notes_.get(); }
  virtual void Synchronize() {}
  virtual void ApplyUpdateCommand(CPUpdateCommand* command) { (void)command; }
  virtual std::int32_t GetLayoutKind() const { return layoutKind_; }
  virtual void SetLayoutKind(std::int32_t kind) { (void)kind; }

  /// Raises the use count of the master chain (farthest first), then this slide's.
  void IncrementUseCount(std::int32_t ignored = 0);
  std::int32_t UseCount() const { return useCount_; }

  // Set by the document when it creates the slide.
  void SetSite(IPSSlide* site) { site_ = site; }
  IPSSlide* GetSite() const { return site_; }
  void SetId(std::int32_t id) { id_ = id; }
  std::int32_t UpdateIndex() const { return updateIndex_; }
  void SetUpdateIndex(std::int32_t i) { updateIndex_ = i; }
  void SetNotesSlide(CPSlide* notes) { notes_ = CPRef<CPSlide>(notes); }

  // The slide's undo provider face.
  void AddRef() override { ExternalAddRef(); }
  void Release() override { ExternalRelease(); }
  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool FreeData(CPUndoCommandData& record) override;

protected:
  void OnFinalRelease() override;
  void Notify(std::uint32_t hint, std::uintptr_t parameter);
  std::int32_t layoutKind_ = 0;

private:
  IPSSlide* site_ = nullptr;
  std::int32_t id_ = 0;
  std::int32_t updateIndex_ = 0;
  bool followObjects_ = true, followScheme_ = true, followBackground_ = true;
  std::int32_t useCount_ = 0;
  CPRef<CPSlide> notes_;
};

/// The 20-byte image of transition settings in undo records.
void WriteAnimationImage(CPUndoCommandData& record, const CPAnimationSettings& s);
CPAnimationSettings ReadAnimationImage(CPUndoCommandData& record);
