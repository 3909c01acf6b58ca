#pragma once
// The base of the views of a presentation (slide editing view, sorter, outline, notes): a document
// observer registered while the view exists, through which every update hint of the document
// arrives, and the small zoom protocol that the zoom box and the zoom commands use without knowing
// which kind of view is active. A view without zoom answers -1.0.
#include <cstdint>
#include <string>

#include "document/IPDocObserver.h"
#include "platform/framework/Requests.h"
#include "platform/framework/ui/Frames.h"

class CPDoc;

class CPView : public framework::ui::CVLView {
public:
  CPView();
  ~CPView() override;

  /// Joins the document of the context; a CPDoc registers the view's observer.
  bool Create(framework::ui::CCreateContext& context, QWidget* parent) override;
  /// The document is closing: the observer is removed before the frame goes.
  void OnDocumentClosing() override;

  /// The zoom entries shown by the zoom box, separated by "\n".
  virtual std::u16string GetZoomList();
  /// 1.0 is 100 %; `fit` makes the zoom follow the window size. Nothing in the base.
  virtual void SetZoom(float zoom, bool fit);
  virtual float GetZoom() { return -1.0f; }
  virtual float GetFitZoom() { return -1.0f; }
  /// An update hint of the document (not one this view relayed itself). Nothing in the base.
  virtual void OnDocNotify(std::uint32_t code, std::uintptr_t data);

  /// The document, when it is a presentation document; null otherwise.
  CPDoc* GetPresentation() const;
  /// The document's observer registry while the view is registered, else null.
  IPSObserver* ObserverSite() const { return xDocObserver_.site; }
  IPDocObserver* DocObserver() { return &xDocObserver_; }

  static constexpr const char16_t* kDefaultZoomList = u"25%\n50%\n75%\n100%\n200%\n400%\nFit";

protected:
  const framework::MessageMap* GetMessageMap() const override;
  /// Removes the observer from the document (once); the window's destruction and the closing call it.
  void UnregisterObserver();
  /// The in-place activation host offered to the document's objects; none in the base.
  virtual IPObjectActivationHost* GetObjectActivationHost() { return nullptr; }

private:
  void OnSetZoomRequest(CPZoomRequest* request, std::int32_t* result);
  void OnGetZoomRequest(CPZoomRequest* request, std::int32_t* result);

  class XSDocObserver final : public IPDocObserver {
  public:
    explicit XSDocObserver(CPView* view) : view_(view) {}
    void OnDocEvent(void* sender, std::uint32_t hint, std::uintptr_t parameter) override;
    void SetSite(IPSObserver* registry) override { site = registry; }
    std::int32_t* GetIdSlot() override { return &id; }
    IPObjectActivationHost* GetActivationHost() override { return view_->GetObjectActivationHost(); }
    std::int32_t id = -1;
    IPSObserver* site = nullptr;

  private:
    CPView* view_;
  };
  XSDocObserver xDocObserver_{this};
};
