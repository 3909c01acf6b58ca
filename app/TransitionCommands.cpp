/*
 * Lets the user choose how slides change in a show, from ribbon controls or from a modal dialog
 * with an animated preview. On the ribbon, OnUpdateTransition folds the selected slides' settings
 * into cached members, which the sibling updates display and most commands alter before applying
 * them. Changes go through ApplyToSelected or ApplyToAll, which run a small function over a copy
 * of each slide's settings inside one undo step. The dialog keeps its own members, exchanged with
 * its controls by UpdateData, and OnTransitionDialog fills them beforehand and applies them after
 * OK. In both halves -1 stands for a value that is not set or not shared.
 */
#include "app/TransitionCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "app/ControlUpdates.h"
#include "app/TransitionEffects.h"
#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/IPDocObserver.h"
#include "platform/base/Resources.h"
#include "show/CPSSPreviewWnd.h"

using namespace transition_ids;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;

namespace {

/// A radio button that the dialog checks and unchecks itself (so that none may be checked).
class PlainRadio final : public QRadioButton {
public:
  // Qt's automatic exclusivity would refuse to uncheck the last button of a group, and the dialog
  // needs a state with no speed checked.
  PlainRadio(const QString& text, QWidget* parent) : QRadioButton(text, parent) { setAutoExclusive(false); }

protected:
  // Without exclusivity a click on a checked button would uncheck it. Here a click can only check,
  // so the user cannot return to no speed at all.
  void nextCheckState() override {
    if (!isChecked()) setChecked(true);
  }
};

// Times are signed elsewhere and a negative one means off, so a large unsigned value must not
// wrap. 3,000,000,000 seconds becomes 2,147,483,647 instead of a negative number.
std::int32_t ClampedSeconds(std::uint32_t seconds) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(seconds, INT32_MAX));
}

}  // namespace

// ---- the dialog -------------------------------------------------------------------------------------

