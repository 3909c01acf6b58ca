#pragma once
// What the slide tests register before they make documents: the drawing library's classes and the
// preset geometry.
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/presets/PresetGeometrySource.h"

struct DrawingClasses {
  DrawingClasses() {
    drawing::RegisterClasses();
    drawing::presets::RegisterPresetGeometry();
  }
};
