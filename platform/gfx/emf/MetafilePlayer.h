#pragma once
// Playing Windows metafiles (EMF, with its EMF+ comments skipped, and WMF, with or without the
// placeable header) onto a device context of the graphics layer.
//
//   gfx::emf::MetafileHeader h;
//   if (gfx::emf::ReadMetafileHeader(bytes, h)) natural = h.sizeHimetric;
//   gfx::emf::PlayResult r = gfx::emf::Play(bytes, dc, target);
//
// Playing never changes the context's own state: it is saved before and restored after, and the
// picture is clipped to the target rectangle (inside whatever clip the context has).
#include <cstddef>
#include <span>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/gfx/emf/MetafileReader.h"

namespace gfx {
class Dc;
}

namespace gfx::emf {

struct PlayResult {
  /// True when the header was read and the records played to their end record.
  bool complete = false;
  /// False when the bytes are no metafile (nothing was drawn).
  bool recognised = false;
  std::size_t records = 0;   // records played
  std::size_t skipped = 0;   // records of kinds not played (known or unknown)
  /// Why playback stopped early, or the first record that was refused, in English.
  std::string message;
};

/// Plays the metafile so that its frame (EMF) or box (WMF) fills `target`, given in the logical
/// units of `dc`; a reversed rectangle mirrors. A damaged record ends the playback with what was
/// drawn so far. Bitmaps never take more memory than a small multiple of the file's size.
PlayResult Play(std::span<const std::byte> bytes, Dc& dc, const base::Rect& target);

}  // namespace gfx::emf
