// Pictures inserted onto slides: where they land and at what size, whatever the slide knows of its
// page.
#include <gtest/gtest.h>

#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/DocIOSite.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/ComRef.h"

namespace {

/// A PNG of 1 x 1 pixels.
std::vector<std::byte> TinyPng() {
  const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                               0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                               0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
                               0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
                               0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  std::vector<std::byte> out;
  for (unsigned char c : png) out.push_back(std::byte{c});
  return out;
}

TEST(SlidePictures, ASlideWithoutAPageSizeOfItsOwnPlacesThePictureUnflippedOnTheDocumentsPage) {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  DocIOSite site(doc.get());
  // While a package is read, a slide knows its master by id only: it answers no page size.
  site.BeginImport();
  CPSlide* master = site.CreateMaster(nullptr, 7);
  CPSlide* slide = site.CreateSlide(master, 7);
  ASSERT_NE(slide, nullptr);
  float w = -1, h = -1;
  slide->GetSlideSize(w, h);
  ASSERT_FALSE(w > 0 && h > 0);

  const auto png = TinyPng();
  std::int32_t id = 0;
  ComRef<IImageSource> images(doc->GetImageSource());
  ASSERT_EQ(images->AddPictureData(png, 0, &id), S_OK);
  float pw = 0, ph = 0;
  doc->GetPictureSize(id, pw, ph);
  ASSERT_GT(pw, 0);
  CPRef<CPSlideObject> picture;
  slide->InsertPictureById(picture, id, false);
  ASSERT_TRUE(picture);
  const CPRectF b = picture->GetBounds();
  EXPECT_EQ(b.left, 100.0f);
  EXPECT_EQ(b.top, 100.0f);
  EXPECT_FLOAT_EQ(b.right - b.left, pw) << "scaled by the page, or flipped";
  EXPECT_FLOAT_EQ(b.bottom - b.top, ph);
  site.EndImport();
}

}  // namespace
