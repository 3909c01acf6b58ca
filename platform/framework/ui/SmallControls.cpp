/*
 * Turns typed text into numbers and writes numbers back in one fixed form. The zoom box and the
 * duration edit share the digit reader below, which stops at the first other character and
 * saturates. The zoom box learns its range while its list is filled, and its getter then clamps to
 * it. The duration edit keeps hours, minutes and seconds apart from its text: changing them shows
 * nothing until the text is updated, and typed text reaches them when it is reformatted. The
 * length edit stores no number and parses its text on each request.
 */
#include "platform/framework/ui/SmallControls.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/Resources.h"

namespace framework::ui {
namespace {

std::int64_t LeadingDigits(const QString& text, std::int64_t limit) {
  // Leading spaces, then the digits; saturates at `limit`.
  int i = 0;
  while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // Checked after each digit, so a long run of digits cannot overflow the 64-bit value. Text
    // without a leading digit gives 0.
    if (value >= limit) return limit;
  }
  return value;
}

/// A whole number as the class library reads it: spaces, an optional sign, the digits; saturated to
/// 32 bits.
std::int32_t ReadInt(const QString& text) {
  int i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) negative = text[i++] == QLatin1Char('-');
  // The negative limit is one larger so that -2147483648 can be reached; the negation is done in
  // 64 bits, where it cannot overflow.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  const std::int64_t v = LeadingDigits(text.mid(i), limit);
  return static_cast<std::int32_t>(negative ? -v : v);
}

}  // namespace

// ---- CPZoomComboBox -------------------------------------------------------------------------------

CPZoomComboBox::CPZoomComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  if (auto text = base::LoadString(kZoomListText)) {
    // The text after the last line break is taken; a string without one is used whole.
    const std::size_t nl = text->rfind(u'\n');
    m_strFitText = nl == std::u16string::npos ? *text : text->substr(nl + 1);
  }
}

float CPZoomComboBox::GetZoom() const {
  QString text = currentText();
  if (text.toStdU16String() == m_strFitText) return -1.0f;
  text.remove(QLatin1Char('%'));
  std::int32_t percent = ReadInt(text);
  // Tested before the clamp, since otherwise text without a number would be lifted to the smallest
  // entry instead of reporting 0.
  if (percent == 0) return 0.0f;
  // The range starts inverted (minimum above maximum), so this test fails until a numeric entry
  // has been loaded and typed values pass unclamped. With entries from 25 to 400, "1000%" gives
  // 4.0.
  if (m_nMinPercent <= m_nMaxPercent) {
    if (percent < m_nMinPercent) percent = m_nMinPercent;
    if (percent > m_nMaxPercent) percent = m_nMaxPercent;
  }
  return static_cast<float>(percent) / 100.0f;
}

void CPZoomComboBox::SetZoom(float factor) {
  const double scaled = static_cast<double>(factor) * 100.0;
  if (!std::isfinite(scaled)) return;
  // Clamped before the cast because converting an out-of-range double to an integer is undefined.
  const std::int32_t percent = static_cast<std::int32_t>(std::clamp(std::trunc(scaled), -2147483648.0, 2147483647.0));
  if (percent == 65535) {
    setCurrentIndex(-1);
    setEditText(QString());
    return;
  }
  const int selected = currentIndex();
  const QString shown = selected >= 0 && itemText(selected) == currentText() ? itemText(selected) : currentText();
  QString number = shown;
  // Compared as numbers, so a typed "100" is left as it stands when the factor is 1.0.
  if (ReadInt(number) == percent) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d%%", percent);
  const QString text = QString::fromLatin1(buf);
  const int found = findText(text, Qt::MatchExactly);
  if (found >= 0) {
    // Setting the index also restores the entry's text when that entry is already current but has
    // been typed over.
    if (found != selected || currentText() != text) setCurrentIndex(found);
  } else {
    setEditText(text);
  }
}

void CPZoomComboBox::OnSetPopup(bool open) {
  // Without a list source, or when it has no answer, the existing entries and range stay as they
  // are.
  if (!open || !zoomList) return;
  const std::optional<std::u16string> list = zoomList();
  if (!list) return;
  // Clearing and refilling the list changes the edit text, so it is saved here and put back at the
  // end.
  const QString keep = currentText();
  clear();
  for (const QString& field : QString::fromStdU16String(*list).split(QLatin1Char('\n'))) {
    addItem(field);
    QString digits = field;
    digits.remove(QLatin1Char('%'));
    const std::int32_t n = ReadInt(digits);
    // Entries without a number, such as the fit text, must not pull the minimum down to 0.
    if (n == 0) continue;
    // The range is widened and not reset: after a list of 25 to 400, one of 50 to 200 leaves 25 to
    // 400.
    m_nMaxPercent = std::max(m_nMaxPercent, n);
    m_nMinPercent = std::min(m_nMinPercent, n);
  }
  setCurrentIndex(findText(keep, Qt::MatchExactly));
  // Comes after the index, because index -1 for a text that is not in the list empties the edit
  // field.
  setEditText(keep);
}

