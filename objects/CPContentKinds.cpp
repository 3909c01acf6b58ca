#include "objects/CPContentKinds.h"

CPBaseObject* CPConnectorObject::Clone(CPSlideObject* newOwner) const {
  CPBaseObject* c = CPBaseObject::Clone(newOwner);
  c->Init();
  return c;
}

HRESULT CPTextObject::GetContentFlags(std::int32_t* flags) {
  if (flags) *flags = 257;
  return 0;
}

HRESULT CPPlaceholderObject::GetContentFlags(std::int32_t* flags) {
  if (flags) *flags = 257;
  return 0;
}

HRESULT CPOleObject::GetContentFlags(std::int32_t* flags) {
  if (flags) *flags = 257;
  return 0;
}
