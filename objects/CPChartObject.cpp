/*
 * Keeps an embedded chart, its container item and a rendered picture of it in step. Init finds or
 * makes the item, takes the chart from it and draws the picture; later changes come through
 * ApplyChartEdit, Replay or ChartChanged and are redrawn by UpdatePicture. Menu commands reach the
 * sheets through one pointer shared by the chart objects. For undo, edits_ keeps whole copies of
 * the chart, while the undo record holds just the number under which Replay finds them and
 * FreeData drops them.
 */
#include "objects/CPChartObject.h"

#include <cmath>
#include <optional>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/CPUndoCommandData.h"
#include "objects/CPSlideObject.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartItem.h"
#include "platform/chart/Render.h"
#include "platform/drawing/ImageSource.h"

namespace {

constexpr std::int32_t kPictureProperty = 260;
/// Pixels of the picture per point of the object (96 pixels an inch).
constexpr double kPixelsPerPoint = 96.0 / 72.0;

IPChartSheets* gSheets = nullptr;

}  // namespace

namespace chart_sheets {
IPChartSheets* Install(IPChartSheets* sheets) {
  IPChartSheets* previous = gSheets;
  gSheets = sheets;
  return previous;
}
IPChartSheets* Current() { return gSheets; }
}  // namespace chart_sheets

CPChartObject::~CPChartObject() = default;

chart::DataSheet* CPChartObject::GetDataSheet() const { return chart_ ? chart_->GetDataSheet() : nullptr; }

