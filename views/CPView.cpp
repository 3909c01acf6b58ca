/*
 * Ties a view to the observer registry of its presentation document and answers the zoom requests.
 * Create registers the nested observer once the base view is set up, the document's hints then
 * pass through it to OnDocNotify, and closing or destruction ends the registration, whichever
 * comes first. The two zoom handlers reach the derived view through the virtual zoom methods.
 */
#include "views/CPView.h"

#include "document/CPDoc.h"

CPView::CPView() = default;

CPView::~CPView() { UnregisterObserver(); }

bool CPView::Create(framework::ui::CCreateContext& context, QWidget* parent) {
  if (!CVLView::Create(context, parent)) return false;
  if (CPDoc* doc = dynamic_cast<CPDoc*>(context.document)) doc->AddObserver(&xDocObserver_);
  return true;
}

void CPView::OnDocumentClosing() {
  UnregisterObserver();
  CVLView::OnDocumentClosing();
}

void CPView::UnregisterObserver() {
  if (IPSObserver* site = xDocObserver_.site) {
    // The site is cleared before the call, so a second pass, such as the destructor after
    // OnDocumentClosing, finds null and does nothing.
    xDocObserver_.site = nullptr;
    site->RemoveObserver(&xDocObserver_);
  }
}

CPDoc* CPView::GetPresentation() const { return dynamic_cast<CPDoc*>(GetDocument()); }

std::u16string CPView::GetZoomList() { return kDefaultZoomList; }
void CPView::SetZoom(float, bool) {}
void CPView::OnDocNotify(std::uint32_t, std::uintptr_t) {}

void CPView::XSDocObserver::OnDocEvent(void* sender, std::uint32_t hint, std::uintptr_t parameter) {
  // A hint this view relayed itself does not come back to it.
  if (sender == static_cast<IPDocObserver*>(this)) return;
  view_->OnDocNotify(hint, parameter);
}

void CPView::OnSetZoomRequest(CPZoomRequest* request, std::int32_t* result) {
  SetZoom(request->zoom, request->fit != 0);
  *result = 1;
}

void CPView::OnGetZoomRequest(CPZoomRequest* request, std::int32_t* result) {
  request->zoom = GetZoom();
  request->fit = GetZoom() == GetFitZoom() ? 1 : 0;
  request->list = GetZoomList();
  *result = 1;
}

const framework::MessageMap* CPView::GetMessageMap() const {
  static const framework::MessageMap map(CVLView::GetMessageMap(), {
      framework::Notify<&CPView::OnSetZoomRequest>(request_ids::kZoom, request_ids::kSetZoom),
      framework::Notify<&CPView::OnGetZoomRequest>(request_ids::kZoom, request_ids::kGetZoom),
  });
  return &map;
}
