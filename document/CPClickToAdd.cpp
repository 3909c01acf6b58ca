// Click-to-add on an empty placeholder of a normal slide: the placeholder turns in place into a
// picture, a chart or a text object. Embedded objects and text effects cannot be inserted here (no
// insert-object dialog, no text-effects component), so those entries of the select-content dialog
// are disabled and their insertions answer false.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include "document/CPDoc.h"
#include "document/CPNormalSlide.h"
#include "document/IPInsertServices.h"
#include "document/IPSlideDialogs.h"
#include "objects/CPSelection.h"
#include "platform/base/UiServices.h"

namespace {

constexpr std::int32_t kObjectPlaceholder = 19;
constexpr std::int32_t kChartPlaceholder = 20;

bool IsTextPlaceholderType(std::int32_t type) { return (type >= 1 && type <= 4) || (type >= 13 && type <= 18); }

}  // namespace

bool CPNormalSlide::ActivatePlaceholder(CPSlideObject* object, std::int32_t, std::int32_t) {
  CPObjectFactory* factory = Factory();
  if (!object || object->GetSlide() != this || !factory) return false;
  const std::int32_t type = object->GetPlaceholderType();
  if (type == kChartPlaceholder) {
    const bool done = InsertChart(object);
    if (done) Notify(hint::kObjectsAdded, 0);
    return done;
  }
  if (type == kObjectPlaceholder) {
    IPSlideDialogs* dialogs = slide_dialogs::Current();
    CPDoc* doc = GetDocument();
    if (!dialogs || !doc) return false;
    const bool enabled[4] = {true, true, false, false};
    std::int32_t content = 0;
    if (!dialogs->RunSelectContentDialog(*doc, enabled, content)) return false;
    bool done = false;
    switch (content) {
      case 0: done = InsertPicture(object); break;
      case 1: done = InsertChart(object); break;
      case 2: done = InsertOleObject(object); break;
      case 3: done = InsertTextArt(object); break;
      default: return false;
    }
    if (done) Notify(hint::kObjectsAdded, 0);
    return done;
  }
  if (IsTextPlaceholderType(type)) return factory->CreateTextObject(CPRef<CPSlideObject>(object), 0);
  return false;
}

bool CPNormalSlide::InsertPicture(CPSlideObject* placeholder) {
  CPObjectFactory* factory = Factory();
  IPSSlide* site = GetSite();
  IPInsertServices* ui = insert_services::Current();
  if (!placeholder || !factory || !site || !ui) return false;
  const std::filesystem::path file = ui->GetImageName();
  if (file.empty()) return false;
  const CPRectF frame = placeholder->GetBounds();
  float width = 0, height = 0;
  // A refused picture (also one of no size) is -1: nothing is inserted, no step recorded.
  const std::int32_t id = site->AddPicture(file, width, height);
  if (id == -1 || width <= 0 || height <= 0) return false;
  if (!factory->CreatePictureObject(CPRef<CPSlideObject>(placeholder), id)) return false;
  const float frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  const float scale = std::min(frameWidth / width, frameHeight / height);
  if (scale < 1) {
    width *= scale;
    height *= scale;
  }
  const float left = frame.left + (frameWidth - width) * 0.5f;
  const float top = frame.top + (frameHeight - height) * 0.5f;
  placeholder->SetBounds(CPRectF(left, top, left + width, top + height));
  return true;
}

bool CPNormalSlide::InsertChart(CPSlideObject* placeholder) {
  CPObjectFactory* factory = Factory();
  if (!placeholder || !factory) return false;
  base::WaitCursorScope wait;
  if (!factory->CreateChartObject(CPRef<CPSlideObject>(placeholder), nullptr)) return false;
  if (CPDoc* doc = GetDocument())
    if (CPSelection* selection = doc->GetSelection()) selection->SelectObject(placeholder, 0x1);
  return true;
}

bool CPNormalSlide::InsertOleObject(CPSlideObject*) { return false; }

bool CPNormalSlide::InsertTextArt(CPSlideObject*) { return false; }
