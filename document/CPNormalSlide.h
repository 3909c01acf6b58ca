#pragma once
// A slide of the presentation: it follows a master (or a slide layout), carries the placeholders of
// its layout, changes layout undoably at its next synchronisation and picks up the changes its master
// posts through the document's update queue.
#include <cstdint>
#include <map>
#include <vector>

#include "document/CPHeaderFooterSettings.h"
#include "document/CPSlide.h"

namespace normal_undo {
constexpr std::uint32_t kRemoved = 0x200;
constexpr std::uint32_t kLayout = 0x203;
}  // namespace normal_undo

class CPNormalSlide : public CPSlide {
public:
  static constexpr std::uint32_t kDisplayNameId = 17338;
  /// The pending layout that names the slide's own layout record.
  static constexpr std::int32_t kCustomLayout = 20000;

  CPNormalSlide() = default;
  ~CPNormalSlide() override;
  /// The runtime class the document registers for normal slides.
  static CPSlide* Make() { return new CPNormalSlide; }

  void GetDisplayName(std::u16string& out) const override;
  bool Init() override;
  bool InitForImport() override;
  /// Resolves the master id given during the import; false when the document has no master.
  bool EndImport() override;
  HRESULT AttachDrawing() override;
  void RemoveFromDocument(std::uint32_t flag) override;
  void SetLayoutKind(std::int32_t kind) override { layoutKind_ = kind; }
  CPSlide* GetMaster() const override { return master_; }
  void SetMaster(CPSlide* master) override { master_ = master; }
  /// During an import the master is named by its id until EndImport resolves it.
  void SetMasterId(std::int32_t id) { masterId_ = id; }
  void GetSlideSize(float& width, float& height) const override;
  bool GetSlideRect(CPRectF& out) const override;
  CPColorSchemes* GetColorSchemes() override { return master_ ? master_->GetColorSchemes() : nullptr; }
  CPTextStyle* GetTextStyle(std::int32_t t) const override { return master_ ? master_->GetTextStyle(t) : nullptr; }
  CPTextStyle* GetOrCreateTextStyle(std::int32_t t) override {
    return master_ ? master_->GetOrCreateTextStyle(t) : nullptr;
  }
  /// Applies a pending layout and catches up with the update queue (UI thread only: elsewhere nothing
  /// changes).
  void Synchronize() override;
  void ApplyUpdateCommand(CPUpdateCommand* command) override;
  /// Recorded for undo and applied at the next synchronisation.
  void SetLayout(std::int32_t layout) override;
  bool ApplyLayout(std::int32_t layout) override;
  CPSlideObject* GetPlaceholder(std::int32_t type) const override;
  CPSlideObject* GetEmptyPlaceholder(std::int32_t type) const override;
  /// Click-to-add on an empty placeholder (CPClickToAdd.cpp): a chart for type 20, the content the
  /// select-content dialog names for type 19, a text object for the text types; false otherwise.
  bool ActivatePlaceholder(CPSlideObject* object, std::int32_t a, std::int32_t b) override;
  /// The placeholder becomes a picture of a file the user names, fitted (scaled down only) and centred.
  bool InsertPicture(CPSlideObject* placeholder);
  /// The placeholder becomes a chart, selected.
  bool InsertChart(CPSlideObject* placeholder);
  /// No insert-object dialog and no text-effects component exist here: both answer false.
  bool InsertOleObject(CPSlideObject* placeholder);
  bool InsertTextArt(CPSlideObject* placeholder);
  void AddPlaceholder(CPRef<CPSlideObject> object, std::int32_t placeholderType) override;
  void SetLayoutRecord(std::int32_t geometry, const std::uint8_t types[8]) override;
  void GetLayoutRecord(std::int32_t& geometry, std::uint8_t types[8]) const override;
  std::int32_t RemoveObject(CPSlideObject* object) override;
  bool AddObject(CPSlideObject* object, std::int32_t position) override;
  /// Synchronised (UI thread only), then the master's part and the slide's drawings. Takes the
  /// normal-slide drawing lock.
  void Draw(IDrawingsDrawContext* target) override;
  /// The new-slide dialog on the slide's layout; the chosen layout goes to the selected slides.
  void ChooseLayout() override;
  /// The show's face: the slide's size on the show device while it is shown, else 0; painting draws.
  std::int32_t GetWidth() override;
  std::int32_t GetHeight() override;
  void Paint(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) override;

  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& record) override;

  /// A copy on the same master with its layout, transition settings, colours and objects; null (and
  /// nothing changed) when the document cannot make the slide.
  CPRef<CPSlide> Duplicate();

  std::int32_t PendingLayout() const { return pendingLayout_; }
  /// The layout the slide shows: a pending one (not yet applied by a synchronisation) counts.
  std::int32_t LayoutInEffect() const {
    return pendingLayout_ > 0 && pendingLayout_ != kCustomLayout ? pendingLayout_ : layoutKind_;
  }
  const std::vector<CPRef<CPSlideObject>>& LayoutPlaceholders() const { return layoutPlaceholders_; }
  const std::vector<CPRef<CPSlideObject>>& Placeholders() const { return placeholders_; }
  void SetHeaderFooter(const CPHeaderFooterSettings* settings);
  const CPHeaderFooterSettings* GetHeaderFooter() const { return headerFooter_.get(); }

private:
  /// A copy of `o` made for `copy` (a group with copies of its members), recorded in `copies`; null
  /// when the factory cannot make one.
  CPRef<CPSlideObject> CopyObjectInto(CPNormalSlide& copy, CPSlideObject& o,
                                      std::map<const CPSlideObject*, CPRef<CPSlideObject>>& copies);
  void InsertPlaceholder(const CPRef<CPSlideObject>& object);
  /// Glues the copied connectors to the copies of the shapes their sources are glued to, at the
  /// same sites.
  void ReattachConnectors(const std::map<const CPSlideObject*, CPRef<CPSlideObject>>& copies);
  static void Erase(std::vector<CPRef<CPSlideObject>>& list, const CPSlideObject* object);

  CPSlide* master_ = nullptr;
  std::int32_t masterId_ = 0;
  std::vector<CPRef<CPSlideObject>> layoutPlaceholders_;
  std::vector<CPRef<CPSlideObject>> placeholders_;
  std::int32_t pendingLayout_ = 0;
  CPLayoutRecord custom_{};
  std::unique_ptr<CPHeaderFooterSettings> headerFooter_;
};
