#pragma once
// Colour controls of the dialogs: the colour swatch button (one swatch of a row of them; the row shares
// one current swatch with a dotted frame, which follows the pointer while the button is held), the
// preview window that shows a picture owned by its page, and the colour picker that subclasses a
// push button of a dialog.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include <QAbstractButton>

namespace framework::ui {

/// 0x00BBGGRR as a Qt colour and back.
QColor ColorFromRef(std::uint32_t colour);
std::uint32_t RefFromColor(const QColor& colour);

/// A colour swatch. The current swatch and the "held" flag are shared by every swatch of the process:
/// a press makes a swatch current and holds it, a move while held makes the swatch under the pointer
/// current, a release lets go. A double click runs the colour dialog and tells the owner of a changed
/// colour through `onColorChanged` (the colour-changed notice 0x500).
class CPColorButton : public QWidget {
public:
  static constexpr int kColorChanged = 0x500;
  explicit CPColorButton(QWidget* parent = nullptr);
  ~CPColorButton() override;

  /// Places the swatch on `parent` at `rect` with the window name and the control id.
  bool Create(const QString& windowName, const QRect& rect, QWidget* parent, int id);
  int Id() const { return id_; }

  std::uint32_t GetColor() const { return m_crColor; }
  /// Stores the colour and repaints.
  void SetColor(std::uint32_t colour);
  /// Stores the colour only.
  void SetColorValue(std::uint32_t colour) { m_crColor = colour; }

  /// Makes this swatch the current one (the previous one loses its dotted frame).
  void MakeCurrent();
  static CPColorButton* Current();
  static bool MouseHeld();
  /// Lets go of the pointer (an owner that sees the pointer outside every swatch calls it).
  static void ReleaseMouseHeld();

  /// The colour dialog: the colour in and out; false when cancelled. The framework's by default.
  std::function<bool(std::uint32_t& colour, QWidget* parent)> chooseColor;
  /// The notice to the owner after a double click changed the colour.
  std::function<void(std::uint32_t colour)> onColorChanged;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

private:
  std::uint32_t m_crColor = 0;
  int id_ = 0;
};

/// Shows the top-left 103 x 75 pixels of a picture that its owner keeps (and changes: the owner
/// invalidates the window afterwards).
class CPColorSchemePreview : public QWidget {
public:
  static constexpr int kWidth = 103, kHeight = 75;
  explicit CPColorSchemePreview(QWidget* parent = nullptr);
  void SetBitmap(const QImage* bitmap) {
    bitmap_ = bitmap;
    update();
  }
  const QImage* Bitmap() const { return bitmap_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  const QImage* bitmap_ = nullptr;  // not owned
};

namespace VLComCtrl {

/// A colour picker over a push button of a dialog: the button shows the colour, a click runs the colour
/// dialog.
class CColourPicker : public QObject {
public:
  CColourPicker() = default;
  /// Takes over `button` (it stays the dialog's).
  void SubclassButton(QAbstractButton* button);
  void SetColour(std::uint32_t colour);
  std::uint32_t GetColour() const { return colour_; }
  QAbstractButton* Button() const { return button_; }
  /// The colour dialog (the framework's by default).
  std::function<bool(std::uint32_t& colour, QWidget* parent)> chooseColor;
  /// After the user chose another colour.
  std::function<void(std::uint32_t colour)> onChanged;

private:
  void Paint();
  QPointer<QAbstractButton> button_;
  std::uint32_t colour_ = 0;
};

}  // namespace VLComCtrl

}  // namespace framework::ui
