#pragma once
// The show's host of slide painting: slides drawn into the show's images get a text renderer of the
// show's own (made on first request and kept for the show's life) and the show's target kind, so
// that they draw with their text and without the editing views' prompts. Slide units are mapped by
// the paint context.
#include <cstdint>
#include <memory>

#include "objects/IPDrawingOperationHost.h"

class CPTextRenderer;

class CPSSDrawingHost final : public IPDrawingOperationHost {
public:
  CPSSDrawingHost();
  ~CPSSDrawingHost();
  CPSSDrawingHost(const CPSSDrawingHost&) = delete;
  CPSSDrawingHost& operator=(const CPSSDrawingHost&) = delete;

  CPTextDraw* GetTextDraw() override;
  IPCoordsMapping* GetCoordsMapping() override { return nullptr; }
  std::int32_t GetTargetKind() override { return draw_target::kShow; }

private:
  std::unique_ptr<CPTextRenderer> renderer_;
};
