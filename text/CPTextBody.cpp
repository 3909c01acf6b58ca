/*
 * Gives slide objects a body around a CPText: Create and Clone pass a text model to the
 * constructor, which adopts it and makes this body its owner.
 */
#include "text/CPTextBody.h"

#include <new>

IPTextBody* CPTextBody::Create() {
  CPText* text = CPText::CreateObject();
  if (!text) return nullptr;
  return new (std::nothrow) CPTextBody(text);
}

void CPTextBody::Register() { SetTextBodyClass(&CPTextBody::Create); }

CPText* CPTextBody::TextOf(IPTextBody* body) {
  auto* mine = dynamic_cast<CPTextBody*>(body);
  return mine ? mine->Text() : nullptr;
}

CPTextBody::CPTextBody(CPText* text) : text_(CPRef<CPText>::Adopt(text)) { text_->SetOwner(this); }

CPTextBody::~CPTextBody() {
  // The text may have been given another owner meanwhile, so the link is cleared only if it still
  // names this body.
  if (text_ && text_->GetOwner() == this) text_->SetOwner(nullptr);
}

IPTextBody* CPTextBody::Clone() const {
  CPText* copy = text_->Clone();
  if (!copy) return nullptr;
  auto* body = new (std::nothrow) CPTextBody(copy);
  if (body) body->site_ = site_;
  return body;
}

CPDoc* CPTextBody::GetDocument() { return site_ ? site_->GetDocument() : nullptr; }