CPSlideTransDlg::CPSlideTransDlg(QWidget* parent) : CXHelpDialog(kTemplate, parent) {
  setWindowTitle(QStringLiteral("Slide Transition"));
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();

  auto* effectBox = new QGroupBox(QStringLiteral("Effect"), this);
  auto* effectLayout = new QGridLayout(effectBox);
  m_wndPreview = new CPSSPreviewWnd(effectBox);
  m_wndPreview->setFixedSize(120, 90);
  SetDlgItem(kPreview, m_wndPreview);
  effectLayout->addWidget(m_wndPreview, 0, 0, 4, 1);
  auto* list = new QListWidget(effectBox);
  list->setMinimumWidth(180);
  SetDlgItem(kEffectList, list);
  effectLayout->addWidget(list, 0, 1, 4, 1);
  const char* speedNames[] = {"&Slow", "&Medium", "&Fast"};
  std::vector<QRadioButton*> speeds;
  for (int i = 0; i < 3; ++i) {
    auto* b = new PlainRadio(QString::fromUtf8(speedNames[i]), effectBox);
    // The three ids are consecutive, so index 0, 1 or 2 gives kSlow, kMedium or kFast. DDX_Radio
    // is given only kSlow, so the order of creation matters.
    SetDlgItem(kSlow + i, b);
    speeds.push_back(b);
    effectLayout->addWidget(b, 4, i == 0 ? 0 : 1, Qt::AlignLeft);
  }
  for (QRadioButton* b : speeds) {
    // Exclusivity done by hand: a button that becomes checked unchecks the other two. Their own
    // toggled signals arrive with false and return at once, so this does not recurse.
    QObject::connect(b, &QAbstractButton::toggled, b, [b, speeds](bool on) {
      if (!on) return;
      for (QRadioButton* other : speeds)
        if (other != b) other->setChecked(false);
    });
    // clicked comes from the user's action and not from setChecked, so writing members to the
    // controls does not start the preview. It follows toggled, so the other buttons are already
    // unchecked when OnSpeedChange reads them.
    QObject::connect(b, &QAbstractButton::clicked, this, [this] { OnSpeedChange(); });
  }
  left->addWidget(effectBox);

  auto* advanceBox = new QGroupBox(QStringLiteral("Advance"), this);
  auto* advanceLayout = new QGridLayout(advanceBox);
  auto* onClick = new QCheckBox(QStringLiteral("On mouse &click"), advanceBox);
  SetDlgItem(kOnClick, onClick);
  advanceLayout->addWidget(onClick, 0, 0, 1, 3);
  auto* automatic = new QCheckBox(QStringLiteral("&Automatically after"), advanceBox);
  SetDlgItem(kAutomatic, automatic);
  QObject::connect(automatic, &QAbstractButton::clicked, this, [this] { OnAutomatic(); });
  advanceLayout->addWidget(automatic, 1, 0);
  m_editTime = new framework::ui::CPMinuteEdit(advanceBox);
  m_editTime->setFixedWidth(70);
  SetDlgItem(kTime, m_editTime);
  advanceLayout->addWidget(m_editTime, 1, 1);
  spin_ = new framework::ui::CVLUpDown(advanceBox);
  SetDlgItem(kTimeSpin, spin_);
  spin_->onDelta = [this](int, int delta) {
    OnTimeSpin(delta);
    return true;  // the edit shows the time, not the spin's position
  };
  auto* up = new QPushButton(QStringLiteral("+"), advanceBox);
  auto* down = new QPushButton(QStringLiteral("-"), advanceBox);
  up->setFixedWidth(24);
  down->setFixedWidth(24);
  // The buttons do not touch the time themselves. They step the spin by 1 or -1, whose onDelta
  // passes the step on to OnTimeSpin.
  QObject::connect(up, &QPushButton::clicked, spin_, [this] { spin_->Step(1); });
  QObject::connect(down, &QPushButton::clicked, spin_, [this] { spin_->Step(-1); });
  auto* spinLayout = new QHBoxLayout(spin_);
  spinLayout->setContentsMargins(0, 0, 0, 0);
  spinLayout->addWidget(up);
  spinLayout->addWidget(down);
  advanceLayout->addWidget(spin_, 1, 2);
  left->addWidget(advanceBox);
  outer->addLayout(left, 1);

  auto* buttons = new QVBoxLayout();
  buttons->addWidget(AddPushButton(kApplyAll, QStringLiteral("Apply to A&ll")));
  buttons->addWidget(AddPushButton(kApply, QStringLiteral("&Apply")));
  buttons->addWidget(AddPushButton(IDCANCEL, QStringLiteral("Cancel")));
  buttons->addStretch(1);
  outer->addLayout(buttons);
  if (auto* b = qobject_cast<QPushButton*>(GetDlgItem(kApplyAll)))
    QObject::connect(b, &QPushButton::clicked, this, [this] { OnApplyAll(); });
  if (auto* b = qobject_cast<QPushButton*>(GetDlgItem(kApply))) {
    QObject::connect(b, &QPushButton::clicked, this, [this] { OnApply(); });
    b->setDefault(true);
  }
  QObject::connect(list, &QListWidget::currentRowChanged, this, [this](int) { OnEffectChange(); });
}

CPSlideTransDlg::~CPSlideTransDlg() = default;

QListWidget* CPSlideTransDlg::EffectList() const { return qobject_cast<QListWidget*>(GetDlgItem(kEffectList)); }

// Runs in both directions: m_bSaveAndValidate true reads controls into members, false writes
// members to controls. The time is not copied here, because the edit itself holds it and
// GetAdvanceTime reads it from there.
void CPSlideTransDlg::DoDataExchange(framework::ui::CDataExchange* pDX) {
  framework::ui::DDX_Check(pDX, kOnClick, m_bOnClick);
  framework::ui::DDX_Radio(pDX, kSlow, m_nSpeed);
  framework::ui::DDX_Check(pDX, kAutomatic, m_bAutomatic);
  QWidget* list = pDX->PrepareCtrl(kEffectList);
  if (pDX->m_bSaveAndValidate)
    m_nEffect = framework::ui::lists::GetCurSel(list);
  else
    framework::ui::lists::SetCurSel(list, m_nEffect);
  pDX->PrepareCtrl(kTime);
}

