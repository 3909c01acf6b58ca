#pragma once
// The drawing-format handler of the clipboard: copy writes the selected objects through the drawing
// exchange; paste reads them back onto the slide, each created object selected and recorded as an
// insertion, groups selected without their members, connectors glued to the pasted shapes.
#include <cstdint>
#include <span>
#include <vector>

#include "document/CPRefCount.h"
#include "objects/CPDrawingExchange.h"
#include "objects/IPClipboard.h"

class CPDoc;
class CPSlide;
class CPSlideObject;

class CPDrawingsClipboardIO final : public exchange::IPExchangeContainer, public exchange::IPExchangeGroup {
public:
  CPDrawingsClipboardIO(CPDoc* doc, CPSlide* slide);
  ~CPDrawingsClipboardIO() override;

  bool Accepts(clipboard::Format format) const { return format == clipboard::DrawingFormat(); }
  bool CanPaste(clipboard::IPClipboard& clip) const { return clip.Offers(clipboard::DrawingFormat()); }
  /// The selected objects in the drawing format, with their texts as plain text and their picture as
  /// PNG; E_FAIL and the clipboard unchanged with nothing selected.
  HRESULT Copy(clipboard::IPClipboard& clip);
  /// The stream of the selected objects alone (E_FAIL with nothing selected).
  HRESULT WriteSelection(std::vector<std::byte>& stream);
  /// Pastes the clipboard's drawing data; a stream that cannot be read pastes nothing.
  HRESULT Paste(clipboard::IPClipboard& clip);
  HRESULT PasteStream(std::span<const std::byte> stream);

  // Container face.
  HRESULT AddPicture(std::span<const std::byte> bytes, std::int32_t* id) override;
  HRESULT GetPicture(std::int32_t id, std::vector<std::byte>* bytes) override;
  IVLPPTFonts* GetFonts() override;
  // Group face.
  std::int32_t GetCount() override;
  IDrawing* GetItem(std::int32_t index) override;
  IDrawing* CreateObject(std::int32_t shapeType, std::int32_t parameter) override;
  HRESULT AddToGroup(IDrawing* group, IDrawing* member) override;
  IDrawing* SetPicture(IDrawing* drawing, std::int32_t pictureId) override;
  IVLPPTText* GetText(IDrawing* drawing, bool create) override;
  HRESULT GetRule(std::int32_t objectId, std::int32_t* kind, std::vector<std::byte>* data) override;
  HRESULT SetRule(std::int32_t kind, std::span<const std::byte> record) override;
  HRESULT GetEmbedded(IDrawing* drawing, exchange::EmbeddedPayload* out) override;
  IDrawing* SetEmbedded(IDrawing* drawing, const exchange::EmbeddedPayload& payload) override;

  /// The objects the last paste created, in creation order.
  const std::vector<CPRef<CPSlideObject>>& Pasted() const { return pasted_; }

private:
  CPSlideObject* FindObject(IDrawing* drawing) const;
  std::vector<CPSlideObject*> Selected() const;
  void RemovePasted();
  CPDoc* doc_;
  CPSlide* slide_;
  std::vector<CPRef<CPSlideObject>> pasted_;
};

namespace clipboard {
/// Renders objects of a slide for other programs: the PNG of the objects at two pixels per point over
/// a transparent ground (empty when it fails). Installed by the user interface, which paints.
using PictureRenderer = std::vector<std::byte> (*)(CPSlide& slide, const std::vector<CPSlideObject*>& objects);
PictureRenderer InstallPictureRenderer(PictureRenderer renderer);
}  // namespace clipboard