void CPZoomComboBox::showPopup() {
  // The refill has to precede the base call, which lays out the list from the entries present.
  OnSetPopup(true);
  QComboBox::showPopup();
}

CPZoomComboBox* CPZoomComboBox::Clone(QWidget* parent) const {
  auto* copy = new CPZoomComboBox(parent);
  for (int i = 0; i < count(); ++i) copy->addItem(itemText(i));
  // Adding the first item selects it, so index and text are copied once the items are in; the text
  // comes last because it may match no entry.
  copy->setCurrentIndex(currentIndex());
  copy->setEditText(currentText());
  copy->m_nMinPercent = m_nMinPercent;
  copy->m_nMaxPercent = m_nMaxPercent;
  copy->m_strFitText = m_strFitText;
  copy->zoomList = zoomList;
  copy->setMinimumWidth(minimumWidth());
  return copy;
}

// ---- CPMinuteEdit ---------------------------------------------------------------------------------

CPMinuteEdit::CPMinuteEdit(QWidget* parent) : QLineEdit(parent) {}

std::uint32_t CPMinuteEdit::GetTotalSeconds() const {
  // Widened to 64 bits before multiplying: the largest duration is 1193046:28:15, whose seconds do
  // not fit a signed 32-bit integer.
  const std::int64_t total = (static_cast<std::int64_t>(m_nHours) * 60 + m_nMinutes) * 60 + m_nSeconds;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(total, 0, kMaxSeconds));
}

void CPMinuteEdit::SetTotalSeconds(std::uint32_t seconds) {
  if (seconds < 3600) {
    m_nHours = 0;
    m_nMinutes = static_cast<std::int32_t>(seconds / 60);
    m_nSeconds = static_cast<std::int32_t>(seconds % 60);
    return;
  }
  // For example, 3725 seconds leave a rest of 125 and become 1 hour, 2 minutes, 5 seconds.
  m_nHours = static_cast<std::int32_t>(seconds / 3600);
  const std::uint32_t rest = seconds % 3600;
  m_nMinutes = static_cast<std::int32_t>(rest / 60);
  m_nSeconds = static_cast<std::int32_t>(rest % 60);
}

// Carries by hand from seconds to minutes to hours, so 0:59:59 becomes 1:00:00. The text is left
// to UpdateText.
void CPMinuteEdit::Increment() {
  if (GetTotalSeconds() >= kMaxSeconds) return;
  if (++m_nSeconds >= 60) {
    m_nSeconds = 0;
    if (++m_nMinutes >= 60) {
      m_nMinutes = 0;
      ++m_nHours;
    }
  }
}

// Borrows from the next larger field while one drops below 0, so 1:00:00 becomes 0:59:59. At zero
// even the hours go negative, and all three fields are set back to 0.
void CPMinuteEdit::Decrement() {
  if (--m_nSeconds >= 0) return;
  m_nSeconds = 59;
  if (--m_nMinutes >= 0) return;
  m_nMinutes = 59;
  if (--m_nHours >= 0) return;
  m_nHours = m_nMinutes = m_nSeconds = 0;
}

void CPMinuteEdit::UpdateText(bool show) {
  // Hiding empties the text but keeps the stored duration.
  if (!show) {
    setText(QString());
    return;
  }
  char buf[48];
  if (m_nHours != 0)
    std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d", m_nHours, m_nMinutes, m_nSeconds);
  else
    std::snprintf(buf, sizeof buf, "%.2d:%.2d", m_nMinutes, m_nSeconds);
  setText(QString::fromLatin1(buf));
}

void CPMinuteEdit::ReformatText() {
  // Parts may exceed 59 and are carried over by going through the total: "90" becomes "01:30" and
  // "1:90" becomes "02:30". An empty text becomes "00:00".
  SetTotalSeconds(ParseTime(text().toStdU16String()));
  UpdateText(true);
}