bool CPSlideTransDlg::OnInitDialog() {
  if (!CXHelpDialog::OnInitDialog()) return false;
  QListWidget* list = EffectList();
  {
    // Filling the list and choosing a row would otherwise emit currentRowChanged, and
    // OnEffectChange would play the preview while the dialog is still being set up.
    const QSignalBlocker block(list);
    framework::ui::lists::ResetContent(list);
    // The one table of effects names them, in effect-number order.
    for (std::int32_t i = 0; i < transition_effects::kCount; ++i)
      framework::ui::lists::InsertString(list, i, transition_effects::NameOf(i));
    // A row can be selected only once the list has rows, so the selection is set after filling.
    // The row index is the effect number.
    framework::ui::lists::SetCurSel(list, m_nEffect);
  }
  EnableSpeeds();
  // The preview is given the initial effect and repainted, but not played. Playing waits for a
  // change of effect or speed.
  m_wndPreview->SetEffect(framework::ui::lists::GetCurSel(list), m_nSpeed);
  m_wndPreview->update();
  spin_->SetBuddy(nullptr);  // the edit shows a time, never the spin's position
  spin_->SetRange(0, 100);
  spin_->SetPos(0);
  m_editTime->UpdateText(m_bAutomatic != 0);
  return true;
}

// Effect 0 has no use for a speed, so its buttons are disabled. Any other result enables them,
// including -1 when no row is selected.
void CPSlideTransDlg::EnableSpeeds() {
  const bool on = framework::ui::lists::GetCurSel(EffectList()) != 0;
  for (int id : {kSlow, kMedium, kFast}) EnableDlgItem(id, on);
}

// The flag is the one last saved by UpdateData or set by code, while the seconds are read from the
// edit at the time of the call.
std::int32_t CPSlideTransDlg::GetAdvanceTime() const {
  return m_bAutomatic ? ClampedSeconds(m_editTime->GetTotalSeconds()) : -1;
}

// Even 0 turns the flag on. A caller that wants the time shown but the flag off must assign
// m_bAutomatic afterwards, as OnTransitionDialog does.
void CPSlideTransDlg::SetAdvanceTime(std::int32_t seconds) {
  if (seconds < 0) return;
  m_editTime->SetTotalSeconds(static_cast<std::uint32_t>(seconds));
  m_bAutomatic = 1;
}

// The flag is set before OnOK because the caller reads it once DoModal has returned. It chooses
// between ApplyToAll and ApplyToSelected.
void CPSlideTransDlg::OnApplyAll() {
  m_bApplyAll = 1;
  OnOK();
}

void CPSlideTransDlg::OnApply() {
  m_bApplyAll = 0;
  OnOK();
}

// Takes the row straight from the list without UpdateData, so m_nEffect keeps its old value until
// the next saving exchange.
void CPSlideTransDlg::OnEffectChange() {
  EnableSpeeds();
  m_wndPreview->SetEffect(framework::ui::lists::GetCurSel(EffectList()), m_nSpeed);
  m_wndPreview->Play();
}

void CPSlideTransDlg::OnSpeedChange() {
  // Brings the newly checked button into m_nSpeed, which the preview is given on the next line.
  UpdateData(true);
  m_wndPreview->SetEffect(framework::ui::lists::GetCurSel(EffectList()), m_nSpeed);
  m_wndPreview->Play();
}

void CPSlideTransDlg::OnTimeSpin(int delta) {
  // Saves the controls first, because the UpdateData(false) at the end writes every exchanged
  // member back. Without it, a box ticked since the last exchange would jump back to its old
  // state.
  UpdateData(true);
  m_editTime->ReformatText();
  if (delta < 1)
    m_editTime->Decrement();
  else
    m_editTime->Increment();
  m_editTime->UpdateText(true);
  // Stepping the time also switches automatic advance on, and the exchange below shows that in the
  // check box.
  m_bAutomatic = 1;
  UpdateData(false);
}

void CPSlideTransDlg::OnAutomatic() {
  // The click has changed only the check box so far, so m_bAutomatic must be read from it before
  // it decides how the edit is shown.
  UpdateData(true);
  m_editTime->UpdateText(m_bAutomatic != 0);
}

