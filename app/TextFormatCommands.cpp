/*
 * Sends character, paragraph and text anchor formatting from the controls to the main frame as
 * requests, and shows the answers in the controls. Three update handlers do the asking for their
 * groups: Bold for the character format, Align Center for the paragraph format, Anchor Bottom for
 * the anchor. They store the answer in m_cf, m_pf and m_anchor, and the other buttons of a group
 * read that copy, so they are only as fresh as the last update of the asking button. The toggles
 * also start from these copies. The font name and size boxes ask for themselves and leave the
 * copies alone.
 */
#include "app/TextFormatCommands.h"

#include <QComboBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/CMainFrame.h"
#include "app/CPRequests.h"

using framework::CCmdUI;

namespace text_format {

namespace {
FontDialogDriver& Driver() {
  static FontDialogDriver driver;
  return driver;
}

std::optional<FontChoice> RunFontDialog(const QFont& initial, const QColor& color) {
  // A driver, when set, takes the place of the dialog; an empty one means the Qt dialog runs.
  if (Driver()) return Driver()(initial, color);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, nullptr, QString(), QFontDialog::DontUseNativeDialog);
  if (!ok) return std::nullopt;
  // Qt's font dialog offers no colour, so the colour that came in goes back unchanged.
  return FontChoice{chosen, color};
}
}  // namespace

FontDialogDriver SetFontDialogDriver(FontDialogDriver driver) {
  // The old driver is returned so that the caller can put it back later. A moved-from function has
  // no dependable content, so the slot is assigned straight away.
  FontDialogDriver previous = std::move(Driver());
  Driver() = std::move(driver);
  return previous;
}

std::int32_t GetTwipSize(const QString& text) {
  bool ok = false;
  const double points = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(points) || points <= 0 || points > 4000) return 0;
  return static_cast<std::int32_t>(std::lround(points * 20));
}

QString TwipsToPointString(std::int32_t twips) {
  const double points = twips / 20.0;
  // Rounded to a tenth of a point and written without trailing zeros: 210 gives "10.5", 240 gives
  // "12" and 215 (10.75 points) gives "10.8".
  return QString::number(std::round(points * 10) / 10, 'g', 6);
}

}  // namespace text_format

namespace {
constexpr DWORD kFaceMask = CFM_FACE, kSizeMask = CFM_SIZE;
constexpr DWORD kBoldQueryMask = 0x80000007;
constexpr DWORD kDialogMask = 0xE800000F;

const QObject* SourceObject(CCmdUI* ui) {
  auto* o = static_cast<const QObject*>(ui->Source());
  return o;
}

/// The combo box an update is for, when it is one (directly or inside its captioned pair).
QComboBox* ComboOf(CCmdUI* ui) {
  auto* o = const_cast<QObject*>(SourceObject(ui));
  // The source is known only as a QObject, so its widget type must be confirmed before the static
  // cast below.
  if (!o || !o->isWidgetType()) return nullptr;
  if (auto* c = qobject_cast<QComboBox*>(o)) return c;
  return static_cast<QWidget*>(o)->findChild<QComboBox*>();
}

void CopyFace(char16_t (&out)[LF_FACESIZE], const QString& face) {
  std::fill(std::begin(out), std::end(out), u'\0');
  // One place is kept back for the terminator, and the array was zeroed first, so a long name is
  // cut but still ends in a zero.
  const std::u16string s = face.left(LF_FACESIZE - 1).toStdU16String();
  std::copy(s.begin(), s.end(), out);
}

QString FaceOf(const CHARFORMATW& cf) {
  // The bound stops the scan when all places are filled and no terminator follows.
  std::size_t n = 0;
  while (n < LF_FACESIZE && cf.szFaceName[n]) ++n;
  return QString::fromUtf16(cf.szFaceName, static_cast<qsizetype>(n));
}
}  // namespace

IMP_commands_text::IMP_commands_text() { m_cf.cbSize = 116; }
IMP_commands_text::IMP_commands_text(CMainFrame* owner) : CommandHandlerOf(owner) { m_cf.cbSize = 116; }

