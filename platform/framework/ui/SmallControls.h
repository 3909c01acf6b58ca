#pragma once
// Small controls of the bars and dialogs: the zoom box of the command bars (its list comes from the
// active view when it opens), the duration edit for slide timings ("m:s" or "h:m:s"), the length edit
// with units, and the combo box whose edit field is a length edit.
#include <QComboBox>
#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace framework::ui {

/// The zoom box. Its entries are percentages ("25%" ...) and, last, the fit text; typed numbers are
/// held inside the range of the entries once the list has been loaded.
class CPZoomComboBox : public QComboBox {
public:
  /// The string whose last "\n" field is the fit text.
  static constexpr std::uint32_t kZoomListText = 17337;
  explicit CPZoomComboBox(QWidget* parent = nullptr);

  /// The factor the edit text stands for: 1.0 is 100 %, -1.0 the fit text, 0.0 no number.
  float GetZoom() const;
  /// Shows a factor (truncated to a whole percentage; 655.35 clears the box).
  void SetZoom(float factor);
  /// The list opens: the entries are refilled from `zoomList` (when set), then the list shows.
  void OnSetPopup(bool open);
  /// A new zoom box with this one's entries, text, range, fit text and list source.
  CPZoomComboBox* Clone(QWidget* parent = nullptr) const;

  const std::u16string& FitText() const { return m_strFitText; }
  std::int32_t MinPercent() const { return m_nMinPercent; }
  std::int32_t MaxPercent() const { return m_nMaxPercent; }

  /// Where the list comes from: the active view's zoom list ("\n"-separated), nothing when no view
  /// answers. The bar that holds the box on the main frame sets it.
  std::function<std::optional<std::u16string>()> zoomList;

  void showPopup() override;

private:
  std::int32_t m_nMinPercent = std::numeric_limits<std::int32_t>::max();
  std::int32_t m_nMaxPercent = std::numeric_limits<std::int32_t>::min();
  std::u16string m_strFitText;
};

/// A duration edit: only digits, ":" and Backspace are typed in (shortcuts such as paste still work);
/// leaving it reformats its text. Durations are clamped to 0 to 0xFFFFFFFF seconds.
class CPMinuteEdit : public QLineEdit {
public:
  static constexpr std::uint32_t kMaxSeconds = 0xFFFFFFFFu;
  explicit CPMinuteEdit(QWidget* parent = nullptr);

  std::uint32_t GetTotalSeconds() const;
  void SetTotalSeconds(std::uint32_t seconds);
  /// One second more (not past the largest duration) / less (not below 0).
  void Increment();
  void Decrement();
  /// Empty with `show` false, else "hh:mm:ss" with hours, "mm:ss" without.
  void UpdateText(bool show);
  /// Reads the text, stores it and shows it formatted.
  void ReformatText();

  /// "s", "m:s" or "h:m:s"; each part's leading digits (anything else counts 0), saturated; the total
  /// clamped to the largest duration.
  static std::uint32_t ParseTime(const std::u16string& text);
  static std::u16string FormatSeconds(std::uint32_t seconds);

  std::int32_t Hours() const { return m_nHours; }
  std::int32_t Minutes() const { return m_nMinutes; }
  std::int32_t Seconds() const { return m_nSeconds; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  std::int32_t m_nMinutes = 0;
  std::int32_t m_nSeconds = 0;
  std::int32_t m_nHours = 0;
};

namespace VLComCtrl {

/// A length edit: a number with an optional unit ("pt", "cm", "mm", "in" or '"'); without a unit the
/// number is in the edit's default unit.
class CMetricEdit : public QLineEdit {
public:
  enum class Unit { Point, Centimetre, Millimetre, Inch };
  explicit CMetricEdit(QWidget* parent = nullptr);
  void SetDefaultUnit(Unit unit) { unit_ = unit; }
  Unit DefaultUnit() const { return unit_; }
  /// The length in points; nothing when the text holds no number or an unknown unit.
  std::optional<double> GetPoints() const;
  /// Shows a length in the default unit with `decimals` places and no unit.
  void SetPoints(double points, int decimals = 2);
  /// Parses a length text into points.
  static std::optional<double> ParsePoints(const QString& text, Unit defaultUnit);

private:
  Unit unit_ = Unit::Point;
};

}  // namespace VLComCtrl

/// A combo box whose edit field is a length edit (taken over when the combo is made, released when it
/// is destroyed).
class CPGridCombo : public QComboBox {
public:
  explicit CPGridCombo(QWidget* parent = nullptr);
  VLComCtrl::CMetricEdit* m_edit = nullptr;
};

}  // namespace framework::ui
