#pragma once
// The create tools of the slide view. A create tool is a pair of tool states: a first stage that waits
// for the press starting the object and a second stage that follows the pointer until the object is
// finished. The two bases hold the event handling every stage shares; the shape tool drags the
// bounding box of any plain shape, text box or text-art object, and the connector tool glues each end
// of a connector to the nearest connection site under the pointer. Every tool ends in the select
// state.
#include <cstdint>

#include "objects/ComRef.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "views/CPTool.h"

/// Cursors of the create tools (our own cursor resources).
namespace tool_cursor {
constexpr std::int32_t kCrosshair = 18016;  // the create tools
constexpr std::int32_t kLine = 18020;       // the line tool
constexpr std::int32_t kSites = 18021;      // over an object that offers connection sites
}  // namespace tool_cursor

/// MS-ODRAW line-end properties and the triangle arrowhead.
namespace arrow_props {
constexpr std::int32_t kLineStartArrowhead = 464, kLineEndArrowhead = 465, kTriangle = 1;
}

/// Registers the create tools' cursors with the resources, once (images drawn at run time).
void RegisterToolCursors();

/// The first stage of a create tool: a press starts the object, the release or a drag moves on.
class CPCreateStage1 : public CPToolState {
public:
  std::int32_t OnLButtonDown(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnLButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnLButtonDblClk(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonDown(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  /// Escape reaches OnEscape; the armed tool stays.
  std::int32_t OnKeyDown(CPTool& t, std::uint32_t k, std::uint32_t r, std::uint32_t f) override;
  bool IsCreateTool() const override { return true; }

  /// The press (the capture is taken already).
  virtual std::int32_t PressAt(CPTool& t, std::uint32_t f, float x, float y) = 0;
  /// The release before a second stage took over: 1 when it installed the second stage (which keeps
  /// the capture), 0 when the tool is done.
  virtual std::int32_t NextStage(CPTool& t, std::uint32_t f, float x, float y) = 0;
  /// Escape: nothing in every first stage.
  virtual void OnEscape(CPTool& t) { (void)t; }

private:
  std::int32_t Press(CPTool& t, std::int32_t button, std::uint32_t f, float x, float y);
};

/// The second stage: follows the pointer; a release of the pressed button finishes, Escape abandons.
class CPCreateStage2 : public CPToolState {
public:
  std::int32_t OnLButtonDown(CPTool& t, std::uint32_t f, float x, float y) override { return PressAt(t, f, x, y); }
  std::int32_t OnRButtonDown(CPTool& t, std::uint32_t f, float x, float y) override { return PressAt(t, f, x, y); }
  std::int32_t OnLButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnLButtonDblClk(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnKeyDown(CPTool& t, std::uint32_t k, std::uint32_t r, std::uint32_t f) override;
  bool IsCreateTool() const override { return true; }

  /// The press: the pressed button becomes 1 (for either button); no capture, no slide check.
  virtual std::int32_t PressAt(CPTool& t, std::uint32_t f, float x, float y);
  /// The release of the pressed button; 0 releases the mouse.
  virtual std::int32_t NextStage(CPTool& t, std::uint32_t f, float x, float y) = 0;
  /// A double click; 0 releases the mouse. Nothing in the shape and connector stages.
  virtual std::int32_t AddPointAndCreate(CPTool& t, std::uint32_t f, float x, float y);
  /// Abandons the object: dropped, back to selection, the views repaint (hint 0x10002).
  virtual std::int32_t EndCreate(CPTool& t);

protected:
  /// The created object draws itself, with its real fill and line, into the composed picture.
  static void DrawCreatedObject(CPTool& t, IDrawingsDrawContext* context);
};

class CPNormalShape1 final : public CPCreateStage1 {
public:
  static CPNormalShape1* GetInstance();
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnSetCursor(CPTool& t, float x, float y, std::uint32_t message) override;
  std::int32_t PressAt(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t NextStage(CPTool& t, std::uint32_t f, float x, float y) override;

  static constexpr float kDragThreshold = 1.0f;
  static constexpr float kClickSize = 50.0f;
};

class CPNormalShape2 final : public CPCreateStage2 {
public:
  static CPNormalShape2* GetInstance();
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnSetCursor(CPTool& t, float x, float y, std::uint32_t message) override;
  std::int32_t NextStage(CPTool& t, std::uint32_t f, float x, float y) override;
  void DrawFeedback(CPTool& t, IDrawingsDrawContext* context) override { DrawCreatedObject(t, context); }
};

class CPConnectorState1 final : public CPCreateStage1 {
public:
  static CPConnectorState1* GetInstance();
  /// Hovering shows the connection sites under the pointer; a drag goes to the second stage.
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnSetCursor(CPTool& t, float x, float y, std::uint32_t message) override;
  std::int32_t PressAt(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t NextStage(CPTool& t, std::uint32_t f, float x, float y) override;

  /// The arrowheads of a connector by the create extra: 1, 4, 7 at the end; 2, 5, 8 at both ends.
  static void SetArrowheads(IAttributeSet* attributes, std::int32_t extra);
  /// 18021 over an object with connection sites, else 18016.
  static std::int32_t CursorAt(CPTool& t, float x, float y);
};

/// The connector's second stage, made on the heap each time it is entered. The end follows the
/// pointer and is glued to the nearest site under it; the stage keeps one registration with the
/// shape's sites for the glued end and lets the previous one go when the end is glued elsewhere.
class CPConnectorState2 final : public CPCreateStage2 {
public:
  static CPConnectorState2* Create() { return new CPConnectorState2; }
  void Release(CPTool& t) override { t.DeleteLater(this); }
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnSetCursor(CPTool& t, float x, float y, std::uint32_t message) override;
  std::int32_t NextStage(CPTool& t, std::uint32_t f, float x, float y) override;
  void DrawFeedback(CPTool& t, IDrawingsDrawContext* context) override { DrawCreatedObject(t, context); }

private:
  CPConnectorState2() = default;
  /// The sites and the site the end is glued to (null and -1 while it is not glued).
  ComRef<IConnectionSites> gluedSites_;
  std::int32_t gluedSite_ = -1;
};
