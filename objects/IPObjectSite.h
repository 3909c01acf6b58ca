#pragma once
// The site a slide gives every object it makes: the object's way to its slide and document.
#include <cstdint>

#include "text/IPTextOwner.h"

class CPDoc;
class CPSlide;
class CPSlideObject;
class CPUpdateCommand;

struct IPObjectSite : IPTextOwner {
  virtual std::int32_t Reserved(std::int32_t) { return 0; }
  /// Takes the object off the slide; its former place in the drawing order.
  virtual std::int32_t RemoveObject(CPSlideObject* object) = 0;
  /// Puts the object back at a place in the drawing order.
  virtual bool AddObject(CPSlideObject* object, std::int32_t position) = 0;
  /// No reference added.
  virtual CPSlide* GetSlide() = 0;
  virtual CPDoc* GetDocument() = 0;
  virtual bool ActivatePlaceholder(CPSlideObject* object, std::int32_t a, std::int32_t b) = 0;
  /// Request 1 opens the update block (a command with one reference for the caller, or null), request
  /// 2 closes it (answers null).
  virtual CPUpdateCommand* GetUpdateCommand(std::int32_t request, CPSlideObject* object) = 0;

protected:
  ~IPObjectSite() = default;
};
