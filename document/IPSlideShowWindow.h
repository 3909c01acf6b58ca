#pragma once
// The document's running slide show, as the model sees it: a window above the model that the user
// interface makes. The document keeps the one it made and deletes it when the next show starts or the
// document goes; without a factory (headless use) no show starts.
#include <memory>

class CPDoc;

class IPSlideShowWindow {
public:
  virtual ~IPSlideShowWindow() = default;
  /// Makes the full-screen window over the document and starts the show, from the current slide or
  /// from the first; false when no window could be made.
  virtual bool Create(CPDoc* document, bool fromCurrentSlide) = 0;
  /// Shows the window at once and gives it the focus.
  virtual void Show() = 0;
  /// Whether the show still runs (the window has not ended it).
  virtual bool IsRunning() const = 0;
};

namespace slide_show {
using WindowFactory = std::unique_ptr<IPSlideShowWindow> (*)();
/// Installs the factory (null removes it); answers the previous one.
WindowFactory SetWindowFactory(WindowFactory factory);
WindowFactory GetWindowFactory();
}  // namespace slide_show
