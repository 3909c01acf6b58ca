#pragma once
// The clipboard of the slide objects on the desktop: the adapter over the system clipboard of the
// text services, the PNG rendering of copied objects for other programs and the paste-special dialog.
#include <cstddef>
#include <vector>

#include "objects/CPClipboardIO.h"

class CPSlide;
class CPSlideObject;

namespace vl {

/// Installs the three on the objects' clipboard hooks (idempotent); Uninstall restores what was there.
void InstallClipboardServices();
void UninstallClipboardServices();

/// The objects drawn at two pixels per point on white, as PNG; empty when nothing could be drawn.
std::vector<std::byte> RenderObjectsPng(CPSlide& slide, const std::vector<CPSlideObject*>& objects);

/// The paste-special dialog: the entries by their names, the chosen one's result text below; answers
/// the chosen format, 0 for cancel.
clipboard::Format ChoosePasteSpecial(const std::vector<PasteSpecialEntry>& entries);

}  // namespace vl
