#include "objects/CPChartObject.h"

#include <cmath>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSlideObject.h"
#include "platform/chart/Chart.h"
#include "platform/chart/Render.h"
#include "platform/drawing/ImageSource.h"

namespace {

constexpr std::int32_t kPictureProperty = 260;
/// Pixels of the picture per point of the object (96 pixels an inch).
constexpr double kPixelsPerPoint = 96.0 / 72.0;

}  // namespace

CPChartObject::~CPChartObject() = default;

chart::DataSheet* CPChartObject::GetDataSheet() const { return chart_ ? chart_->GetDataSheet() : nullptr; }

bool CPChartObject::Init() {
  if (!chart_) {
    chart_ = std::make_shared<chart::Chart>();
    if (!InitNewChart()) return false;
  }
  // A chart read from a file or inserted here holds its chart itself; one with a container item
  // (an embedded chart of another program) is initialised as an embedded object.
  if (!(item_ ? CPOleObject::Init() : CPBaseObject::Init())) return false;
  UpdatePicture();
  return true;
}

bool CPChartObject::InitNewChart() {
  chart::DataSheet* sheet = GetDataSheet();
  if (!sheet) return false;
  sheet->SetUpdateLock(true);
  sheet->SetShowHeaders(true);
  sheet->SetSeriesInColumns(true);
  for (std::uint32_t i = 1; i <= 3; ++i) {
    sheet->SetValue(0, static_cast<std::int32_t>(i),
                    com::Variant::Bstr(CPSlide::FormatNumbered(chart_strings::kCategoryName, i)));
    sheet->SetValue(static_cast<std::int32_t>(i), 0,
                    com::Variant::Bstr(CPSlide::FormatNumbered(chart_strings::kSeriesName, i)));
  }
  static constexpr double kValues[3][3] = {{4, 5, 6}, {4, 5, 6}, {7, 8, 9}};
  for (std::int32_t k = 1; k <= 3; ++k)
    for (std::int32_t i = 1; i <= 3; ++i) sheet->SetValue(i, k, com::Variant::R8(kValues[k - 1][i - 1]));
  sheet->SetUpdateLock(false);
  chart_->ApplyDataSheet();
  chart_->ClearModified();
  return true;
}

bool CPChartObject::UpdatePicture() {
  CPSlideObject* owner = GetOwner();
  if (!chart_ || !owner) return false;
  CPDoc* doc = owner->GetDocument();
  ComRef<IImageSource> store(doc ? doc->GetImageSource() : nullptr);  // the document hands out a reference
  ComRef<IAttributeSet> set(owner->GetProperties());
  if (!store || !set) return false;
  const CPRectF bounds = owner->GetBounds();
  const double width = std::max(1.0, std::abs(static_cast<double>(bounds.right - bounds.left)) * kPixelsPerPoint);
  const double height = std::max(1.0, std::abs(static_cast<double>(bounds.bottom - bounds.top)) * kPixelsPerPoint);
  const std::vector<std::byte> picture = chart::RenderChart(*chart_, width, height);
  // The entry this object made is drawn over again; a picture id it did not make (a copy's, or a
  // file's) is left to its owner and a new entry is made.
  std::int32_t id = 0;
  if (pictureId_ && set->Lookup(kPictureProperty, 0, &id) == S_OK && id == pictureId_) {
    std::int32_t kind = 0;
    ComRef<IUnknown> entry;
    IUnknown* raw = nullptr;
    if (store->GetEntry(id, &kind, &raw) == S_OK && raw) {
      entry = ComRef<IUnknown>(raw);
      IMetafilePicture* metafile = nullptr;
      if (kind == 3 && entry->QueryInterface(IMetafilePicture::kIID, reinterpret_cast<void**>(&metafile)) == S_OK) {
        const HRESULT hr = metafile->SetMetafile(picture);
        metafile->Release();
        if (SUCCEEDED(hr)) {
          owner->RefreshAttributes();
          return true;
        }
      }
    }
  }
  auto* object = com::MakeObject<drawing::MetafilePicture>();
  object->SetMetafile(picture);
  std::int32_t made = 0;
  const HRESULT hr = store->AddObject(0, static_cast<IMetafilePicture*>(object), &made);
  object->Release();
  if (FAILED(hr) || !made) return false;
  pictureId_ = made;
  set->SetValue(kPictureProperty, made);
  owner->RefreshAttributes();
  return true;
}

void CPChartObject::ChartChanged() {
  if (chart_) chart_->SetModified();
  UpdatePicture();
}

CPBaseObject* CPChartObject::Clone(CPSlideObject* newOwner) const {
  auto* copy = static_cast<CPChartObject*>(CPOleObject::Clone(newOwner));
  if (copy && chart_) copy->chart_ = std::shared_ptr<chart::Chart>(chart_->Clone());
  return copy;
}

void CPChartObject::AddContextMenuItems(CPContextMenuInfo& menu, bool several) {
  if (several) return;
  menu.AddItem(content_menu::kChartProperties, content_menu::kChartPropertiesText);
  menu.AddItem(content_menu::kChartData, content_menu::kChartDataText);
}

void CPChartObject::OnFinalRelease() {
  Deactivate();
  chart_.reset();
  CPOleObject::OnFinalRelease();
}
