/*
 * Sets up what the item-model tests need around the code under test. A Run builds the root scope
 * over its io scope and picture table, takes the colour manager from that scope and gives it to
 * the Translator in its Context, so colours read from an attribute set come from the same manager
 * as those read from markup. Parse and Save carry elements from text and back to text in the Run's
 * io scope.
 */
#pragma once
// Shared fixtures of the item-model tests: a run with its root scope and picture table, a context
// with a colour scheme and an export translator, and parsing of DrawingML snippets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "drawingml/AttrSet.h"
#include "drawingml/Item.h"
#include "drawingml/colour/Color.h"
#include "drawingml/fill/Images.h"
#include "platform/xml/generated/msox_all.h"

namespace dmltest {

// It starts with a space because Parse inserts it directly behind the tag name.
inline const char* kNs = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                         " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                         " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
                         " xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

/// Loads `<a:name ...>` text (namespaces added) into a new element of type T.
template <typename T>
std::unique_ptr<T> Parse(sbind::impl::IOSCOPE* io, std::string xml) {
  // The name ends at the first space, slash or closing bracket: in "<a:noFill/>" that is position
  // 9. A text with none of them makes insert throw std::out_of_range.
  auto pos = xml.find_first_of(" />", 1);
  xml.insert(pos, kNs);
  auto e = io->Create<T>();
  auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(xml, "test.xml"));
  // A failed load marks the test as failed but still returns the element, as ASSERT cannot be used
  // in a function with a return value.
  EXPECT_TRUE(sbind::sax::load_element_here(io, nullptr, s.get(), e.get())) << xml;
  return e;
}

inline std::string Save(sbind::impl::IOSCOPE* io, const sbind::Element& e) {
  auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
  sbind::sax::save_element(io, nullptr, nullptr, &e, s.get());
  // The bytes are copied into the string before the stream is released at the end of the function.
  return std::string(vlo::MemoryBytes(s.get()));
}

/// The export translator of the PresentationML layer, reduced to plain RGB colours.
class Translator : public dgxio::color::DG_color_translator {
public:
  explicit Translator(vlo::smart_pointer<dgxio::color::Manager> m) : m_(std::move(m)) {}
  void TranslateColor(dgxio::color::Value& out, dgxio::AttrSet& set, std::int32_t id) override {
    std::uint32_t c = 0;
    set.Get(id, true, c);
    dgxio::color::RGBA rgb;
    dgxio::color::FromColorRef(rgb, c);
    m_->NewRGB(out, &rgb);
  }
  void TranslateColorWithOpacity(dgxio::color::Value& out, dgxio::AttrSet& set, std::int32_t colorId,
                                 std::int32_t opacityId) override {
    std::uint32_t c = 0;
    set.Get(colorId, true, c);
    dgxio::color::RGBA rgb;
    dgxio::color::FromColorRef(rgb, c);
    // 0x10000 is 1.0 in 16.16 fixed point, so a set without an opacity counts as opaque.
    std::int32_t fixed = 0x10000;
    set.Get(opacityId, true, fixed);
    double opacity = std::clamp(dgxio::FromFixed(fixed), 0.0, 1.0);
    dgxio::color::C_mod_list mods;
    // An opaque colour gets no alpha modifier at all; 0x8000 gives one of 0.5.
    if (std::fabs(opacity - 1) > 0.001) {
      vlo::smart_pointer<dgxio::color::AMod> mod;
      m_->CreateMod(mod, std::string_view("alpha"), static_cast<float>(opacity));
      mods.Add(mod);
    }
    m_->NewRGB(out, &rgb, mods);
  }
  void GetScheme(vlo::smart_pointer<dgxio::color::AScheme>& out) override { out.reset(); }

private:
  vlo::smart_pointer<dgxio::color::Manager> m_;
};

class Context : public dgxio::AShapePropsContext {
public:
  // Stays empty unless a test fills it.
  vlo::smart_pointer<dgxio::color::AScheme> scheme;
  vlo::smart_pointer<dgxio::color::DG_color_translator> translator;
  void GetColorScheme(vlo::smart_pointer<dgxio::color::AScheme>& out) override { out = scheme; }
  void GetColorTranslator(vlo::smart_pointer<dgxio::color::DG_color_translator>& out) override { out = translator; }
};

/// One run: io scope, picture table, root scope, a context with translator.
struct Run {
  sbind::impl::IOSCOPE* io = msox::create_ioscope();
  vlo::smart_pointer<dgxio::CImages> images = dgxio::CImages::Create(u"/ppt/media/img");
  vlo::smart_pointer<dgxio::CScope> scope;
  Context context;
  Run() {
    dgxio::CScope::CreateRoot(scope, nullptr, io, images.get());
    vlo::smart_pointer<dgxio::color::Manager> m;
    scope->GetColorManager(m);
    context.translator = vlo::smart_pointer<dgxio::color::DG_color_translator>::adopt(
        vlo::FINAL_ref_count<Translator>::Create(m));
  }
  ~Run() {
    // Members are destroyed only after this body, so the scope is dropped by hand while the io
    // scope under it still exists.
    scope.reset();
    io->Release();
  }
  dgxio::AttrSet NewSet() const {
    dgxio::AttrSet s;
    s.CreateInstance();
    return s;
  }
};

inline std::u16string U16(long n) {
  std::u16string out;
  for (char c : std::to_string(n)) out.push_back(static_cast<char16_t>(c));
  return out;
}

}  // namespace dmltest
