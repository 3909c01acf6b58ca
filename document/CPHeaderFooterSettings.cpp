/*
 * Turns layout numbers, geometries and placeholder types into constant records. The layout number
 * selects a row that holds a geometry and its placeholder types, and the geometry selects a
 * placement row; entry i + 1 of one belongs to entry i + 1 of the other. The type look-ups then
 * give the default rectangle, the master type and the text type. The look-ups that return pointers
 * point into static tables and never give null.
 */
#include "document/CPHeaderFooterSettings.h"

using namespace layout;

namespace {

// The row index is the layout number, so the order must not change. Row 13 is kTwoColumns with
// title, body and object; placement row 8 is {3, 0, 4, 3}, which puts the title in its own area,
// the body in the left half and the object in the right half. Unlisted entries are 0, kNone.
constexpr CPLayoutRecord kLayouts[kLayoutCount] = {
    {kMasterTitle, kMasterTitlePh, kMasterBody, kMasterDate, kMasterFooter, kMasterSlideNumber},
    {kMasterTitle, kMasterCenterTitle, kMasterSubTitle, kMasterDate, kMasterFooter, kMasterSlideNumber},
    {kTitleSlide, kCenterTitle, kSubTitle},
    {kTitleBody, kTitle, kBody},
    {kTitleOnly, kTitle},
    {kTwoColumns, kTitle, kBody, kBody},
    {kBlank},
    {kBigObject, kObject},
    {kTitleBody, kTitle, kObject},
    {kTwoColumns, kTitle, kObject, kObject},
    {kColumnTwoRows, kTitle, kObject, kObject, kObject},
    {kTwoRowsColumn, kTitle, kObject, kObject, kObject},
    {kFourObjects, kTitle, kObject, kObject, kObject, kObject},
    {kTwoColumns, kTitle, kBody, kObject},
    {kTwoColumns, kTitle, kObject, kBody},
    {kColumnTwoRows, kTitle, kBody, kObject, kObject},
    {kTwoRowsColumn, kTitle, kObject, kObject, kBody},
    {kTwoRows, kTitle, kBody, kObject},
    {kTwoRows, kTitle, kObject, kBody},
    {kTwoColumnsRow, kTitle, kObject, kObject, kBody},
    {kTwoColumns, kTitle, kBody, kClipArt},
    {kTwoColumns, kTitle, kClipArt, kBody},
    {kTwoColumns, kTitle, kBody, kGraph},
    {kTwoColumns, kTitle, kGraph, kBody},
    {kTwoColumns, kTitle, kBody, kClipArt},
    {kTwoColumns, kTitle, kClipArt, kBody},
    {kTitleBody, kTitle, kTable},
    {kTitleBody, kTitle, kOrgChart},
    {kTitleBody, kTitle, kGraph},
};

constexpr CPPlacementRecord kEmptyPlacement = {0, -1};
// The row index is the geometry. The count in front may be lower than the number of types in a
// layout: layout 0 lists five, but geometry 2 places two, the master title and the master body.
constexpr CPPlacementRecord kPlacements[kGeometryCount] = {
    {2, 0, 0},       {2, 0, 0},       {2, 0, 0},          {2, 0, 0},       kEmptyPlacement,
    kEmptyPlacement, kEmptyPlacement, {1, 0},             {3, 0, 4, 3},    {3, 0, 1, 2},
    {4, 0, 4, 6, 7}, {4, 0, 5, 8, 3}, {4, 0, 1, 8, 7},    {4, 0, 5, 6, 2}, {5, 0, 5, 8, 6, 7},
    {1, 0},          kEmptyPlacement, {2, 0, 0},          {3, 0, 4, 3},
};

constexpr CPPlaceholderRect kWholePage = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr CPPlaceholderRect kFirstRects[5] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {0.05f, 0.0375f, 0.95f, 0.155f},
    {0.05f, 0.185f, 0.95f, 0.895f},
    {0.067f, 0.305f, 0.933f, 0.525f},
    {0.15f, 0.5675f, 0.85f, 0.83f},
};

}  // namespace

const CPLayoutRecord* GetSlideLayoutInfo(std::int32_t layout) {
  // Row 6 is the blank layout, which serves for unknown numbers.
  return &kLayouts[layout >= 0 && layout < kLayoutCount ? layout : 6];
}

const CPPlacementRecord* GetLayoutPlacementInfo(std::int32_t geometry) {
  return geometry >= 0 && geometry < kGeometryCount ? &kPlacements[geometry] : &kEmptyPlacement;
}

const CPPlaceholderRect* GetPlaceholderDefaultRect(std::int32_t type) {
  return type >= 0 && type < 5 ? &kFirstRects[type] : &kWholePage;
}

std::int32_t GetMasterPlaceholderType(std::int32_t type) {
  switch (type) {
    case kMasterTitlePh:
    case kTitle: return kMasterTitlePh;
    case kMasterCenterTitle:
    case kCenterTitle: return kMasterCenterTitle;
    case kMasterSubTitle:
    case kSubTitle: return kMasterSubTitle;
    case kMasterDate:
    case kMasterSlideNumber:
    case kMasterFooter: return type;
    case kNotesSlideImage: return kMasterNotesSlideImage;
    case kNotesBody: return kMasterNotesBody;
    // Whatever is not named above, such as objects, tables and charts, takes its defaults from the
    // master body.
    default: return kMasterBody;
  }
}

std::int32_t PlaceholderTypeToTextType(std::int32_t type, std::int32_t position) {
  switch (type) {
    case kMasterTitlePh:
    case kTitle:
    case kVerticalTitle: return kTextTitle;
    case kMasterBody:
    case kBody:
    case kVerticalBody:
      // Only body types look at the position. The body of layout 13 sits at 4 and gets
      // kTextHalfBody, that of layout 3 sits at 0 and gets kTextBody.
      if (position >= 1 && position <= 4) return kTextHalfBody;
      if (position >= 5 && position <= 8) return kTextQuarterBody;
      return kTextBody;
    case kCenterTitle: return kTextCenterTitle;
    case kSubTitle: return kTextCenterBody;
    default: return kTextOther;
  }
}

bool IsTitlePlaceholderType(std::int32_t type, std::int32_t) {
  return type == kMasterTitlePh || type == kTitle || type == kCenterTitle;
}
