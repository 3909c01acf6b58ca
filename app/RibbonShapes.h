#pragma once
// The shapes gallery's items: the six line tools, the three connectors with arrowheads, and the basic
// shapes, block arrows, flowchart shapes, callouts and stars the editor holds, each with its create kind
// (the shape-type number) and extra value, and an icon drawn at 32 x 32 from the shape's own geometry.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/ShapeGalleryRecord.h"
#include "platform/framework/Requests.h"
#include "platform/framework/ui/Ribbon.h"

namespace ribbon_shapes {

/// Notifications of the shapes gallery (control 42142): a shape picked, and the query of the armed tool.
constexpr std::uint32_t kGallery = 42142, kShapePicked = 1124, kToolQuery = 1125;

/// The record of both: the picked (or armed) kind and extra. The tool query's answerer sets
/// `header.control` to -1 and the three flag bytes to 1. It is the slide view's own record, so that
/// the view's drawing handler answers the gallery.
using CPShapeGalleryRequest = ::CPShapeGalleryNotify;

struct ShapeItem {
  std::uint32_t id;  // the gallery item id
  std::int32_t kind;
  std::int32_t extra;
  std::uint32_t group;  // the caption string of its group
};
/// Every item in gallery order.
const std::vector<ShapeItem>& Items();
const ShapeItem* FindItem(std::uint32_t id);
/// The item of a kind and extra, or null.
const ShapeItem* FindItem(std::int32_t kind, std::int32_t extra);

/// The icon of a kind and extra at `size`, drawn from the shape's geometry.
QPixmap DrawShapeIcon(std::int32_t kind, std::int32_t extra, int size);

/// The gallery's items (labels per group, then the items with their icons).
std::unique_ptr<framework::ui::CVLGalleryItems> CreateShapesItems(std::uint32_t galleryId);

}  // namespace ribbon_shapes
