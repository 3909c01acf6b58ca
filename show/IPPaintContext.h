#pragma once
// What the show's picture sources paint into: a device context and, for frames painted by a window's
// paint handler, the show manager's draw context (null for frames of the animation timer).
namespace gfx {
class Dc;
}

struct IPPaintContext {
  gfx::Dc* dc = nullptr;
  void* context = nullptr;
};
