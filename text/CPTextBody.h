#pragma once
// The text body of a slide object: the object's face onto its CPText. The body's undo records go to
// the document of the object's site.
#include "document/CPRefCount.h"
#include "objects/IPObjectSite.h"
#include "objects/IPTextBody.h"
#include "text/CPText.h"

class CPTextBody final : public IPTextBody, private IPTextOwner {
public:
  /// A new body with one reference for the caller.
  static IPTextBody* Create();
  /// Installs this class as the text body of slide objects.
  static void Register();
  /// The text model behind a body made by this class, or null for another kind of body.
  static CPText* TextOf(IPTextBody* body);

  void AddRef() override { ++refs_; }
  void Release() override {
    if (--refs_ == 0) delete this;
  }
  void SetPlaceholderType(std::int32_t type, std::int32_t area) override { text_->SetPlaceholderType(type, area); }
  void SetSite(IPObjectSite* site) override { site_ = site; }
  bool HasText() const override { return text_->GetLength() > 0; }
  IPTextBody* Clone() const override;
  void InvalidateRtf() override { text_->ClearFlags(CPText::kRtfValid); }

  CPText* Text() const { return text_.get(); }

private:
  explicit CPTextBody(CPText* text);
  ~CPTextBody();
  CPDoc* GetDocument() override;

  CPRef<CPText> text_;
  IPObjectSite* site_ = nullptr;
  std::int32_t refs_ = 1;
};
