#pragma once
// What the slide editing view hands its pointer and key input to: the view's interaction controller.
// Positions are slide units; key flags are the mouse-message bits (1 left, 2 right, 4 Shift, 8 Ctrl,
// 0x10 middle); keys are virtual-key codes. Every operation answers 0 for "not handled".
#include <cstdint>

#include "platform/framework/CmdTarget.h"

struct IDrawingsDrawContext;

namespace view_keys {
constexpr std::uint32_t kLeftButton = 0x1, kRightButton = 0x2, kShift = 0x4, kControl = 0x8, kMiddleButton = 0x10;
}

/// Virtual-key codes the view itself reads.
namespace vk {
constexpr std::uint32_t kEscape = 0x1B, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
}

class IPViewTool {
public:
  virtual ~IPViewTool() = default;
  virtual std::int32_t OnLButtonDown(std::uint32_t flags, float x, float y) = 0;
  virtual std::int32_t OnLButtonUp(std::uint32_t flags, float x, float y) = 0;
  virtual std::int32_t OnLButtonDblClk(std::uint32_t flags, float x, float y) = 0;
  virtual std::int32_t OnRButtonDown(std::uint32_t flags, float x, float y) = 0;
  virtual std::int32_t OnRButtonUp(std::uint32_t flags, float x, float y) = 0;
  virtual std::int32_t OnMouseMove(std::uint32_t flags, float x, float y) = 0;
  /// A cursor resource id (cursor:: of objects/IPTrackObject.h), 0 for none.
  virtual std::int32_t OnSetCursor(float x, float y, std::uint32_t message) = 0;
  virtual std::int32_t OnKeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) = 0;
  virtual std::int32_t OnChar(std::uint32_t character, std::uint32_t repeat, std::uint32_t flags) = 0;
  /// Rubber bands and creation outlines, drawn through the window paint context.
  virtual void DrawFeedback(IDrawingsDrawContext* context) = 0;
  /// The tool's place in the view's command route.
  virtual bool OnCmdMsg(framework::CmdMsg& msg) = 0;
};