const framework::MessageMap* IMP_commands_text::GetMessageMap() const {
  using C = IMP_commands_text;
  using namespace framework;
  using namespace text_format;
  // Only 42007, 42014 and 40265 have update handlers that send a query for their group. The range
  // for updates starts one id before the range for commands, so 42100 is enabled together with the
  // five case commands.
  static const MessageMap map(CCmdTarget::GetMessageMap(), {
      Command<&C::OnAlignRight>(42013),
      Command<&C::OnBold>(42007),
      Command<&C::OnItalic>(42008),
      Command<&C::OnUnderline>(42009),
      Command<&C::OnStrike>(42011),
      Command<&C::OnGrow>(42039),
      Command<&C::OnShrink>(42040),
      Command<&C::OnBullets>(42012),
      Command<&C::OnAnchorBottom>(40265),
      Command<&C::OnAnchorTop>(40266),
      Command<&C::OnAnchorMiddle>(40267),
      Command<&C::OnAlignCenter>(42014),
      Command<&C::OnAlignLeft>(42015),
      Update<&C::OnUpdateCharAnswered>(42039),
      Update<&C::OnUpdateCharAnswered>(42040),
      Update<&C::OnUpdateBullets>(42012),
      Update<&C::OnUpdateAnchorBottom>(40265),
      Update<&C::OnUpdateAnchorCached>(40266),
      Update<&C::OnUpdateAnchorCached>(40267),
      Update<&C::OnUpdateAlignCenter>(42014),
      Update<&C::OnUpdateAlignCached>(42015),
      Update<&C::OnUpdateAlignCached>(42013),
      Update<&C::OnUpdateBold>(42007),
      Update<&C::OnUpdateEffectCached>(42008),
      Update<&C::OnUpdateEffectCached>(42009),
      Update<&C::OnUpdateEffectCached>(42011),
      Command<&C::OnFontDialog>(kFontDialog),
      Update<&C::OnUpdateCharAnswered>(kFontDialog),
      Notify<&C::OnCreateControlNotify>(0x285E, 0x285E),
      Update<&C::OnUpdateFontName>(kFontName),
      Update<&C::OnUpdateFontSize>(kFontSize),
      Notify<&C::OnSetFormatNotify>(kFontName, kSetFormatNotify),
      Notify<&C::OnSetFormatNotify>(kFontSize, kSetFormatNotify),
      Notify<&C::OnGetFormatNotify>(kFontName, kGetFormatNotify),
      Notify<&C::OnGetFormatNotify>(kFontSize, kGetFormatNotify),
      Notify<&C::OnFontNameExecute>(kFontName, framework::ui::kControlExecute),
      Notify<&C::OnFontSizeExecute>(kFontSize, framework::ui::kControlExecute),
      CommandRange<&C::OnChangeCase>(42101, 42105),
      UpdateRange<&C::OnUpdateCharAnswered>(42100, 42105),
      Command<&C::OnClearFormatting>(42041),
      Update<&C::OnUpdateCharAnswered>(42041),
  });
  return &map;
}

void IMP_commands_text::ToggleEffect(DWORD bit) {
  if (!m_pOwner) return;
  m_cf.cbSize = 116;
  m_cf.dwMask = bit;
  // Flips the bit in the cached effects while the mask names that bit alone, so other attributes
  // stay as they are. With effects 0x3, toggling 0x1 sends effects 0x2 under mask 0x1: bold goes
  // off and italic isn't touched.
  m_cf.dwEffects ^= bit;
  const CHARFORMAT2W copy = m_cf;
  SendSetCharFormatRequest(*m_pOwner, copy);
}

void IMP_commands_text::OnGrow() {
  if (m_pOwner) SendGrowFontRequest(*m_pOwner, 1);
}
void IMP_commands_text::OnShrink() {
  if (m_pOwner) SendGrowFontRequest(*m_pOwner, 0);
}

void IMP_commands_text::OnBullets() {
  if (!m_pOwner) return;
  m_pf.dwMask = PFM_NUMBERING;
  // Numbering 1 is the bullet. Any other value, another numbering style included, turns into a
  // bullet first and not into none.
  m_pf.wNumbering = m_pf.wNumbering == 1 ? 0 : 1;
  const PARAFORMAT2 copy = m_pf;
  SendSetParaFormatRequest(*m_pOwner, copy);
}

