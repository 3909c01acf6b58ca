#pragma once
// The page tables shared by the slide, layout and master pages: slide layout types against the
// editor's layout numbers, and the editor's placeholder types as p:ph types. Layout and
// placeholder types are the 1-based positions of their schema enumerations (ST_SlideLayoutType,
// ST_PlaceholderType), as the XML binding gives them.
#include <cstdint>
#include <map>
#include <optional>

namespace msoxie {

/// A slide layout's `type` (1 "title" .. 36 "picTx") to the editor layout number its slides take.
/// Every one of the 36 types is listed.
const std::map<std::int32_t, std::int32_t>& LayoutTypeToEditorLayout();

/// An editor layout number to the `type` a layout made for it is written with; the 20 editor
/// layouts listed here. Others (the master layouts 0 and 1, 20, 21, 23 to 27) are written without
/// a `type`.
const std::map<std::int32_t, std::int32_t>& EditorLayoutToLayoutType();

/// An editor placeholder type (1 master title .. 24 media) as a p:ph `type`; none for 0, the
/// vertical object (25), the picture (26) and anything else.
std::optional<std::int32_t> ConvertPlaceholderTypeFromEditor(std::int32_t editorType);

}  // namespace msoxie
