#pragma once
// The selection's first two command handlers: IMP_commands_selection (the property-sheet commands,
// the shadow commands, the live previews of colours and attribute sets, the gallery requests, the
// client value and the has-selection request) and IMP_commands_selection_objects_arrange (group,
// order, nudge, rotate, flip, delete, align, distribute, align to slide, and the width and height
// boxes of the command bars).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandHandlers.h"
#include "objects/ComRef.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/Requests.h"

struct IAttributeSet;

/// Requests (1001, 1127 apply / 1128 get / 1129 preview) of the attribute galleries; `end` of a
/// preview: 0 shows the set, anything else ends the preview.
struct CPGalleryAttributesRequest {
  framework::NotifyHeader header;
  IAttributeSet* attributes = nullptr;
  std::uint8_t end = 0;
};

/// Notification (42171, 1126): the client value for every selected object.
struct CPClientValueRequest {
  framework::NotifyHeader header;
  std::int32_t value = 0;
};

/// A size edit box of a command bar, as the arrange handler reads and writes it.
class IPBarEdit {
public:
  virtual ~IPBarEdit() = default;
  virtual std::u16string GetEditText() const = 0;
  virtual void SetEditText(std::u16string_view text) = 0;
  virtual bool HasFocus() const = 0;
};

/// Notifications of the size boxes (42184 width, 42185 height): 100 the text was committed, 4104 and
/// 4105 a spin by `step` points.
struct CPBarEditRequest {
  framework::NotifyHeader header;
  IPBarEdit* control = nullptr;
  std::int32_t step = 0;
};

/// The update of a size box: the box behind it.
class CPBarEditCmdUI final : public framework::CCmdUI {
public:
  CPBarEditCmdUI(std::uint32_t id, IPBarEdit* edit) : CCmdUI(id, edit), edit_(edit) {}
  IPBarEdit* Edit() const { return edit_; }

private:
  IPBarEdit* edit_;
};

namespace selection_ids {
constexpr std::uint32_t kFormatObject = 42144, kFillProperties = 42313, kLineProperties = 42263,
                        kLineStyleProperties = 42290, kShadowProperties = 42267, kSizeProperties = 42169;
constexpr std::uint32_t kFillColorPreview = 42318, kLineColorPreview = 42319, kShadowColorPreview = 42213,
                        kOtherColorPreview = 42321;
constexpr std::uint32_t kToggleShadow = 42206, kShadowUp = 42207, kShadowDown = 42208, kShadowLeft = 42209,
                        kShadowRight = 42210;
constexpr std::uint32_t kGallery = 1001, kClientValue = 42171, kClientValueCode = 1126;
constexpr std::uint32_t kPrintPreview = 57609, kIgnored = 42108;
constexpr std::uint32_t kGroup = 42027, kUngroup = 42026, kBringToFront = 42032, kSendToBack = 42034,
                        kBringForward = 42072, kSendBackward = 42075;
constexpr std::uint32_t kNudgeUp = 42110, kNudgeDown = 42111, kNudgeLeft = 42112, kNudgeRight = 42113;
constexpr std::uint32_t kRotateRight = 42114, kRotateLeft = 42115, kFlipHorizontal = 42116, kFlipVertical = 42117;
constexpr std::uint32_t kDelete = 57632, kAlignLeft = 42084, kAlignBottom = 42089, kDistributeHorizontally = 42090,
                        kDistributeVertically = 42091, kAlignToSlide = 40261;
constexpr std::uint32_t kWidthBox = 42184, kHeightBox = 42185, kEditCommitted = 100, kSpinUp = 4104,
                        kSpinDown = 4105;
}  // namespace selection_ids

class IMP_commands_selection : public CommandHandlerOf<CPSelection> {
public:
  using CommandHandlerOf::CommandHandlerOf;
  ~IMP_commands_selection() override;

