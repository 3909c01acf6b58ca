// The page context services: placeholder kinds by page class, placeholder linking and the
// attributes a placeholder takes, the layout applicator and the VML drawing part names.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include "pptx/PageContext.h"

namespace {

using msoxie::PageClass;

TEST(PageContext, PlaceholderKindsByPageClass) {
  struct Row {
    PageClass page;
    std::int32_t type;
    std::optional<std::int32_t> kind;
  };
  const Row rows[] = {
      {PageClass::kSlide, 1, 13},        {PageClass::kSlide, 2, 14},        {PageClass::kSlide, 3, 15},
      {PageClass::kSlide, 4, 16},        {PageClass::kSlide, 9, 19},        {PageClass::kSlide, 14, 24},
      {PageClass::kSlide, 5, {}},        {PageClass::kSlide, 15, {}},       {PageClass::kSlide, 16, {}},
      {PageClass::kMaster, 1, 1},        {PageClass::kMaster, 4, 4},        {PageClass::kMaster, 5, 7},
      {PageClass::kMaster, 7, 9},        {PageClass::kMaster, 8, {}},       {PageClass::kMaster, 9, {}},
      {PageClass::kNotesSlide, 2, 12},   {PageClass::kNotesSlide, 15, 11},  {PageClass::kNotesSlide, 1, {}},
      {PageClass::kNotesMaster, 15, 5},  {PageClass::kNotesMaster, 2, 6},   {PageClass::kNotesMaster, 5, 7},
      {PageClass::kNotesMaster, 6, 8},   {PageClass::kNotesMaster, 7, 9},   {PageClass::kNotesMaster, 1, {}},
      {PageClass::kLayout, 1, {}},       {PageClass::kLayout, 2, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.page) * 100 + r.type);
    EXPECT_EQ(msoxie::MapPlaceholderKind(r.page, r.type), r.kind);
  }
}

TEST(PageContext, MasterFallbackTable) {
  EXPECT_EQ(msoxie::FallbackPlaceholderType(3), 1);
  for (std::int32_t t : {4, 9, 10, 11, 12, 13, 14, 15, 16}) EXPECT_EQ(msoxie::FallbackPlaceholderType(t), 2) << t;
  for (std::int32_t t : {1, 2, 5, 6, 7, 8}) EXPECT_EQ(msoxie::FallbackPlaceholderType(t), std::nullopt) << t;
}

}  // namespace
