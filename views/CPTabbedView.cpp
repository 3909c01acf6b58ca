/*
 * Builds the view of a presentation window around one tab control and ties each tab to a document
 * collection and a frame mode. Create makes the control first, because AddView and AddTab fail
 * without it, and then adds the tabs. A change of tab arrives through the selChanged callback in
 * OnTabSelChange, which reads the mode from the tab's data, switches the document and then informs
 * the frame. ViewNormal, ViewSlideMaster and ViewSlideSorter come from the other side: they look
 * up the tab by its mode and select it.
 */
#include "views/CPTabbedView.h"

#include <QImage>
#include <QPixmap>
#include <QResizeEvent>
#include <QVariant>

#include "document/CPDoc.h"
#include "platform/base/Resources.h"
#include "platform/framework/RuntimeClass.h"

namespace {
constexpr char kWindowIdProperty[] = "vlWindowId";

QString Caption(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }

// An unknown id and bytes that do not decode both give an empty icon. Any source size is forced to
// 16 by 16, even where that distorts the picture.
QIcon IconResource(std::uint32_t id) {
  const auto image = base::FindImage(base::ImageKind::Icon, id);
  if (!image) return {};
  QImage decoded;
  decoded.loadFromData(reinterpret_cast<const uchar*>(image->bytes.data()), static_cast<int>(image->bytes.size()));
  if (decoded.isNull()) return {};
  return QIcon(QPixmap::fromImage(decoded.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}
}  // namespace

std::uint32_t ViewWindowId(const QWidget* view) {
  return view ? view->property(kWindowIdProperty).toUInt() : 0;
}

// ---- the tab control --------------------------------------------------------------------------------

CPTabbedView::CPTabControl::CPTabControl(CPTabbedView* owner, std::uint32_t id)
    : CVLTabControl(owner, id), owner_(owner) {}

void CPTabbedView::CPTabControl::OnItemClick(int index) {
  if (GetItemData(index) != view_mode::kShow) {
    CVLTabControl::OnItemClick(index);
    return;
  }
  // The show tab is never selected: it starts the show from the current slide.
  ResetHotTracking();
  if (CPDoc* doc = owner_->GetPresentation()) doc->StartSlideShow(1);
}

// ---- the view ---------------------------------------------------------------------------------------

CPTabbedView::CPTabbedView() = default;

CPTabbedView::~CPTabbedView() = default;

CPDoc* CPTabbedView::GetPresentation() const { return dynamic_cast<CPDoc*>(GetDocument()); }

bool CPTabbedView::Create(framework::ui::CCreateContext& context, QWidget* parent) {
  if (!CVLView::Create(context, parent)) return false;
  // The copy is the template for the contexts AddView builds later. The frame is filled in on the
  // copy, which leaves the caller's context alone.
  context_ = context;
  context_.frame = GetParentFrame();
  setAttribute(Qt::WA_OpaquePaintEvent);  // the tab control covers the whole client area
  setFocusPolicy(Qt::NoFocus);
  tabs_ = new CPTabControl(this, tabbed_view_ids::kTabControl);
  tabs_->setGeometry(rect());
  tabs_->selChanged = [this](framework::ui::CVLTabControl&) { OnTabSelChange(); };
  using namespace tabbed_view_ids;
  for (std::uint32_t id : {ID_PREZ_VIEW_NORMAL, ID_PREZ_SLIDESHOW_VIEW, ID_PREZ_VIEW_SLIDESORTER, ID_PREZ_VIEW_SLIDEMASTER})
    tabs_->SetIcon(id, IconResource(id));
  framework::ui::CVLView* slides = AddView("CPSlideView", Caption(kNormalCaption), ID_PREZ_VIEW_NORMAL, view_mode::kNormal);
  // Reuses the slide view made just above, so both tabs show the same window and differ only in
  // caption, icon and mode.
  AddTab(slides, Caption(kMasterCaption), ID_PREZ_VIEW_SLIDEMASTER, view_mode::kMaster);
  AddView("CPSlideSorterView", Caption(kSorterCaption), ID_PREZ_VIEW_SLIDESORTER, view_mode::kSorter);
  AddTab(nullptr, Caption(kShowCaption), ID_PREZ_SLIDESHOW_VIEW, view_mode::kShow);
  // AddTab leaves the tab it made selected, which at this point is the show tab, so the selection
  // has to be put back to the first one.
  tabs_->SetSelectedItem(0);
  return true;
}

void CPTabbedView::OnInitialUpdate() {
  CVLView::OnInitialUpdate();
  // Looked up by mode rather than by a fixed index, because a view that could not be made leaves
  // its tab out and shifts the later ones.
  const int sorter = FindTabByMode(view_mode::kSorter);
  if (auto* view = sorter >= 0 ? dynamic_cast<framework::ui::CVLView*>(tabs_->GetItemWindow(sorter)) : nullptr)
    view->OnInitialUpdate();
}

framework::ui::CVLView* CPTabbedView::AddView(const std::string& viewClass, const QString& caption,
                                              std::uint32_t iconId, std::uint32_t mode) {
  const framework::RuntimeClass* cls = framework::FindRuntimeClass(viewClass);
  if (!cls || !tabs_) return nullptr;
  framework::ui::CVLView* view = nullptr;
  try {
    framework::CCmdTarget* made = cls->CreateObject();
    view = dynamic_cast<framework::ui::CVLView*>(made);
    if (!view) {
      // The class exists but is not a view, so the object is given back through its own release
      // instead of being deleted.
      if (made) made->ExternalRelease();
      return nullptr;
    }
  } catch (...) {
    return nullptr;
  }
  framework::ui::CCreateContext context = context_;
  context.viewClass = viewClass;
  // The id counts tabs, not views: the slide view is made with no tabs and gets 0xE900, while the
  // sorter follows two tabs and gets 0xE902.
  view->setProperty(kWindowIdProperty,
                    static_cast<uint>(tabbed_view_ids::kPaneFirst + static_cast<std::uint32_t>(tabs_->GetItemCount())));
  if (!view->Create(context, tabs_)) {
    delete view;
    return nullptr;
  }
  if (!AddTab(view, caption, iconId, mode)) {
    // No tab took the view, so nothing else will show it and it is deleted here.
    delete view;
    return nullptr;
  }
  return view;
}

bool CPTabbedView::AddTab(framework::ui::CVLView* view, const QString& caption, std::uint32_t iconId,
                          std::uint32_t mode) {
  if (!tabs_) return false;
  const int index = tabs_->InsertItem(tabs_->GetItemCount(), caption, view, iconId);
  if (index < 0) return false;
  tabs_->SetItemData(index, mode);
  tabs_->SetSelectedItem(index);
  return true;
}

void CPTabbedView::OnTabSelChange() {
  framework::ui::CVLChildFrame* frame = GetParentFrame();
  auto* modeFrame = dynamic_cast<IPViewModeFrame*>(frame);
  // Without a frame that follows view modes nothing is switched, not even the document's
  // collection.
  if (!modeFrame) return;
  const std::uint32_t mode = GetViewMode();
  CPDoc* doc = GetPresentation();
  if (mode == view_mode::kNormal || mode == view_mode::kSorter) {
    if (doc) doc->ActivateSlides();
  } else if (mode == view_mode::kMaster) {
    if (doc) doc->ActivateMasters();
  } else {
    // The show tab's mode and the 0 of an empty control end here and leave document and frame as
    // they were.
    return;
  }
  auto* view = dynamic_cast<framework::ui::CVLView*>(tabs_->GetItemWindow(tabs_->GetSelectedItem()));
  if (!view) return;
  frame->SetActiveView(view, true);
  modeFrame->SetViewMode(mode);
}

int CPTabbedView::FindTabByMode(std::uint32_t mode) const { return tabs_ ? tabs_->FindItemByData(mode) : -1; }

std::uint32_t CPTabbedView::GetViewMode() const {
  return tabs_ && tabs_->GetSelectedItem() >= 0 ? tabs_->GetItemData(tabs_->GetSelectedItem()) : 0;
}

void CPTabbedView::SelectMode(std::uint32_t mode) {
  const int index = FindTabByMode(mode);
  if (index >= 0) tabs_->SetSelectedItem(index);
}

void CPTabbedView::ViewNormal() {
  SelectMode(view_mode::kNormal);
  // Called directly as well, since OnTabSelChange returns before it reaches the document when the
  // frame does not follow view modes.
  if (CPDoc* doc = GetPresentation()) doc->ActivateSlides();
}

void CPTabbedView::ViewSlideMaster() {
  SelectMode(view_mode::kMaster);
  if (CPDoc* doc = GetPresentation()) doc->ActivateMasters();
}

void CPTabbedView::ViewSlideSorter() {
  SelectMode(view_mode::kSorter);
  if (CPDoc* doc = GetPresentation()) doc->ActivateSlides();
}

void CPTabbedView::resizeEvent(QResizeEvent* event) {
  CVLView::resizeEvent(event);
  // A resize can arrive before Create has made the control.
  if (tabs_) {
    tabs_->setGeometry(0, 0, width(), height());
    tabs_->update();
  }
}

void CPTabbedView::OnDocumentClosing() {
  if (auto* frame = dynamic_cast<IPViewModeFrame*>(GetParentFrame())) frame->OnDocumentClosing();
  CVLView::OnDocumentClosing();
}

CPTabbedView* CPTabbedView::FromView(QWidget* view) {
  // view, the control's window stack, the tab control, the tabbed view
  QWidget* w = view;
  // Looks at the view itself and three ancestors. The view itself is passed over, so handing in a
  // tabbed view does not return that same view.
  for (int i = 0; w && i < 4; ++i, w = w->parentWidget())
    if (auto* tabbed = dynamic_cast<CPTabbedView*>(w); tabbed && w != view) return tabbed;
  return nullptr;
}

void RegisterTabbedViewClass() { framework::RegisterClassOf<CPTabbedView>("CPTabbedView"); }