// `made` owns a new item as long as Init can still fail, and item_ is then a plain pointer to the
// same item. A failure after item_ is set must clear it, or it would point at the item `made`
// deletes.
bool CPChartObject::Init() {
  bool fresh = false;
  std::unique_ptr<CPCntrItem> made;
  if (!item_ && !chart_) {
    // A new chart: its container item of the chart class, holding a new chart.
    chart::RegisterChartItemClass();
    made = std::make_unique<CPCntrItem>(GetDocument());
    if (!made->CreateFromStorage(chart::kChartClassId, nullptr)) return false;
    item_ = made.get();
    fresh = true;
  }
  // Null when the item holds no chart. An item given from outside may do so and Init goes on; for
  // a new item it is a failure.
  if (item_ && !chart_) chart_ = chart::ChartOf(item_->GetObject());
  if (fresh && (!chart_ || !InitNewChart())) {
    item_ = nullptr;
    chart_.reset();
    return false;
  }
  // An object without an item holds its chart itself (a chart given before Init).
  if (!(item_ ? CPOleObject::Init() : CPBaseObject::Init())) {
    if (made) {
      item_ = nullptr;
      chart_.reset();
    }
    return false;
  }
  made.release();  // the embedded object's Init made the item this object's
  // Called directly and not through ChartChanged, so that drawing the first picture does not mark
  // the chart modified.
  if (chart_) UpdatePicture();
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
  // The first cell index counts series and the second categories, so each inner array is one
  // category across the series. kValues[2][0] = 7 goes to cell (1, 3), and series 1 gets 4, 4, 7.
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
  // The absolute value allows for swapped edges, and the floor of 1 gives a flat object a picture
  // too: 72 points wide and 0 high is rendered at 96 by 1 pixels.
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
    // A missing entry, one of another kind or a metafile that refuses the data falls through to
    // making a new entry below.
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
  // An id of 0 counts as failure because pictureId_ uses 0 for no entry. The field and the
  // property change only after this test, so a failure leaves the old picture named.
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

// The cast relies on the base clone making its object with NewOfKind, which gives a CPChartObject
// here. With an item, the chart must come from the copied item; a clone of chart_ would be a
// second chart that the item knows nothing of.
CPBaseObject* CPChartObject::Clone(CPSlideObject* newOwner) const {
  auto* copy = static_cast<CPChartObject*>(CPOleObject::Clone(newOwner));
  if (!copy) return nullptr;
  if (copy->item_) copy->chart_ = chart::ChartOf(copy->item_->GetObject());  // the item's copy holds its own
  else if (chart_) copy->chart_ = std::shared_ptr<chart::Chart>(chart_->Clone());
  // The copy draws over the duplicate of the picture it was given.
  std::int32_t picture = 0;
  ComRef<IAttributeSet> set(newOwner ? newOwner->GetProperties() : nullptr);
  if (set && set->Lookup(kPictureProperty, 0, &picture) == S_OK) copy->pictureId_ = picture;
  return copy;
}

void CPChartObject::AddContextMenuItems(CPContextMenuInfo& menu, bool several) {
  if (several) return;
  menu.AddItem(content_menu::kChartProperties, content_menu::kChartPropertiesText);
  menu.AddItem(content_menu::kChartData, content_menu::kChartDataText);
}

bool CPChartObject::OnCmdMsg(framework::CmdMsg& msg) {
  if (msg.id != content_menu::kChartProperties && msg.id != content_menu::kChartData)
    return CPOleObject::OnCmdMsg(msg);
  if (msg.kind == framework::CmdKind::Update) {
    // A probe leaves the interface alone and just learns that the command is handled here.
    if (msg.ui && !msg.probe) msg.ui->Enable(chart_ != nullptr && chart_sheets::Current() != nullptr);
    return true;
  }
  if (msg.kind != framework::CmdKind::Command) return CPOleObject::OnCmdMsg(msg);
  if (msg.probe) return true;
  if (msg.id == content_menu::kChartProperties)
    ShowChartPropertySheet();
  else
    ShowChartDataSheet();
  return true;
}

bool CPChartObject::ShowChartPropertySheet(void* parent) {
  IPChartSheets* sheets = chart_sheets::Current();
  if (!chart_ || !sheets) return false;
  CPRef<CPSlideObject> keep(GetOwner());  // the object stays while its sheet is open
  return sheets->ShowChartPropertySheet(*this, parent);
}

bool CPChartObject::ShowChartDataSheet(void* parent) {
  IPChartSheets* sheets = chart_sheets::Current();
  if (!chart_ || !sheets) return false;
  CPRef<CPSlideObject> keep(GetOwner());
  return sheets->ShowChartDataSheet(*this, parent);
}

// Both states are clones, and `before` is taken ahead of CopyFrom, so later changes to either
// chart do not reach them. Without an undo record the change is still made, but no states are
// kept.
bool CPChartObject::ApplyChartEdit(const chart::Chart& edited) {
  if (!chart_) return false;
  std::unique_ptr<chart::Chart> before = chart_->Clone();
  CPSlideObject* owner = GetOwner();
  if (CPUndoCommandData* record = owner ? owner->OpenEditRecord(this, kUndoChartEdit) : nullptr) {
    const std::int32_t number = nextEdit_++;
    edits_[number] = EditStates{std::shared_ptr<const chart::Chart>(std::move(before)),
                                std::shared_ptr<const chart::Chart>(edited.Clone())};
    record->WriteInt32(number);
    record->Commit();
  }
  chart_->CopyFrom(edited);
  ChartChanged();
  if (CPDoc* doc = GetDocument()) doc->NotifyObservers(ole_commands::kObjectChangedHint, 0);
  return true;
}

// The states stay in edits_ after a replay, so one record can be undone and redone in turn until
// FreeData erases them. No record is opened here, so a replay adds no step of its own.
bool CPChartObject::Replay(CPUndoCommandData& record, bool redo) {
  if (record.GetCode() != kUndoChartEdit) return false;
  const std::optional<std::int32_t> number = record.ReadInt32();
  auto it = number ? edits_.find(*number) : edits_.end();
  if (it == edits_.end() || !chart_) return false;
  const chart::Chart* state = redo ? it->second.after.get() : it->second.before.get();
  if (!state) return false;
  chart_->CopyFrom(*state);
  ChartChanged();
  if (CPDoc* doc = GetDocument()) doc->NotifyObservers(ole_commands::kObjectChangedHint, 0);
  return true;
}

bool CPChartObject::Undo(CPUndoRedoContext&, CPUndoCommandData& record) { return Replay(record, false); }

bool CPChartObject::Redo(CPUndoRedoContext&, CPUndoCommandData& record) { return Replay(record, true); }

bool CPChartObject::FreeData(CPUndoCommandData& record) {
  if (record.GetCode() != kUndoChartEdit) return false;
  // A number that can't be read or is no longer in edits_ erases nothing, and the record still
  // counts as handled.
  if (const std::optional<std::int32_t> number = record.ReadInt32()) edits_.erase(*number);
  return true;
}

void CPChartObject::OnFinalRelease() {
  // Deactivation comes first, while the chart is still there; the base comes last, as it may end
  // this object's life.
  Deactivate();
  chart_.reset();
  CPOleObject::OnFinalRelease();
}
