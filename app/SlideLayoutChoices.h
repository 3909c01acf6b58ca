#pragma once
// The layouts offered by the layout commands, the new-slide dialog and the slide pane: twenty rows,
// each the resource id that names the layout's thumbnail bitmap and its caption string, and the
// document's layout number. The thumbnails (59 x 52 pixels) are drawn here from the placeholder
// rectangles of each layout, as a master lays them out, and registered as bitmaps by their ids.
#include <QImage>
#include <QRectF>

#include <cstdint>
#include <string>
#include <vector>

namespace SlideLayoutChoices {

constexpr std::int32_t kCount = 20;
/// The thumbnails' size in pixels.
constexpr int kThumbnailWidth = 59, kThumbnailHeight = 52;

struct Row {
  std::int32_t resourceId;
  std::int32_t layout;
};
/// The twenty rows in order.
const Row* Rows();

/// The layout number of the first row of that resource id; 0 when no row has it.
std::int32_t FindByResourceId(std::int32_t resourceId);
/// The row of that layout number; 0 when none.
std::int32_t FindByLayout(std::int32_t layout);
/// The layout number of a row (callers pass 0 .. 19; any other row answers 0).
std::int32_t GetLayout(std::int32_t row);
std::int32_t GetResourceId(std::int32_t row);
/// The caption of a row (its resource id as a string id); empty for a row outside the table.
std::u16string GetCaption(std::int32_t row);

/// One placeholder box of a layout's picture: its placeholder type and its rectangle as fractions of
/// the page (left, top, right, bottom), where a master with the default placeholders puts it.
struct Box {
  std::int32_t type;
  QRectF fractions;
};
std::vector<Box> LayoutBoxes(std::int32_t layout);
/// The thumbnail of a layout number: the page with its placeholder boxes.
QImage DrawThumbnail(std::int32_t layout);
/// The colours of the thumbnails: the page, a box's fill and a box's outline.
constexpr std::uint32_t kPageColor = 0xFFFFFF, kBoxFill = 0xF6EEE8, kBoxOutline = 0x8C6A4A;  // 0x00BBGGRR

/// Registers the twenty thumbnails as bitmaps by their resource ids. Idempotent.
void RegisterThumbnails();

}  // namespace SlideLayoutChoices
