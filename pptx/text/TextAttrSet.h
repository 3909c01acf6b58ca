#pragma once
// The attribute triple through which the PresentationML text items exchange formatting with the
// editor: a character record, a paragraph record and a language record, in this order.
#include "text/CPTextAttr.h"

namespace msoxie {

struct TextAttrSet {
  CPCharAttr chars;
  CPParaAttr paras;
  CPLangAttr lang;

  /// All three records cleared.
  TextAttrSet() = default;
  void Clear() { *this = TextAttrSet(); }
  friend bool operator==(const TextAttrSet&, const TextAttrSet&) = default;
};

}  // namespace msoxie
