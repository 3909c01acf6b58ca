#pragma once
// The transition of the selected slides (IMP_commands_selection_transition, the selection's fourth
// handler): the ribbon's transition gallery, speed list, advance on click and after a time with its
// edit and spin, apply to all, hide slide, and the slide transition dialog (CPSlideTransDlg) with its
// live preview.
#include <cstdint>
#include <functional>

#include "app/CommandHandlers.h"
#include "document/CPAnimationSettings.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/ui/Dialogs.h"
#include "platform/framework/ui/SmallControls.h"

class CPSSPreviewWnd;
class CPSlide;
struct CPControlNotify;
struct CPSpinNotify;
class QListWidget;

namespace transition_ids {
constexpr std::uint32_t ID_PREZ_SLIDESHOW_SLIDETRANSITION = 40213, ID_PREZ_TRANSITION_APPLY_ALL = 40360,
                        ID_PREZ_TRANSITION_SPEED_COMBO = 40362, ID_PREZ_TRANSITION_MOUSE_CLICK = 40363,
                        ID_PREZ_TRANSITION_AUTOMATIC = 40364, ID_PREZ_GALLERY_TRANSITIONS = 40390,
                        ID_PREZ_TRANSITION_AUTOMATIC_EDIT = 40463, ID_PREZ_SLIDESHOW_HIDESLIDE = 40214;
/// The speed list's entries: slow, medium, fast.
constexpr std::uint32_t kSpeedSlow = 17416, kSpeedMedium = 17417, kSpeedFast = 17418;
}  // namespace transition_ids

/// The slide transition dialog (template 17182).
class CPSlideTransDlg : public framework::ui::CXHelpDialog {
public:
  static constexpr std::uint32_t kTemplate = 17182;
  static constexpr int kSlow = 55014, kMedium = 55015, kFast = 55016, kEffectList = 55017, kOnClick = 55018,
                       kApply = 55019, kApplyAll = 55021, kPreview = 55034, kAutomatic = 55050, kTime = 55051,
                       kTimeSpin = 55052;

  explicit CPSlideTransDlg(QWidget* parent);
  ~CPSlideTransDlg() override;
  bool OnInitDialog() override;

  std::int32_t m_nEffect = 0;
  std::int32_t m_bApplyAll = 0;
  framework::ui::CPMinuteEdit* m_editTime = nullptr;
  std::int32_t m_bOnClick = 0;
  std::int32_t m_nSpeed = -1;
  std::int32_t m_bAutomatic = 0;
  CPSSPreviewWnd* m_wndPreview = nullptr;

  /// The edit's seconds while advancing after a time is on, else -1.
  std::int32_t GetAdvanceTime() const;
  /// A time of 0 or more goes into the edit and turns advancing after a time on; a negative one is
  /// ignored.
  void SetAdvanceTime(std::int32_t seconds);

  // The controls' notices.
  void OnApplyAll();
  void OnApply();
  void OnEffectChange();
  void OnSpeedChange();
  /// One step of the time's spin: below 1 one second less (not below 0), else one more.
  void OnTimeSpin(int delta);
  void OnAutomatic();
  QListWidget* EffectList() const;
  framework::ui::CVLUpDown* TimeSpin() const { return spin_; }

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  void EnableSpeeds();
  framework::ui::CVLUpDown* spin_ = nullptr;
};

class IMP_commands_selection_transition : public CommandHandlerOf<CPSelection> {
public:
  IMP_commands_selection_transition() = default;
  explicit IMP_commands_selection_transition(CPSelection* owner) : CommandHandlerOf(owner) {}

  // The cached state of the selected slides (-1: the slides differ).
  std::int32_t m_bOnClick = 0;
  std::int32_t m_bAutomatic = 0;
  std::int32_t m_nSpeed = 0;
  std::int32_t m_nEffect = 0;
  std::int32_t m_nTime = 0;

  void OnTransitionDialog();
  void OnUpdateTransition(framework::CCmdUI* ui);
  void OnApplyAll();
  void OnSpeedChosen(CPControlNotify* notify, std::int32_t* result);
  void OnUpdateSpeed(framework::CCmdUI* ui);
  void OnMouseClick();
  void OnUpdateMouseClick(framework::CCmdUI* ui);
  void OnGalleryItem(std::uint32_t id);
  void OnUpdateGallery(framework::CCmdUI* ui);
  void OnAutomatic();
  void OnUpdateAutomatic(framework::CCmdUI* ui);
  void OnTimeEntered(CPControlNotify* notify, std::int32_t* result);
  void OnUpdateTimeEdit(framework::CCmdUI* ui);
  void OnTimeSpin(CPSpinNotify* notify, std::int32_t* result);
  void OnHideSlide();
  void OnUpdateHideSlide(framework::CCmdUI* ui);

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  bool HasSlides() const;
  /// One undo step over the selected slides: each slide's settings copied, changed, given back.
  void ApplyToSelected(const std::function<void(CPAnimationSettings&)>& change);
  /// One undo step over every slide of the current collection; `master` changes their masters'.
  void ApplyToAll(const std::function<void(CPAnimationSettings&)>& change,
                  const std::function<void(CPAnimationSettings&)>& master);
};
