#pragma once
// The bars of the main frame: the status bar with its indicator and zoom panes, the mini toolbar that
// floats over selected text, and the colour popup of the split colour buttons.
#include <QLabel>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/framework/CmdTarget.h"
#include "platform/framework/ui/CommandUi.h"

class QComboBox;

namespace framework::ui {

/// Ids of the status bar's panes.
namespace status_panes {
constexpr std::uint32_t kSeparator = 0;
constexpr std::uint32_t kCapsLock = 59137, kNumLock = 59138, kScrollLock = 59139;
constexpr std::uint32_t kZoomSliderNotify = 2258;
}  // namespace status_panes

/// The status bar: a message area (indicator 0) and one label per other indicator, named by its id.
/// Lock-key panes show their text only where the platform tells the key state (Qt tells none).
class CVLStatusBar : public QStatusBar {
public:
  explicit CVLStatusBar(QWidget* parent);
  void SetIndicators(const std::vector<std::uint32_t>& ids);
  QWidget* Pane(std::uint32_t id) const;
  /// The zoom text pane `command` and the slider pane `sliderId` from `low` to `high` percent; a move of
  /// the slider is sent through `sink`'s route as request (sliderId, 2258) with the percentage.
  void SetupZoom(std::uint32_t command, std::uint32_t sliderId, int low, int high, ICommandSink* sink);
  const std::vector<std::uint32_t>& Indicators() const { return indicators_; }

private:
  std::vector<std::uint32_t> indicators_;
  std::map<std::uint32_t, QWidget*> panes_;
};

/// A colour popup: a grid of colours. While the pointer rests on a colour, request (control id, 1225)
/// goes through the sink's route with the colour (0x00BBGGRR); when the pointer leaves, -1. A click
/// chooses the colour and sends the control's command.
class CVLColorPopup : public QWidget {
public:
  CVLColorPopup(std::uint32_t controlId, ICommandSink* sink, QWidget* parent = nullptr);
  std::uint32_t ControlId() const { return id_; }
  std::int32_t Chosen() const { return chosen_; }
  /// The cell of each colour (for tests and the keyboard).
  const std::vector<QToolButton*>& Cells() const { return cells_; }
  static const std::vector<std::uint32_t>& Palette();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void Preview(std::int32_t colour);
  std::uint32_t id_;
  ICommandSink* sink_;
  std::vector<QToolButton*> cells_;
  std::int32_t chosen_ = -1;
  std::int32_t previewing_ = -1;
};

/// A toolbar whose controls carry their command ids; buttons and combo boxes send their commands to the
/// sink. The mini toolbar is one of these.
class CVLToolBar : public QToolBar {
public:
  CVLToolBar(std::uint32_t id, const QString& title, ICommandSink* sink, QWidget* parent);
  std::uint32_t BarId() const { return id_; }
  QComboBox* AddComboBox(std::uint32_t id, int width, bool editable);
  QToolButton* AddButton(std::uint32_t id, const QString& text);
  /// A split button whose menu is a colour popup.
  QToolButton* AddColorSplitButton(std::uint32_t id, const QString& text);
  /// The controls in the order they were added.
  const std::vector<QWidget*>& Controls() const { return controls_; }

private:
  std::uint32_t id_;
  ICommandSink* sink_;
  std::vector<QWidget*> controls_;
};

}  // namespace framework::ui
