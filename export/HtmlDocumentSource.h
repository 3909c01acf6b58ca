#pragma once
// The presentation as the HTML writer reads it: titles, texts in drawing order, notes and hidden
// slides from the model, and the slide pictures drawn by the slide-image code.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/html/HtmlWriter.h"

class CPDoc;
class CPSlide;
class CPSaveToImageManager;

namespace HtmlExportUI {

/// Borrows the document for its life; pictures are drawn on the user-interface thread.
class CHtmlDocumentSource final : public html::IHtmlSource {
public:
  explicit CHtmlDocumentSource(CPDoc& doc);
  ~CHtmlDocumentSource() override;

  int SlideCount() const override { return static_cast<int>(slides_.size()); }
  std::u16string SlideTitle(int index) const override;
  std::vector<std::u16string> SlideTexts(int index) const override;
  std::u16string SlideNotes(int index) const override;
  bool IsSlideHidden(int index) const override;
  void SlideSize(double& width, double& height) const override;
  /// Entries 0, 1, 5, 6 and 7 of the first slide's colour scheme (of the first master without slides).
  std::array<std::uint32_t, 5> SchemeColors() const override;
  bool WriteSlidePicture(int index, const std::filesystem::path& path, int width, int height,
                         std::uint32_t format, std::string& reason) override;
  /// Scales the picture just drawn of the same slide (smoothly, by area) instead of drawing it again.
  bool WriteSlideThumbnail(int index, const std::filesystem::path& path, int width, int height,
                           std::uint32_t format, std::string& reason) override;

private:
  CPSlide* Slide(int index) const;
  CPDoc& doc_;
  std::vector<CPSlide*> slides_;
  /// One manager for each picture size asked (the slide pictures and the thumbnails).
  std::map<std::pair<int, int>, std::unique_ptr<CPSaveToImageManager>> managers_;
  /// The slide whose picture the manager holds from the last WriteSlidePicture (-1: none).
  int drawnIndex_ = -1;
  CPSaveToImageManager* drawn_ = nullptr;
};

}  // namespace HtmlExportUI