void IMP_commands_text::Align(WORD alignment) {
  // Choosing the alignment already in the copy sends nothing. The copy is changed before sending,
  // so a quick second click on the same button also ends here.
  if (!m_pOwner || m_pf.wAlignment == alignment) return;
  m_pf.wAlignment = alignment;
  m_pf.dwMask = PFM_ALIGNMENT;
  const PARAFORMAT2 copy = m_pf;
  SendSetParaFormatRequest(*m_pOwner, copy);
}

void IMP_commands_text::OnAnchorTop() {
  // The anchor numbers 0, 1 and 2 for top, middle and bottom must agree with those in
  // OnUpdateAnchorCached.
  if (m_pOwner) SendSetTextPropertyRequest(*m_pOwner, 0);
}
void IMP_commands_text::OnAnchorMiddle() {
  if (m_pOwner) SendSetTextPropertyRequest(*m_pOwner, 1);
}
void IMP_commands_text::OnAnchorBottom() {
  if (m_pOwner) SendSetTextPropertyRequest(*m_pOwner, 2);
}

void IMP_commands_text::OnChangeCase(std::uint32_t id) {
  // The command id itself is the request's argument, so the receiver depends on the values 42101
  // to 42105.
  if (m_pOwner) SendChangeCaseRequest(*m_pOwner, static_cast<std::int32_t>(id));
}

void IMP_commands_text::OnClearFormatting() {
  if (!m_pOwner) return;
  m_cf.cbSize = 116;
  // No attribute is named in the mask. As this changes m_cf too, the effect buttons read as
  // unticked until the next Bold update fills it again.
  m_cf.dwMask = 0;
  const CHARFORMAT2W copy = m_cf;
  SendSetCharFormatRequest(*m_pOwner, copy);
}

void IMP_commands_text::OnFontDialog() {
  if (!m_pOwner) return;
  // A copy, because the dialog runs its own event loop and an update during it could replace m_cf.
  const CHARFORMAT2W cf = m_cf;
  // An effect counts as on only if its mask bit is set too; one that the answer did not vouch for
  // opens as off.
  auto has = [&cf](DWORD bit) { return (cf.dwMask & bit) && (cf.dwEffects & bit); };
  QFont initial(FaceOf(cf));
  if (cf.yHeight > 0) initial.setPointSizeF(cf.yHeight / 20.0);
  // Bold text opens the dialog at weight 700, so that OK without a change keeps it bold.
  initial.setWeight(has(0x1) ? QFont::Bold : QFont::Normal);
  initial.setItalic(has(0x2));
  initial.setUnderline(has(0x4));
  initial.setStrikeOut(has(0x8));
  // Red sits in the lowest byte, then green, then blue, so 0x0000FF is pure red. The same order is
  // used when packing the choice below.
  const QColor colour(cf.crTextColor & 0xFF, (cf.crTextColor >> 8) & 0xFF, (cf.crTextColor >> 16) & 0xFF);
  const auto choice = text_format::RunFontDialog(initial, colour);
  if (!choice) return;
  CHARFORMAT2W out;
  out.cbSize = 116;
  // The mask includes all four effect bits, so an effect left unticked in the dialog is switched
  // off and not skipped.
  out.dwMask = kDialogMask;
  const QFont& f = choice->font;
  // A weight of 600 or more counts as bold (semibold and heavier faces included).
  if (f.weight() >= QFont::DemiBold) out.dwEffects |= 0x1;
  if (f.italic()) out.dwEffects |= 0x2;
  if (f.underline()) out.dwEffects |= 0x4;
  if (f.strikeOut()) out.dwEffects |= 0x8;
  CopyFace(out.szFaceName, f.family());
  // A font sized in pixels reports a point size of -1; the height from before the dialog is used
  // then.
  const double points = f.pointSizeF() > 0 ? f.pointSizeF() : cf.yHeight / 20.0;
  // Rounds to a tenth of a point before changing to twips, so 10.26 points becomes 103 tenths and
  // 206 twips.
  out.yHeight = static_cast<LONG>(std::lround(points * 10) * 2);
  const QColor c = choice->color.isValid() ? choice->color : colour;
  out.crTextColor = static_cast<COLORREF>(c.red() | (c.green() << 8) | (c.blue() << 16));
  out.bCharSet = cf.bCharSet;
  out.bPitchAndFamily = cf.bPitchAndFamily;
  // The answer also steers the buttons: if nobody took the request, those using
  // OnUpdateCharAnswered are disabled until a Bold update gets an answer.
  m_charAnswered = SendSetCharFormatRequest(*m_pOwner, out);
}

