#pragma once
// A slide layout taken over from a package: a master of its own (background, scheme, placeholders,
// drawings) that belongs to a parent master, from which it takes its text styles and, while it
// follows, its colour scheme.
#include "document/CPMasterSlide.h"

class CPTempMasterSlide : public CPMasterSlide {
public:
  static CPSlide* Make() { return new CPTempMasterSlide; }

  CPSlide* GetMaster() const override { return parent_; }
  void SetMaster(CPSlide* parent) override { parent_ = parent; }
  /// During an import the parent is named by its id until EndImport resolves it.
  void SetParentId(std::int32_t id) { parentId_ = id; }
  /// The layout number the layout stands for (the one its slides take), kept for saving.
  void SetLayoutKind(std::int32_t kind) override { layoutKind_ = kind; }
  /// Resolves the parent (null when no master has the id) and adds a use to it.
  bool EndImport() override;
  /// Leaves the collection only when no slide uses the layout.
  void RemoveFromDocument(std::uint32_t flag) override;
  CPTextStyle* GetTextStyle(std::int32_t t) const override { return parent_ ? parent_->GetTextStyle(t) : nullptr; }
  CPTextStyle* GetOrCreateTextStyle(std::int32_t t) override {
    return parent_ ? parent_->GetOrCreateTextStyle(t) : nullptr;
  }
  /// As the master's draw, without a drawing lock.
  void Draw(IDrawingsDrawContext* target) override;
  /// The open command of the title and body; a layout never opens or posts one on request.
  CPUpdateCommand* GetUpdateCommand(std::int32_t request, CPSlideObject* object) override;

private:
  CPSlide* parent_ = nullptr;
  std::int32_t parentId_ = -1;
};
