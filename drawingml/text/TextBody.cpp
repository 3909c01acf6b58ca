#include "drawingml/text/TextBody.h"

namespace dgxio::tx {

const CHARFORMAT2W kEmptyCharFormat{};

Body::Body(AScope* scope) : AItem(scope) {}
void Body::LoadXml(const msox::ooxml::dml::_2006::main::C_CT_TextBody*) {}
void Body::ImportText(ThemeProvider*, const StyleRef*, ATextSink*) {}
void Body::BuildFromEditor(ThemeProvider*, const StyleRef*, ATextSource*) {}
void Body::AppendParagraph(const PARAFORMAT2*) {}
void Body::AppendRun(const CHARFORMAT2W*, const char16_t*) {}

}  // namespace dgxio::tx
