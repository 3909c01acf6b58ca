#pragma once
// Picture fills: the picture fill of a shape (a:blipFill; fillType 2 tiled or 3 stretched with
// fillBlip) and the picture of a picture frame (p:blipFill; pib with the four crops).
#include <optional>
#include <string>

#include "drawingml/fill/SolidFill.h"

namespace dgxio {

class BlipFill : public SolidFill {
public:
  using SolidFill::SolidFill;
  void LoadXml(const sbind::Element* element) override;
  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  bool HasLocalFill(AttrSet& set) override;
  void ExtractThemeStyle(std::int32_t, ThemeProvider*, AttrSet&) override {}
  void LoadVmlAttributes(const sbind::Element*) override {}
  /// A v:fill of type tile or frame: `on` and the picture's relationship id (o:relid, else r:id).
  void LoadVml(const sbind::Element* fill) override;
  std::unique_ptr<sbind::Element> SaveXml() override;
  /// The a:blipFill element, unnamed.
  virtual std::unique_ptr<sbind::Element> BuildXml();
  /// An unnamed a:blipFill whose a:blip (cstate print) embeds `id`, stretched or tiled at 100 %.
  static std::unique_ptr<sbind::Element> MakeBlipElement(AScope* scope, const std::u16string& id, bool stretched);

  std::u16string relId;
  bool stretched = false;
  /// The picture is drawn in shades of grey (a:blip with a:grayscl; pictures only).
  bool gray = false;
  std::optional<std::int32_t> pictureId;
  std::optional<double> cropTop, cropBottom, cropLeft, cropRight;

protected:
  /// Imports the picture of `relId`; false when there is no target part to import.
  bool Import(std::optional<std::int32_t>& id);
  /// The relationship id of the exported picture; empty when there is none.
  std::u16string Export();
};

class PictureFill final : public BlipFill {
public:
  using BlipFill::BlipFill;
  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  /// The picture of a VML shape: the relationship id of its first v:imagedata child (o:relid,
  /// else r:id). Nothing for null.
  void LoadImageData(const sbind::Element* shape);
  /// A new, unnamed v:imagedata of the exported picture (o:relid and r:id the relationship, an
  /// empty o:title); null when the export gives no relationship.
  std::unique_ptr<sbind::Element> BuildImageData();
  /// BuildImageData named v:imagedata.
  std::unique_ptr<sbind::Element> SaveImageData();
};

}  // namespace dgxio