void IMP_commands_text::OnUpdateCharAnswered(CCmdUI* ui) { ui->Enable(m_charAnswered != 0); }

void IMP_commands_text::OnUpdateBullets(CCmdUI* ui) {
  // Sends no query of its own and relies on the paragraph answer fetched by OnUpdateAlignCenter.
  if (m_paraAnswered) {
    ui->Enable(true);
    ui->SetCheck(m_pf.wNumbering == 1 ? 1 : 0);
  } else {
    ui->Enable(false);
  }
}

void IMP_commands_text::OnUpdateAnchorBottom(CCmdUI* ui) {
  std::int32_t anchor = 0;
  m_anchorAnswered = m_pOwner ? SendGetTextPropertyRequest(*m_pOwner, anchor) : 0;
  m_anchor = anchor;
  OnUpdateAnchorCached(ui);
}

void IMP_commands_text::OnUpdateAnchorCached(CCmdUI* ui) {
  if (!m_anchorAnswered) {
    ui->Enable(false);
    return;
  }
  // The last case stands for Anchor Bottom, whose handler comes here after its query.
  const std::int32_t wanted = ui->Id() == 40266 ? 0 : ui->Id() == 40267 ? 1 : 2;
  ui->Enable(true);
  ui->SetCheck(m_anchor == wanted ? 1 : 0);
}

void IMP_commands_text::OnUpdateAlignCenter(CCmdUI* ui) {
  PARAFORMAT2 pf;
  pf.cbSize = 188;
  pf.dwMask = PFM_ALIGNMENT;
  m_paraAnswered = m_pOwner ? SendGetParaFormatRequest(*m_pOwner, pf) : 0;
  // The whole answer replaces the copy, the numbering that OnUpdateBullets and OnBullets read
  // included.
  m_pf = pf;
  OnUpdateAlignCached(ui);
}

void IMP_commands_text::OnUpdateAlignCached(CCmdUI* ui) {
  if (!m_paraAnswered) {
    ui->Enable(false);
    return;
  }
  // 1 is left, 2 is right and 3 is centre; right is the case that remains for 42013.
  const WORD wanted = ui->Id() == 42014 ? 3 : ui->Id() == 42015 ? 1 : 2;
  ui->Enable(true);
  ui->SetCheck(m_pf.wAlignment == wanted ? 1 : 0);
}

void IMP_commands_text::OnUpdateBold(CCmdUI* ui) {
  CHARFORMAT2W cf;
  cf.cbSize = 116;
  cf.dwMask = kBoldQueryMask;
  m_charAnswered = m_pOwner ? SendGetCharFormatRequest(*m_pOwner, cf) : 0;
  m_cf = cf;
  OnUpdateEffectCached(ui);
}

void IMP_commands_text::OnUpdateEffectCached(CCmdUI* ui) {
  if (!m_charAnswered) {
    ui->Enable(false);
    return;
  }
  const DWORD bit = ui->Id() == 42007 ? 0x1 : ui->Id() == 42008 ? 0x2 : ui->Id() == 42009 ? 0x4 : 0x8;
  ui->Enable(true);
  // Both bits are needed: an effect missing from the answer's mask shows as unticked even if its
  // effect bit is set.
  ui->SetCheck((m_cf.dwMask & bit) && (m_cf.dwEffects & bit) ? 1 : 0);
}

