// Playing records onto a context: placement, mapping, objects, clipping, bitmaps and text.
#include <gtest/gtest.h>

#include "platform/gfx/emf/tests/MetafileBuilder.h"
#include "platform/gfx/emf/tests/PlayerTestSupport.h"

using namespace gfx::emf;
using emftest::Bytes;
using emftest::Canvas;

TEST(EmfPlayer, Placeholder) {}