std::uint32_t CPMinuteEdit::ParseTime(const std::u16string& text) {
  const QStringList parts = QString::fromStdU16String(text).split(QLatin1Char(':'));
  std::int64_t h = 0, m = 0, s = 0;
  // Splitting yields at least one part even for an empty text, so the last branch has three or
  // more.
  if (parts.size() == 1) {
    s = LeadingDigits(parts[0], kMaxSeconds);
  } else if (parts.size() == 2) {
    m = LeadingDigits(parts[0], kMaxSeconds);
    s = LeadingDigits(parts[1], kMaxSeconds);
  } else {
    // Parts after the third are not read.
    h = LeadingDigits(parts[0], kMaxSeconds);
    m = LeadingDigits(parts[1], kMaxSeconds);
    s = LeadingDigits(parts[2], kMaxSeconds);
  }
  const std::int64_t total = (h * 60 + m) * 60 + s;  // at most about 1.6e13: no overflow
  return static_cast<std::uint32_t>(std::min<std::int64_t>(total, kMaxSeconds));
}

std::u16string CPMinuteEdit::FormatSeconds(std::uint32_t seconds) {
  char buf[48];
  if (seconds < 3600)
    std::snprintf(buf, sizeof buf, "%.2u:%.2u", seconds / 60, seconds % 60);
  else
    std::snprintf(buf, sizeof buf, "%.2u:%.2u:%.2u", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
  return QString::fromLatin1(buf).toStdU16String();
}

void CPMinuteEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Keys without printable text, such as arrows and Enter, go to the base class. Pasted text is
  // not filtered here; ParseTime copes with it.
  if (!shortcut && event->key() != Qt::Key_Backspace && !typed.isEmpty() && typed[0].isPrint()) {
    for (QChar c : typed) {
      // QChar::isDigit also accepts digits of other scripts, which LeadingDigits would not read,
      // hence the ASCII test.
      if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char(':')) {
        event->accept();  // dropped
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
}

void CPMinuteEdit::focusOutEvent(QFocusEvent* event) {
  // Done first, so the base class handles the loss of focus with the stored time and the text
  // already in step.
  ReformatText();
  QLineEdit::focusOutEvent(event);
}

// ---- CMetricEdit ----------------------------------------------------------------------------------

namespace VLComCtrl {

CMetricEdit::CMetricEdit(QWidget* parent) : QLineEdit(parent) {}

std::optional<double> CMetricEdit::ParsePoints(const QString& text, Unit defaultUnit) {
  QString t = text.trimmed();
  // Either decimal sign is accepted, but a text with both, such as "1,234.5", ends up with two
  // points and fails to convert.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  int end = 0;
  if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+'))) ++end;
  bool digits = false;
  while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.'))) {
    digits = digits || t[end].isDigit();
    ++end;
  }
  // Rejects a lone sign or point. Exponents are not scanned either: "1e3" leaves "e3" as the unit
  // and yields nothing.
  if (!digits) return std::nullopt;
  bool ok = false;
  const double number = t.left(end).toDouble(&ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  const QString unit = t.mid(end).trimmed().toLower();
  Unit u = defaultUnit;
  if (unit == QLatin1String("pt")) u = Unit::Point;
  else if (unit == QLatin1String("cm")) u = Unit::Centimetre;
  else if (unit == QLatin1String("mm")) u = Unit::Millimetre;
  else if (unit == QLatin1String("in") || unit == QLatin1String("\"")) u = Unit::Inch;
  else if (!unit.isEmpty()) return std::nullopt;
  // All factors rest on 72 points to the inch, so "2,54 cm", "25.4 mm" and "1 in" each give 72.
  switch (u) {
    case Unit::Point: return number;
    case Unit::Centimetre: return number * 72.0 / 2.54;
    case Unit::Millimetre: return number * 72.0 / 25.4;
    case Unit::Inch: return number * 72.0;
  }
  return number;
}

std::optional<double> CMetricEdit::GetPoints() const { return ParsePoints(text(), unit_); }

// The inverse of ParsePoints: 72 points show as "2.54" in centimetres. GetPoints later reads the
// rounded text, and since no unit is written, changing the default unit gives the same text
// another length.
void CMetricEdit::SetPoints(double points, int decimals) {
  double v = points;
  switch (unit_) {
    case Unit::Point: break;
    case Unit::Centimetre: v = points * 2.54 / 72.0; break;
    case Unit::Millimetre: v = points * 25.4 / 72.0; break;
    case Unit::Inch: v = points / 72.0; break;
  }
  setText(QString::number(v, 'f', decimals));
}

}  // namespace VLComCtrl

// ---- CPGridCombo ----------------------------------------------------------------------------------

CPGridCombo::CPGridCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  m_edit = new VLComCtrl::CMetricEdit(this);
  // Replaces and deletes the line edit that setEditable made, so the order matters. m_edit stays
  // valid as long as the combo keeps this line edit; another setLineEdit or setEditable(false)
  // would delete it.
  setLineEdit(m_edit);  // the combo owns it from here and deletes it with itself
}

}  // namespace framework::ui