  void OnObjectProperties(std::uint32_t id);
  void OnUpdateFormatObject(framework::CCmdUI* ui);
  void OnUpdateHasObjects(framework::CCmdUI* ui);
  void OnApplyGalleryAttributes(CPGalleryAttributesRequest* r, std::int32_t* result);
  void OnGetGalleryAttributes(CPGalleryAttributesRequest* r, std::int32_t* result);
  void OnPreviewGalleryAttributes(CPGalleryAttributesRequest* r, std::int32_t* result);
  void OnPreviewFillColor(std::int32_t* colour, std::int32_t* result);
  void OnPreviewLineColor(std::int32_t* colour, std::int32_t* result);
  void OnPreviewShadowColor(std::int32_t* colour, std::int32_t* result);
  void OnIgnoredPreview(std::int32_t* colour, std::int32_t* result);
  void OnShadowCommand(std::uint32_t id);
  void OnHasSelectionRequest(std::uint8_t* answer, std::int32_t* result);
  void OnUpdatePrintPreview(framework::CCmdUI* ui);
  void OnIgnoredCommand() {}
  void OnSetClientValue(CPClientValueRequest* r, std::int32_t* result);

  /// The page of the object sheet a command opens.
  static std::int32_t PageOf(std::uint32_t id);
  bool PreviewIdle() const { return previewIdle_; }
  std::size_t SavedCount() const { return saved_.size(); }

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  void PreviewColor(std::int32_t onId, std::int32_t colourId, const std::int32_t* colour, std::int32_t* result);
  void SaveAttributes();
  void RestoreSavedAttributes(bool notify);
  void ClearSavedAttributes() { saved_.clear(); }
  void NotifyObjectsChanged();

  std::vector<ComRef<IAttributeSet>> saved_;
  bool previewIdle_ = true;
};

class IMP_commands_selection_objects_arrange : public CommandHandlerOf<CPSelection> {
public:
  using CommandHandlerOf::CommandHandlerOf;

  void OnGroup();
  void OnUngroup();
  void OnUpdateAlwaysEnabled(framework::CCmdUI* ui) { ui->Enable(true); }
  void OnUpdateGroup(framework::CCmdUI* ui);
  void OnUpdateUngroup(framework::CCmdUI* ui);
  void OnOrderCommand(std::uint32_t id);
  void OnNudge(std::uint32_t id);
  void OnUpdateHasObjects(framework::CCmdUI* ui);
  void OnRotateFlip(std::uint32_t id);
  void OnUpdateRotateFlip(framework::CCmdUI* ui);
  void OnDeleteObjects();
  void OnAlign(std::uint32_t id);
  void OnDistributeHorizontally() { Distribute(true); }
  void OnDistributeVertically() { Distribute(false); }
  void OnToggleAlignToSlide();
  void OnUpdateAlignToSlide(framework::CCmdUI* ui);
  void OnUpdateAlign(framework::CCmdUI* ui);
  void OnWidthCommitted(CPBarEditRequest* r, std::int32_t* result) { Commit(r, result, true); }
  void OnHeightCommitted(CPBarEditRequest* r, std::int32_t* result) { Commit(r, result, false); }
  void OnWidthSpin(CPBarEditRequest* r, std::int32_t* result) { Spin(r, result, true); }
  void OnHeightSpin(CPBarEditRequest* r, std::int32_t* result) { Spin(r, result, false); }
  void OnUpdateWidth(framework::CCmdUI* ui) { UpdateSize(ui, true); }
  void OnUpdateHeight(framework::CCmdUI* ui) { UpdateSize(ui, false); }
  void OnObjectProperties(std::uint32_t id);

  /// A length in points as the size boxes show it (empty for exactly 0).
  static std::u16string FormatSize(float points);
  float LastWidth() const { return lastWidth_; }
  float LastHeight() const { return lastHeight_; }

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  void Distribute(bool horizontal);
  void Commit(CPBarEditRequest* r, std::int32_t* result, bool width);
  void Spin(CPBarEditRequest* r, std::int32_t* result, bool width);
  void UpdateSize(framework::CCmdUI* ui, bool width);
  void Resize(float value, bool width);

  float lastWidth_ = 0;
  float lastHeight_ = 0;
};
