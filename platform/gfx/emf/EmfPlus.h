#pragma once
// Private: playing the EMF+ records that EMF comment records carry. Office programs write
// pictures as dual files (EMF+ records with a GDI fallback) or as EMF+ only; the EMF+ stream is
// drawn with the painter directly, in floating point, with transparency and smoothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <QTransform>

#include "platform/gfx/Dc.h"
#include "platform/gfx/emf/MetafileReader.h"

namespace gfx::emf::detail {

class PlusPlayer {
public:
  /// `toCanvas` maps the picture's device units (reference pixels) onto the painter's device;
  /// `pixelBudget` is shared with the GDI records of the same picture; pictures drawn inside the
  /// picture may take a small multiple of `fileSize` in all.
  PlusPlayer(Dc& dc, const QTransform& toCanvas, std::size_t& pixelBudget, std::size_t fileSize);
  ~PlusPlayer();

  /// Plays the EMF+ records of one EMF comment record (its whole bytes). Answers false when a
  /// record is damaged (`error()` says why); what came before stays drawn.
  bool PlayComment(const Record& comment);

  /// Whether the EMF+ header was seen: from then on the EMF+ records draw the picture.
  bool active() const;
  /// Whether the EMF records that follow are to be played (after a GetDC record, until the next
  /// EMF+ record).
  bool gdiAllowed() const;
  const std::string& error() const;
  std::size_t skipped() const;

  struct State;

private:
  std::unique_ptr<State> s_;
};

/// True when the comment record carries EMF+ records.
bool IsEmfPlusComment(const Record& comment);

}  // namespace gfx::emf::detail