// ---- the handler ------------------------------------------------------------------------------------

const framework::MessageMap* IMP_commands_selection_transition::GetMessageMap() const {
  using C = IMP_commands_selection_transition;
  using namespace framework;
  // Built on the first call and shared by every instance, with the base class's map as its parent.
  // OnUpdateTransition serves two ids and refreshes the cache that the other updates show. Both
  // spin directions share one handler, since the notice's delta carries the sign.
  static const MessageMap map(IMP_commands_base::GetMessageMap(), {
      Command<&C::OnTransitionDialog>(ID_PREZ_SLIDESHOW_SLIDETRANSITION),
      Update<&C::OnUpdateTransition>(ID_PREZ_SLIDESHOW_SLIDETRANSITION),
      Command<&C::OnApplyAll>(ID_PREZ_TRANSITION_APPLY_ALL),
      Update<&C::OnUpdateTransition>(ID_PREZ_TRANSITION_APPLY_ALL),
      Notify<&C::OnSpeedChosen>(ID_PREZ_TRANSITION_SPEED_COMBO, control_notify::kExecute),
      Update<&C::OnUpdateSpeed>(ID_PREZ_TRANSITION_SPEED_COMBO),
      Command<&C::OnMouseClick>(ID_PREZ_TRANSITION_MOUSE_CLICK),
      Update<&C::OnUpdateMouseClick>(ID_PREZ_TRANSITION_MOUSE_CLICK),
      CommandRange<&C::OnGalleryItem>(transition_effects::kFirstGalleryId, transition_effects::kLastGalleryId),
      Update<&C::OnUpdateGallery>(ID_PREZ_GALLERY_TRANSITIONS),
      Command<&C::OnAutomatic>(ID_PREZ_TRANSITION_AUTOMATIC),
      Update<&C::OnUpdateAutomatic>(ID_PREZ_TRANSITION_AUTOMATIC),
      Notify<&C::OnTimeEntered>(ID_PREZ_TRANSITION_AUTOMATIC_EDIT, control_notify::kExecute),
      Update<&C::OnUpdateTimeEdit>(ID_PREZ_TRANSITION_AUTOMATIC_EDIT),
      Notify<&C::OnTimeSpin>(ID_PREZ_TRANSITION_AUTOMATIC_EDIT, control_notify::kSpinUp),
      Notify<&C::OnTimeSpin>(ID_PREZ_TRANSITION_AUTOMATIC_EDIT, control_notify::kSpinDown),
      Command<&C::OnHideSlide>(ID_PREZ_SLIDESHOW_HIDESLIDE),
      Update<&C::OnUpdateHideSlide>(ID_PREZ_SLIDESHOW_HIDESLIDE),
  });
  return &map;
}

bool IMP_commands_selection_transition::HasSlides() const { return m_pOwner && m_pOwner->GetSlideCount() != 0; }

// The slides are gathered as references before the first change, so the loop does not depend on
// the selection staying as it was. Each change works on a copy that is handed back whole. Commit
// follows the last slide, so one undo covers them together; if no undo step is given, the slides
// are still changed.
void IMP_commands_selection_transition::ApplyToSelected(const std::function<void(CPAnimationSettings&)>& change) {
  CPDoc* doc = m_pOwner ? m_pOwner->GetDocument() : nullptr;
  if (!doc) return;
  auto scope = doc->ChangeScope();
  std::vector<CPRef<CPSlide>> slides;
  for (std::int32_t i = 0; i < m_pOwner->GetSlideCount(); ++i) slides.push_back(m_pOwner->GetSelectedSlides()->GetAt(i));
  CPUndoCommandData* step = doc->AddUndoData(m_pOwner, nullptr, selection_undo::kBracket, 1);
  for (auto& s : slides) {
    if (!s) continue;
    CPAnimationSettings copy = s->GetAnimationSettings();
    change(copy);
    s->SetAnimationSettings(copy);
  }
  if (step) step->Commit();
}

