#pragma once
// The selection states of the tool: the initial state that picks the real one, the state of a view
// without a slide (a click inserts one), the select state (clicks, Shift and Ctrl, the start of drags),
// the rubber band and the transform state in which the selection's tracker follows the pointer.
#include <cstdint>
#include <optional>

#include "objects/CPRectF.h"
#include "views/CPTool.h"

class CPInitialState final : public CPToolState {
public:
  static CPInitialState* GetInstance();
  std::int32_t OnLButtonDown(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnLButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnLButtonDblClk(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonDown(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonDblClk(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnKeyDown(CPTool& t, std::uint32_t k, std::uint32_t r, std::uint32_t f) override;
  std::int32_t OnKeyUp(CPTool& t, std::uint32_t k, std::uint32_t r, std::uint32_t f) override;

private:
  /// Installs the select state with a current slide, the no-slide state without, and answers it.
  static CPToolState* Pick(CPTool& t);
};

class CPNoSlideState final : public CPToolState {
public:
  static CPNoSlideState* GetInstance();
  std::int32_t OnLButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;

private:
  static void InsertSlide(CPTool& t);
};

class CPSelectState final : public CPToolState {
public:
  static CPSelectState* GetInstance();
  std::int32_t OnLButtonDown(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnLButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnLButtonDblClk(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonDown(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnKeyDown(CPTool& t, std::uint32_t k, std::uint32_t r, std::uint32_t f) override;
  /// Tab walks the objects in drawing order; any other character opens text editing on the one
  /// selected object (or the title without a selection) and becomes the editor's first input.
  std::int32_t OnChar(CPTool& t, std::uint32_t c, std::uint32_t r, std::uint32_t f) override;
  std::int32_t OnSetCursor(CPTool& t, float x, float y, std::uint32_t message) override;
  /// Whether the pressed object was selected before the press (or a handle of the selection was hit).
  bool AlreadySelected() const { return alreadySelected_; }

private:
  static void OpenTextEditing(CPTool& t, CPSelection& selection, std::uint32_t c, std::uint32_t repeat,
                              std::uint32_t flags);
  bool alreadySelected_ = false;
};

class CPRectSelectState final : public CPToolState {
public:
  /// The instance, without a stored corner.
  static CPRectSelectState* GetInstance();
  void Release(CPTool& t) override;
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnLButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnKeyDown(CPTool& t, std::uint32_t k, std::uint32_t r, std::uint32_t f) override;
  /// Adds every object of the current slide inside the rectangle, then announces hint 0x101.
  static void SelectInRect(CPTool& t, const CPRectF& rect);

private:
  std::int32_t EndBand(CPTool& t, const CPPointF& start, float x, float y);
  std::optional<CPPointF> corner_;
};

class CPTransformState final : public CPToolState {
public:
  static CPTransformState* GetInstance();
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnLButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonUp(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnKeyDown(CPTool& t, std::uint32_t k, std::uint32_t r, std::uint32_t f) override;
  std::int32_t OnLButtonDown(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnRButtonDown(CPTool& t, std::uint32_t f, float x, float y) override;

private:
  static void Finish(CPTool& t, std::uint32_t hint);
  static void Abandon(CPTool& t);
};
