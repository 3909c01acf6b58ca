#include "geometry/CGBuildContext.h"

#include "platform/com/ClassRegistry.h"
#include "platform/drawing/dml/CGBuilderFace.h"

namespace dgxio {

CGBuildContext::CGBuildContext() {
  // The builder is the library's named object: registered here on first use (once), so that a
  // reader drawing custom geometry does not depend on the program's start having done it. Without
  // it every geometry fell back to its frame's rectangle.
  drawing::dml::RegisterCGBuilder();
  // The library's entry class, its named objects, then the builder's face; any missing step leaves
  // the context without builder.
  vlo::T_com_ptr_0<IDrawingsLibraryE> entry;
  CoCreateInstance(drawing::CLSID_DrawingsLibrary, nullptr, CLSCTX_ALL, com::IidOf<IDrawingsLibraryE>(),
                   reinterpret_cast<void**>(entry.Receive()));
  if (!entry) return;
  vlo::T_com_ptr_0<IDrawingsLibraryX> first;
  if (FAILED(entry->GetLibrary(first.Receive())) || !first) return;
  vlo::T_com_ptr_0<IDrawingsLibraryX> library;
  library.QueryFrom(first.get());
  if (!library) return;
  vlo::T_com_ptr_0<IUnknown> object;
  if (FAILED(library->GetObjectByName(drawing::dml::kCGBuilderName, 0, 0, object.Receive())) || !object) return;
  builder_.QueryFrom(object.get());
}

std::int32_t CGBuildContext::AddGuide(std::u16string_view name, std::u16string_view formula) {
  std::int32_t index = -1;
  if (!builder_ || FAILED(builder_->AddGuide(BSTR(name), BSTR(formula), &index)))
    throw parse_exception("text values are wchar_t so this is stub");
  return index;
}

std::int32_t CGBuildContext::ResolveText(std::u16string_view text) {
  std::int32_t index = -1;
  if (builder_) builder_->ResolveText(BSTR(text), &index);
  return index;
}

void CGBuildContext::BeginPath(const double* w, const double* h, std::int32_t fill, bool stroke, bool extrusionOk) {
  if (builder_) builder_->BeginPath(w, h, fill, stroke ? 1 : 0, extrusionOk ? 1 : 0);
}

void CGBuildContext::AddCommand(std::int32_t code, const std::int32_t* indices, std::int32_t count) {
  if (builder_) builder_->AddCommand(code, indices, count);
}

bool CGBuildContext::Finish(IDrawing* drawing, const RectD& frame) {
  if (!builder_) return false;
  return SUCCEEDED(builder_->Build(frame.x1, frame.y1, frame.x2, frame.y2, drawing));
}

}  // namespace dgxio