// Works like ApplyToSelected but over the document's current collection, and carries the change to
// masters too. A slide that is its own master is not treated twice, and the set lets five slides
// on one master change that master once.
void IMP_commands_selection_transition::ApplyToAll(const std::function<void(CPAnimationSettings&)>& change,
                                                   const std::function<void(CPAnimationSettings&)>& master) {
  CPDoc* doc = m_pOwner ? m_pOwner->GetDocument() : nullptr;
  if (!doc) return;
  auto scope = doc->ChangeScope();
  std::vector<CPRef<CPSlide>> slides;
  for (std::int32_t i = 0; i < doc->Current().GetCount(); ++i) slides.push_back(doc->Current().GetAt(i));
  CPUndoCommandData* step = doc->AddUndoData(m_pOwner, nullptr, selection_undo::kBracket, 1);
  std::set<CPSlide*> masters;
  for (auto& s : slides) {
    if (!s) continue;
    CPAnimationSettings copy = s->GetAnimationSettings();
    change(copy);
    s->SetAnimationSettings(copy);
    // A master that several slides follow is changed once.
    if (CPSlide* m = s->GetMaster(); m && m != s.get() && masters.insert(m).second) {
      CPAnimationSettings own = m->GetAnimationSettings();
      master(own);
      m->SetAnimationSettings(own);
    }
  }
  if (step) step->Commit();
}

// The first slide sets the cache and each later one is compared with it. Speeds 1, 1, 2 give -1,
// and a later 1 still differs from -1, so the result stays. The two flags work differently: they
// are 1 only if every slide has them on, and 0 when mixed. A slide that does not advance on time
// counts as time 0. With no slides the cache keeps its last values.
void IMP_commands_selection_transition::OnUpdateTransition(framework::CCmdUI* ui) {
  ui->Enable(HasSlides());
  if (!HasSlides()) return;
  auto* slides = m_pOwner->GetSelectedSlides();
  bool first = true;
  for (std::int32_t i = 0; i < slides->GetCount(); ++i) {
    CPRef<CPSlide> s = slides->GetAt(i);
    if (!s) continue;
    const CPAnimationSettings& a = s->GetAnimationSettings();
    const std::int32_t time = a.IsAdvanceOnTime() ? a.GetAdvanceTime() : 0;
    if (first) {
      m_nSpeed = a.speed;
      m_nEffect = a.effect;
      m_bOnClick = a.IsAdvanceOnClick();
      m_nTime = time;
      m_bAutomatic = a.IsAdvanceOnTime();
      first = false;
      continue;
    }
    if (a.speed != m_nSpeed) m_nSpeed = -1;
    if (a.effect != m_nEffect) m_nEffect = -1;
    if (time != m_nTime) m_nTime = -1;
    if (!a.IsAdvanceOnClick()) m_bOnClick = 0;
    if (!a.IsAdvanceOnTime()) m_bAutomatic = 0;
  }
}

void IMP_commands_selection_transition::OnApplyAll() {
  // A value the selected slides did not share (-1) is no choice of the user's: every slide keeps its
  // own. Only what is shared, or was set, is applied.
  const std::int32_t effect = m_nEffect, speed = m_nSpeed, onClick = m_bOnClick;
  // A time of -1 has two causes, and the automatic flag tells them apart. Slides at 5 and 8
  // seconds give m_nTime -1 with the flag on, so each slide uses its stored time. If one selected
  // slide is not automatic, the flag is 0 and SetAdvanceTime(-1) turns the timing off everywhere.
  const std::int32_t time = m_bAutomatic ? m_nTime : -1;
  const bool automatic = m_bAutomatic != 0;
  auto change = [=](CPAnimationSettings& a) {
    if (effect != -1) a.effect = effect;
    if (speed != -1) a.speed = speed;
    a.SetAdvanceOnClick(onClick);
    if (automatic && time == -1)
      a.SetAdvanceTime(a.StoredAdvanceTime());
    else
      a.SetAdvanceTime(time);
  };
  ApplyToAll(change, change);
}

