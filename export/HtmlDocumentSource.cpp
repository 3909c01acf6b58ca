/*
 * Supplies slide texts, notes, colours and pictures of a document for the HTML export, addressed
 * by a zero-based slide index. The constructor takes a list of the slides, and the text queries
 * answer an index outside it with an empty result. WriteSlidePicture draws a slide and remembers
 * which one was drawn last; WriteSlideThumbnail scales that drawing if it is of the same slide, so
 * asking for the picture just before its thumbnail saves a second drawing.
 */
#include "export/HtmlDocumentSource.h"

#include <QImage>

#include "document/CPColorScheme.h"
#include "document/CPDoc.h"
#include "document/CPHeaderFooterSettings.h"
#include "document/CPNotesSlide.h"
#include "document/CPRefCount.h"
#include "document/CPSlide.h"
#include "objects/CPSaveToImageManager.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Utf.h"
#include "platform/gfx/OffscreenImage.h"
#include "platform/gfx/qt/QtBridge.h"
#include "platform/imaging/Imaging.h"
#include "text/CPText.h"

namespace HtmlExportUI {

namespace {

bool IsTitle(std::int32_t placeholder) {
  return placeholder == layout::kTitle || placeholder == layout::kCenterTitle || placeholder == layout::kVerticalTitle;
}

/// The text of each object of the slide that has one, in drawing order, with whether it is a title.
std::vector<std::pair<bool, std::u16string>> TextsOf(CPSlide* slide) {
  std::vector<std::pair<bool, std::u16string>> out;
  if (!slide) return out;
  auto objects = CPRefPtr<CPSlideObjectCollection>::Adopt(slide->GetObjectsInDrawingOrder());
  if (!objects) return out;
  for (std::int32_t i = 0; i < objects->GetCount(); ++i) {
    CPRef<CPSlideObject> object = objects->GetAt(i);
    if (!object) continue;
    const auto* text = dynamic_cast<const CPText*>(object->GetText());
    if (!text) continue;
    out.emplace_back(IsTitle(object->GetPlaceholderType()), text->GetText());
  }
  return out;
}

}  // namespace

CHtmlDocumentSource::CHtmlDocumentSource(CPDoc& doc) : doc_(doc) {
  CPSlideCollection& slides = doc.Slides();
  // Plain pointers that hold no reference: the document must keep its slides for as long as this
  // object is used, and slides added later are not seen.
  for (std::int32_t i = 0; i < slides.GetCount(); ++i) slides_.push_back(slides.GetAt(i).get());
}

CHtmlDocumentSource::~CHtmlDocumentSource() = default;

CPSlide* CHtmlDocumentSource::Slide(int index) const {
  return index >= 0 && index < SlideCount() ? slides_[static_cast<std::size_t>(index)] : nullptr;
}

// Returns the first title in drawing order, even if its text is empty.
std::u16string CHtmlDocumentSource::SlideTitle(int index) const {
  for (auto& [title, text] : TextsOf(Slide(index)))
    if (title) return text;
  return {};
}

// Leaves out just the title that SlideTitle returns; a second title on the slide is kept as
// ordinary text.
std::vector<std::u16string> CHtmlDocumentSource::SlideTexts(int index) const {
  std::vector<std::u16string> out;
  bool titleSeen = false;
  for (auto& [title, text] : TextsOf(Slide(index))) {
    if (title && !titleSeen) {
      titleSeen = true;  // the writer shows the title itself
      continue;
    }
    out.push_back(std::move(text));
  }
  return out;
}

std::u16string CHtmlDocumentSource::SlideNotes(int index) const {
  CPSlide* slide = Slide(index);
  auto* notes = slide ? dynamic_cast<CPNotesSlide*>(slide->GetNotesSlide()) : nullptr;
  const std::u16string* text = notes ? notes->GetNotesText() : nullptr;
  return text ? *text : std::u16string();
}

bool CHtmlDocumentSource::IsSlideHidden(int index) const {
  CPSlide* slide = Slide(index);
  return slide && slide->GetAnimationSettings().IsHidden();
}

void CHtmlDocumentSource::SlideSize(double& width, double& height) const {
  float w = 0, h = 0;
  if (CPSlide* slide = Slide(0)) slide->GetSlideSize(w, h);
  width = w;
  height = h;
}

// Returns background, text, accent, link and visited link, from the first slide or, with no
// slides, the first master. With neither, fixed colours are used: red is the low byte, so
// 0x00FF0000 gives blue links and 0x00800080 purple visited ones.
std::array<std::uint32_t, 5> CHtmlDocumentSource::SchemeColors() const {
  CPSlide* slide = Slide(0);
  if (!slide && doc_.Masters().GetCount() > 0) slide = doc_.Masters().GetAt(0).get();
  if (!slide) return {0x00FFFFFF, 0, 0x00808080, 0x00FF0000, 0x00800080};
  const CPColorScheme& scheme = slide->GetEffectiveColorScheme();
  return {scheme.GetColor(0), scheme.GetColor(1), scheme.GetColor(5), scheme.GetColor(6), scheme.GetColor(7)};
}

bool CHtmlDocumentSource::WriteSlidePicture(int index, const std::filesystem::path& path, int width, int height,
                                            std::uint32_t format, std::string& reason) {
  (void)format;  // the path's extension chooses the encoder
  CPSlide* slide = Slide(index);
  if (!slide) {
    reason = "no such slide";
    return false;
  }
  // One manager per picture size, made on first use and kept, so slides exported at the same size
  // share it.
  std::unique_ptr<CPSaveToImageManager>& manager = managers_[{width, height}];
  if (!manager) manager = std::make_unique<CPSaveToImageManager>(width, height);
  if (!manager->IsUsable()) {
    reason = "the picture size cannot be drawn";
    return false;
  }
  // Forgotten before drawing, because the manager's image is about to be overwritten; after a
  // failed save no thumbnail is then made from it.
  drawnIndex_ = -1;
  drawn_ = nullptr;
  if (!manager->SaveSlideToFile(slide, base::Utf8ToUtf16(path.string()), &reason)) return false;
  drawnIndex_ = index;
  drawn_ = manager.get();
  return true;
}

bool CHtmlDocumentSource::WriteSlideThumbnail(int index, const std::filesystem::path& path, int width, int height,
                                              std::uint32_t format, std::string& reason) {
  // Reuses the last drawing only for the same slide. Otherwise, or when the size lies outside 1 to
  // kMaxSide, WriteSlidePicture does the work or reports the reason.
  const gfx::OffscreenImage* image = drawn_ && drawnIndex_ == index ? drawn_->Image() : nullptr;
  if (!image || width < 1 || height < 1 || width > CPSaveToImageManager::kMaxSide ||
      height > CPSaveToImageManager::kMaxSide)
    return WriteSlidePicture(index, path, width, height, format, reason);
  const QImage& picture = gfx::qt::ImageOf(image->Image());  // the manager's, read only
  if (picture.isNull()) return WriteSlidePicture(index, path, width, height, format, reason);
  // Smooth scaling of a smaller size averages the pixels each target pixel covers.
  const QImage thumb = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
  if (thumb.isNull()) {
    reason = "the thumbnail could not be scaled";
    return false;
  }
  imaging::ImageView view;
  view.width = thumb.width();
  view.height = thumb.height();
  view.stride = static_cast<int>(thumb.bytesPerLine());
  // Points into thumb, which therefore has to live until Save has returned.
  view.bits = thumb.constBits();
  const imaging::SaveResult saved = imaging::Save(view, path);
  if (!saved.ok()) reason = saved.reason;
  return saved.ok();
}

}  // namespace HtmlExportUI
