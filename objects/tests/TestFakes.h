/*
 * Records calls made through the view interfaces in public members that a test can read
 * afterwards. The host hands out its own editor, so a test inspects the same object the slide
 * object used. Counters and lists only grow, so a second measurement needs a fresh fake or a
 * manual reset.
 */
#pragma once
// Stand-ins for what the views give slide objects: the in-place editor and its host, the handle
// painter and an identity coordinate mapping.
#include <cstdint>
#include <string>
#include <vector>

#include "objects/IPObjectActivationHost.h"
#include "objects/IPTrackObject.h"

namespace test_fakes {

struct Editor final : CPTextEdit {
  // Assigns, not compares: with canStart false the call fails and also clears a window left open
  // earlier.
  bool BeginEdit(CPSlideObject*) override { return window = canStart; }
  void EndEdit() override { window = false; }
  bool HasWindow() const override { return window; }
  void CommitText() override { ++commits; }
  void SetText(std::u16string_view t) override { text = t; }
  std::u16string GetText() const override { return text; }
  void SendMouseMessage(std::uint32_t m, std::uint32_t) override { messages.push_back(m); }
  void SetFocus() override {}
  void SelectRange(std::int32_t, std::int32_t) override {}
  bool canStart = true, window = false;
  int commits = 0;
  std::u16string text;
  std::vector<std::uint32_t> messages;
};

struct Host final : IPObjectActivationHost {
  CPTextEdit* GetTextEditor() override { return &editor; }
  void InvalidateView() override {}
  Editor editor;
};

struct Painter final : IPHandlePainter {
  // Overrides the default, which would draw each side through Line and so add to lines; four
  // points copy eight coordinates.
  void Outline(const int* xy, int count, std::uint32_t color, int width) override {
    outlines.push_back({std::vector<int>(xy, xy + 2 * count), color, width});
  }
  struct Frame {
    std::vector<int> xy;
    std::uint32_t color;
    int width;
  };
  std::vector<Frame> outlines;
  void SaveState() override {}
  void RestoreState() override {}
  void Line(int, int, int, int) override { ++lines; }
  // Stores the centre only for a dot 6 pixels across: left 97, top 47 gives (100, 50).
  void Ellipse(int l, int t, int, int, std::uint32_t c) override { dots.push_back({l + 3, t + 3, c}); }
  struct Dot {
    int x, y;
    std::uint32_t color;
  };
  std::vector<Dot> dots;
  int lines = 0;
};

// The inherited GetScale yields |1 - 0| = 1, so sizes also pass unchanged.
struct Identity final : IPCoordsMapping {
  void SlideToDevice(const CPPointF& in, CPPointF& out) override { out = in; }
  void SlideToDeviceRect(const CPRectF& in, CPRectF& out) override { out = in; }
  void DeviceToSlideRect(const CPRectF& in, CPRectF& out) override { out = in; }
  void DeviceToSlide(const CPPointF& in, CPPointF& out) override { out = in; }
};

}  // namespace test_fakes
