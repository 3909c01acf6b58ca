#pragma once
// What the slide-layout commands ask of the user interface: the new-slide dialog (choosing the
// layout of a new slide, or a new layout for the selected slides) and the master layout dialog (which
// of the master's title and body are shown). The shell installs its implementation with
// slide_dialogs::Install; without one the commands change nothing.
#include <cstdint>

class CPDoc;
class CPMasterSlide;

class IPSlideDialogs {
public:
  virtual ~IPSlideDialogs() = default;
  /// The new-slide dialog, opened on `currentLayout` (a layout number; 0 without a current slide).
  /// `changeLayout` is set when the dialog changes the layout of existing slides. True on OK, with the
  /// chosen layout number in `selected`.
  virtual bool RunNewSlideDialog(CPDoc& doc, std::int32_t currentLayout, bool changeLayout,
                                 std::int32_t& selected) = 0;
  /// The master layout dialog with its two check boxes set from `title` and `body`. True on OK, with
  /// the boxes' states written back.
  virtual bool RunMasterLayoutDialog(CPMasterSlide& master, bool& title, bool& body) = 0;
  /// The select-content dialog of an object placeholder (0 picture, 1 chart, 2 embedded object,
  /// 3 text art; `enabled` says which entries may be chosen). True on OK with the entry in `content`;
  /// without an implementation it is cancelled.
  virtual bool RunSelectContentDialog(CPDoc& doc, const bool enabled[4], std::int32_t& content) {
    (void)doc, (void)enabled, (void)content;
    return false;
  }
};

namespace slide_dialogs {
/// Installs the dialogs (not owned; null removes them); answers the previous ones.
IPSlideDialogs* Install(IPSlideDialogs* dialogs);
IPSlideDialogs* Current();
}  // namespace slide_dialogs
