#pragma once
// The current slide's scheme colours for the colour controls of the user interface: after the current
// slide or its scheme changes, the selection hands the main frame an attribute set with the slide's
// fill (scheme entry 4), line (entry 1) and shadow (entry 2) colours. The shell installs the main
// frame's side with scheme_colors::Install.
#include <cstdint>

struct IAttributeSet;
class CPSlide;

class IPSchemeColorsTarget {
public:
  virtual ~IPSchemeColorsTarget() = default;
  /// The colours as drawing properties 385 (fill), 448 (line) and 513 (shadow); the set is the
  /// caller's and lives for the call only.
  virtual void OnSchemeColors(IAttributeSet* colors) = 0;
};

namespace scheme_colors {
/// The main frame's command id and notification code the colours travel under.
constexpr std::uint32_t kCommandId = 1002;
constexpr std::uint32_t kNotifyCode = 1127;
/// Installs the target (not owned; null removes it); answers the previous one.
IPSchemeColorsTarget* Install(IPSchemeColorsTarget* target);
/// Sends the slide's colours to the installed target; nothing without a slide, a target or a set.
void Notify(const CPSlide* current);
}  // namespace scheme_colors