// The index in the list is the speed number. With no entry chosen the index is -1: the cache takes
// it, but the slides are left alone.
void IMP_commands_selection_transition::OnSpeedChosen(CPControlNotify* notify, std::int32_t* result) {
  auto* box = notify ? qobject_cast<QComboBox*>(notify->control) : nullptr;
  if (!box) return;
  m_nSpeed = box->currentIndex();
  const std::int32_t speed = m_nSpeed;
  if (speed >= 0)
    ApplyToSelected([speed](CPAnimationSettings& a) { a.speed = speed; });
  *result = 1;
}

void IMP_commands_selection_transition::OnUpdateSpeed(framework::CCmdUI* ui) {
  // The selection is left alone while the list is open, so that a periodic update does not move it
  // under the user's pointer.
  if (auto* combo = dynamic_cast<CPComboCmdUI*>(ui); combo && HasSlides() && !combo->IsDroppedDown())
    combo->SetCurSel(m_nSpeed);
  ui->Enable(HasSlides());
}

void IMP_commands_selection_transition::OnMouseClick() {
  // A mixed selection is cached as 0, so the first click turns the setting on for every selected
  // slide and the next turns it off.
  m_bOnClick = m_bOnClick ? 0 : 1;
  const std::int32_t on = m_bOnClick;
  ApplyToSelected([on](CPAnimationSettings& a) { a.SetAdvanceOnClick(on); });
}

void IMP_commands_selection_transition::OnUpdateMouseClick(framework::CCmdUI* ui) {
  ui->SetCheck(m_bOnClick ? 1 : 0);
  ui->Enable(HasSlides());
}

void IMP_commands_selection_transition::OnGalleryItem(std::uint32_t id) {
  m_nEffect = transition_effects::EffectOfGalleryId(id);
  const std::int32_t effect = m_nEffect;
  ApplyToSelected([effect](CPAnimationSettings& a) { a.effect = effect; });
}

void IMP_commands_selection_transition::OnUpdateGallery(framework::CCmdUI* ui) {
  // m_nEffect may be -1 when the slides differ, so FirstGalleryIdOf has to cope with that value.
  if (auto* gallery = dynamic_cast<CPGalleryCmdUI*>(ui)) gallery->SetCheckedItem(transition_effects::FirstGalleryIdOf(m_nEffect));
  ui->Enable(HasSlides());
}

void IMP_commands_selection_transition::OnAutomatic() {
  // As with the mouse click, a mixed selection counts as off and is first turned on. Off is passed
  // to the slides as a time of -1.
  m_bAutomatic = m_bAutomatic ? 0 : 1;
  const bool on = m_bAutomatic != 0;
  const std::int32_t time = m_nTime;
  ApplyToSelected([on, time](CPAnimationSettings& a) {
    if (!on)
      a.SetAdvanceTime(-1);
    else
      a.SetAdvanceTime(time >= 0 ? time : a.StoredAdvanceTime());  // differing times: each keeps its own
  });
}

void IMP_commands_selection_transition::OnUpdateAutomatic(framework::CCmdUI* ui) {
  ui->Enable(HasSlides());
  ui->SetCheck(m_bAutomatic ? 1 : 0);
}

void IMP_commands_selection_transition::OnTimeEntered(CPControlNotify* notify, std::int32_t* result) {
  auto* edit = notify ? qobject_cast<QLineEdit*>(notify->control) : nullptr;
  if (!edit) return;
  // The time is applied as 0 or more, which also switches the selected slides to automatic
  // advance; the cached flag follows below.
  m_nTime = ClampedSeconds(framework::ui::CPMinuteEdit::ParseTime(edit->text().toStdU16String()));
  const std::int32_t time = m_nTime;
  ApplyToSelected([time](CPAnimationSettings& a) { a.SetAdvanceTime(time); });
  m_bAutomatic = 1;
  *result = 1;
}

void IMP_commands_selection_transition::OnUpdateTimeEdit(framework::CCmdUI* ui) {
  ui->Enable(HasSlides());
  // While the user is typing, the text is not replaced, though the enabling above still happens.
  if (auto* edit = dynamic_cast<CPEditCmdUI*>(ui); edit && edit->HasFocus()) return;
  // The test for -1 must come before the cast, which would turn it into 4,294,967,295 seconds.
  // Differing times show as an empty edit.
  ui->SetText(m_nTime == -1 ? std::u16string() : framework::ui::CPMinuteEdit::FormatSeconds(static_cast<std::uint32_t>(m_nTime)));
}