void IMP_commands_text::UpdateCombo(CCmdUI* ui, DWORD mask) {
  CHARFORMAT2W cf;
  cf.cbSize = 116;
  cf.dwMask = mask;
  const std::int32_t answered = m_pOwner ? SendGetCharFormatRequest(*m_pOwner, cf) : 0;
  ui->Enable(answered != 0);
  QComboBox* combo = ComboOf(ui);
  // Typing would be overwritten by the next update, so a box with the focus keeps its text. It has
  // already been enabled or disabled above.
  if (!combo || combo->hasFocus() || (combo->lineEdit() && combo->lineEdit()->hasFocus())) return;
  QString text;
  // The text stays empty when there is no answer or the answer lacks the attribute, so the box
  // goes blank instead of showing an old value.
  if (answered && (cf.dwMask & mask)) {
    if (mask == kFaceMask)
      text = FaceOf(cf);
    else if (cf.yHeight != 0)
      text = text_format::TwipsToPointString(cf.yHeight);
  }
  if (combo->isEditable())
    combo->setEditText(text);
  else
    combo->setCurrentIndex(combo->findText(text));
}

void IMP_commands_text::OnUpdateFontName(CCmdUI* ui) { UpdateCombo(ui, kFaceMask); }
void IMP_commands_text::OnUpdateFontSize(CCmdUI* ui) { UpdateCombo(ui, kSizeMask); }

void IMP_commands_text::OnCreateControlNotify(framework::NotifyHeader*, std::int32_t* result) { *result = 0; }

void IMP_commands_text::OnSetFormatNotify(text_format::CPCharFormatNotify* n, std::int32_t* result) {
  if (!n || !m_pOwner) return;
  CHARFORMAT2W cf;
  cf.cbSize = 116;
  cf.dwMask = n->format.dwMask;
  if (cf.dwMask & CFM_SIZE) cf.yHeight = n->format.yHeight;
  if (cf.dwMask & CFM_FACE) std::copy(std::begin(n->format.szFaceName), std::end(n->format.szFaceName), cf.szFaceName);
  // The array comes from the sender and may be full, so the last place is forced to zero.
  cf.szFaceName[LF_FACESIZE - 1] = 0;
  *result = SendSetCharFormatRequest(*m_pOwner, cf);
}

void IMP_commands_text::OnGetFormatNotify(text_format::CPCharFormatNotify* n, std::int32_t* result) {
  if (!n || !m_pOwner) return;
  CHARFORMAT2W cf;
  cf.cbSize = 116;
  cf.dwMask = CFM_SIZE | CFM_FACE;
  *result = SendGetCharFormatRequest(*m_pOwner, cf);
  if (*result) {
    // The record holds the smaller CHARFORMATW, so only that part of the answer is copied and the
    // sender's own size is put back over the 116. Without an answer the record stays as it was.
    const UINT size = n->format.cbSize;
    n->format = static_cast<const CHARFORMATW&>(cf);
    n->format.cbSize = size;
  }
}

void IMP_commands_text::OnFontNameExecute(framework::ui::ControlNotifyRecord* r, std::int32_t* result) {
  auto* combo = r ? qobject_cast<QComboBox*>(r->control) : nullptr;
  // An empty box sends nothing and leaves the result as the caller set it.
  if (!combo || !m_pOwner || combo->currentText().isEmpty()) return;
  CHARFORMAT2W cf;
  cf.cbSize = 116;
  cf.dwMask = CFM_FACE;
  CopyFace(cf.szFaceName, combo->currentText());
  *result = SendSetCharFormatRequest(*m_pOwner, cf);
}

void IMP_commands_text::OnFontSizeExecute(framework::ui::ControlNotifyRecord* r, std::int32_t* result) {
  auto* combo = r ? qobject_cast<QComboBox*>(r->control) : nullptr;
  if (!combo || !m_pOwner) return;
  const std::int32_t twips = text_format::GetTwipSize(combo->currentText());
  // Text that is no valid size is dropped here, and the size update can write the real size back
  // once the box has lost the focus.
  if (twips <= 0) return;
  CHARFORMAT2W cf;
  cf.cbSize = 116;
  cf.dwMask = CFM_SIZE;
  cf.yHeight = twips;
  *result = SendSetCharFormatRequest(*m_pOwner, cf);
}
