#pragma once
// A master slide: the slide that normal slides follow for background, colour scheme, text styles,
// title and body formatting and the objects shown on every slide. It offers the presentation's
// colour schemes, keeps one text style per text type, places its placeholders from its layout record
// and announces changes of its title and body to the normal slides through update commands.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "document/CPColorScheme.h"
#include "document/CPHeaderFooterSettings.h"
#include "document/CPSlide.h"
#include "objects/CPTextStyle.h"

class CPMasterSlide : public CPSlide {
public:
  static constexpr std::uint32_t kDisplayNameId = 17339;

  CPMasterSlide();
  ~CPMasterSlide() override;
  /// The runtime class the document registers for masters.
  static CPSlide* Make() { return new CPMasterSlide; }

  void GetDisplayName(std::u16string& out) const override;
  bool Init() override;
  bool InitForImport() override;
  bool EndImport() override;
  HRESULT AttachDrawing() override;
  /// Opens the update command of the title and body (when none is open).
  void OnSelect(std::uint32_t flags) override;
  /// Posts the open update command, or drops it when nothing was collected.
  void OnDeselect() override;
  void GetSlideSize(float& width, float& height) const override;
  bool GetSlideRect(CPRectF& out) const override;
  void Synchronize() override;
  void ApplyUpdateCommand(CPUpdateCommand* command) override;
  CPColorSchemes* GetColorSchemes() override { return &schemes_; }
  CPTextStyle* GetTextStyle(std::int32_t textType) const override;
  CPTextStyle* GetOrCreateTextStyle(std::int32_t textType) override;
  void SetLayout(std::int32_t layout) override;
  /// Applies the layout record when it changed since it was last applied; layouts 0 and 1 reuse the
  /// placeholders the master already has.
  bool ApplyLayout(std::int32_t layout) override;
  /// Applies a changed layout first; no reference added.
  CPSlideObject* GetPlaceholder(std::int32_t type) const override;
  void AddPlaceholder(CPRef<CPSlideObject> object, std::int32_t placeholderType) override;
  /// An import's placeholder (its placeholder type set) becomes the master's placeholder of its
  /// type unless the master keeps one of that type already; the end of the import then places it
  /// instead of making a new one. Nothing is deleted.
  void KeepImportedPlaceholder(CPSlideObject* object);
  void SetLayoutRecord(std::int32_t geometry, const std::uint8_t types[8]) override;
  void GetLayoutRecord(std::int32_t& geometry, std::uint8_t types[8]) const override;
  CPUpdateCommand* GetUpdateCommand(std::int32_t request, CPSlideObject* object) override;
  std::int32_t RemoveObject(CPSlideObject* object) override { return DetachObject(object); }
  bool AddObject(CPSlideObject* object, std::int32_t position) override;

  /// Replaces the scheme list with `count` schemes of eight colours each; a count of 0 keeps it.
  void SetColorSchemeList(std::int32_t count, const COLORREF* colors);
  /// Every scheme's eight colours in list order.
  void GetColorSchemeList(std::int32_t& count, std::vector<COLORREF>& out) const;

  /// Shows or hides the master title and body (the master layout choice); hint 0x10003.
  void ShowTitleAndBody(bool title, bool body);
  bool IsPlaceholderShown(std::int32_t type) const;

  const CPLayoutRecord& LayoutRecord() const { return layout_; }
  bool IsLayoutDirty() const { return layoutDirty_; }
  bool HasOpenUpdateCommand() const { return static_cast<bool>(open_); }

  /// The master in the master view: background, palette of its own scheme, every drawing. Takes the
  /// master drawing lock.
  void Draw(IDrawingsDrawContext* target) override;
  /// The master's part of a normal slide's draw: background and palette as the flags say, the objects
  /// that are no placeholders, and the footer, header and date placeholders with the texts of the
  /// header/footer record the slide handed over. Takes the master drawing lock.
  void DrawAsMaster(IDrawingsDrawContext* target, std::uint32_t flags, const CPSlide* coloursOf) override;
  /// A copy of the header/footer record the next DrawAsMaster shows (null: the document's).
  void SetDrawHeaderFooter(const CPHeaderFooterSettings* settings);
  /// The master layout dialog: shows or hides the master title and body.
  void ChooseLayout() override;

  /// The texts the master's footer-area placeholders show under a slide with this record (the
  /// slide-number placeholder shows none).
  static std::u16string FooterAreaText(const CPHeaderFooterSettings& settings, std::int32_t placeholderType);

protected:
  /// Removes the current placeholders from the slide; true when the layout should be placed.
  void ClearCurrentPlaceholders();
  /// The placeholder of a type: the kept one (when `reuse`), else a new one, kept unless one of its
  /// type is kept already. Null when the factory cannot make one.
  CPRef<CPSlideObject> TakePlaceholder(std::int32_t type, bool reuse);
  void SetBackgroundDefaults(bool withBackColor);
  /// The master's own draw without a lock (a layout's draw takes none).
  void DrawOwn(IDrawingsDrawContext* target);
  void OpenUpdateCommand();
  bool PostUpdateCommand();

  CPColorSchemes schemes_;
  std::map<std::int32_t, CPRef<CPTextStyle>> styles_;
  std::map<std::int32_t, CPRef<CPSlideObject>> current_;
  std::map<std::int32_t, CPRef<CPSlideObject>> all_;
  bool layoutDirty_ = true;
  CPLayoutRecord layout_;
  CPRefPtr<CPUpdateCommand> open_;
  bool openedOnRequest_ = false;
  std::unique_ptr<CPHeaderFooterSettings> drawHeaderFooter_;
};