void IMP_commands_selection_transition::OnTimeSpin(CPSpinNotify* notify, std::int32_t* result) {
  if (!notify) return;
  // Differing times (-1) count as 0, so one step up gives all selected slides 1 second. The sum is
  // made in 64 bits because a step up from INT32_MAX would overflow 32; the clamp then keeps it
  // between 0 and INT32_MAX.
  const std::int64_t next = static_cast<std::int64_t>(std::max<std::int32_t>(m_nTime, 0)) + notify->delta;
  m_nTime = static_cast<std::int32_t>(std::clamp<std::int64_t>(next, 0, INT32_MAX));
  const std::int32_t time = m_nTime;
  ApplyToSelected([time](CPAnimationSettings& a) { a.SetAdvanceTime(time); });
  // Written directly, because OnUpdateTimeEdit skips an edit that has the focus.
  if (auto* edit = qobject_cast<QLineEdit*>(notify->control))
    edit->setText(QString::fromStdU16String(framework::ui::CPMinuteEdit::FormatSeconds(static_cast<std::uint32_t>(time))));
  m_bAutomatic = 1;
  *result = 1;
}

void IMP_commands_selection_transition::OnHideSlide() {
  CPDoc* doc = m_pOwner ? m_pOwner->GetDocument() : nullptr;
  if (!doc || !HasSlides()) return;
  const std::int32_t hide = m_pOwner->AreSlidesHidden() ? 0 : 1;
  ApplyToSelected([hide](CPAnimationSettings& a) { a.SetHidden(hide); });
  // Sent after the slides have changed, so observers that look at them find the new hidden state.
  doc->NotifyObservers(hint::kHiddenSlides, 0);
}

void IMP_commands_selection_transition::OnUpdateHideSlide(framework::CCmdUI* ui) {
  ui->SetCheck(HasSlides() && m_pOwner->AreSlidesHidden() ? 1 : 0);
  ui->Enable(HasSlides());
}

void IMP_commands_selection_transition::OnTransitionDialog() {
  if (!HasSlides()) return;
  auto* selected = m_pOwner->GetSelectedSlides();
  // With several slides selected, the dialog starts from the settings of the last one.
  CPRef<CPSlide> slide = selected->GetAt(selected->GetCount() - 1);
  CPDoc* doc = m_pOwner->GetDocument();
  if (!slide || !doc) return;
  CPSlideTransDlg dlg(nullptr);
  const CPAnimationSettings& a = slide->GetAnimationSettings();
  dlg.m_nSpeed = a.speed;
  dlg.m_nEffect = a.effect;
  // Must come before the next line: SetAdvanceTime turns m_bAutomatic on even for 0, and the
  // slide's real flag then replaces it.
  dlg.SetAdvanceTime(a.IsAdvanceOnTime() ? a.GetAdvanceTime() : 0);
  dlg.m_bAutomatic = a.IsAdvanceOnTime();
  dlg.m_bOnClick = a.IsAdvanceOnClick();
  if (dlg.DoModal() != IDOK) return;
  // A value the dialog did not set (-1: no effect chosen, no speed checked) leaves each slide's own.
  const std::int32_t speed = dlg.m_nSpeed, effect = dlg.m_nEffect, time = dlg.GetAdvanceTime(),
                     onClick = dlg.m_bOnClick;
  auto set = [=](CPAnimationSettings& s) {
    s.Set(speed != -1 ? speed : s.speed, effect != -1 ? effect : s.effect, time, onClick);
  };
  if (dlg.m_bApplyAll) {
    // Masters take the speed, click and time but keep their own effect, unlike the ribbon's apply
    // to all, which gives them the same change as the slides.
    ApplyToAll(set, [=](CPAnimationSettings& m) {
      if (speed != -1) m.SetSpeed(speed);
      m.SetAdvanceOnClick(onClick);
      m.SetAdvanceTime(time);
    });
  } else {
    ApplyToSelected(set);
  }
}
