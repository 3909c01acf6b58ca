#pragma once
// The export side's colour translator: turns the editor's colour properties (a plain RGB value, a
// reference to an entry of the page's eight-colour scheme, or a colour derived from another colour
// property of the same object) into RGB colour values of the DrawingML colour model, and gives the
// page's scheme in DrawingML scheme slots. One translator is made per page save.
#include <cstdint>
#include <map>

#include "document/CPColorScheme.h"
#include "drawingml/colour/Color.h"

namespace msoxie {

/// The presentation layer's face of the DrawingML colour translator.
class PRZ_color_translator : public dgxio::color::DG_color_translator {};

class CPRZ_color_translator : public PRZ_color_translator {
public:
  /// A translator over the page's scheme with one reference for the caller; empty without a manager.
  static void Create(vlo::smart_pointer<CPRZ_color_translator>& out, const vlo::smart_pointer<dgxio::color::Manager>& manager,
                     const CPColorScheme& scheme);

  /// The colour of the property `id` of the set (read with inheritance, 0 when absent), as RGB.
  void TranslateColor(dgxio::color::Value& out, dgxio::AttrSet& set, std::int32_t id) override;
  /// The same with an "alpha" modifier from the opacity property (16.16, 1.0 when absent, clamped to
  /// 0..1), left out when the opacity is within 0.001 of 1.
  void TranslateColorWithOpacity(dgxio::color::Value& out, dgxio::AttrSet& set, std::int32_t colorId,
                                 std::int32_t opacityId) override;
  /// The page's scheme in DrawingML slots, with a reference for the caller.
  void GetColorScheme(vlo::smart_pointer<dgxio::color::AScheme>& out);
  void GetScheme(vlo::smart_pointer<dgxio::color::AScheme>& out) override { GetColorScheme(out); }

  /// The colour 0x00BBGGRR of an editor colour value held by property `id` of the set.
  std::uint32_t Resolve(std::uint32_t value, std::int32_t id, const dgxio::AttrSet& set) const;

  /// DrawingML scheme slot -> entry of the editor's scheme (the twelve slots a page scheme fills).
  static const std::map<std::int32_t, std::int32_t>& SlotTable();

  /// Derived colours whose base leads back to derived colours resolve this deep at most; below that
  /// the base is the default of its kind.
  static constexpr int kMaxDerivedDepth = 4;

protected:
  CPRZ_color_translator(vlo::smart_pointer<dgxio::color::Manager> manager, const CPColorScheme& scheme);
  ~CPRZ_color_translator() override;

private:
  std::uint32_t ResolveAt(std::uint32_t value, std::int32_t id, const dgxio::AttrSet& set, int depth) const;
  std::uint32_t Derived(std::uint32_t value, const dgxio::AttrSet& set, int depth) const;
  void NewRGB(dgxio::color::Value& out, std::uint32_t color, const dgxio::color::C_mod_list& mods) const;

  vlo::smart_pointer<dgxio::color::Manager> manager_;
  vlo::smart_pointer<dgxio::color::Scheme> scheme_;
  /// Editor scheme entry (or the flag byte naming one) -> 0xFFBBGGRR.
  std::map<std::uint32_t, std::uint32_t> table_;
};

}  // namespace msoxie
