#pragma once
// The picture table of one import or export run: image parts of the package into the picture store
// (through a private temporary file) and store pictures out as new image parts.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/com/vlo.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/opc/Package.h"

namespace dgxio {

class AImages : public vlo::I_ref_count {
public:
  /// The picture id of an image part's content; empty when the store refused it.
  virtual void ImportPicture(std::optional<std::int32_t>& out, const std::u16string& fileName,
                             vlo::smart_pointer<opc::Stream> content) = 0;
  /// A relationship from `referring` to the picture's image part, or null.
  virtual opc::Relationship* ExportPicture(std::int32_t pictureId, opc::Part* referring) = 0;
  /// The same for a pattern drawn in two colours (COLORREF); every call makes a new part.
  virtual opc::Relationship* ExportPatternPicture(std::int32_t pattern, std::uint32_t foreground,
                                                  std::uint32_t background, opc::Part* referring) = 0;
};

inline constexpr const char16_t* kImageRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

class CImages : public AImages {
public:
  /// Over a new picture store of the drawing library.
  explicit CImages(std::u16string baseName);
  /// Over a given store (null: imports give no id, exports no relationship).
  CImages(std::u16string baseName, IImageSource* store);
  ~CImages() override;
  static vlo::smart_pointer<CImages> Create(std::u16string baseName);

  void ImportPicture(std::optional<std::int32_t>& out, const std::u16string& fileName,
                     vlo::smart_pointer<opc::Stream> content) override;
  opc::Relationship* ExportPicture(std::int32_t pictureId, opc::Part* referring) override;
  opc::Relationship* ExportPatternPicture(std::int32_t pattern, std::uint32_t foreground, std::uint32_t background,
                                          opc::Part* referring) override;
  /// A new image part named base name + number + "." + extension (a suffix keeps the name unique);
  /// an unknown format is PNG.
  opc::Part* CreateImagePart(opc::Part* referring, std::int32_t number, std::int32_t format);

  IImageSource* Store() const { return store_; }

private:
  opc::Relationship* WritePart(opc::Part* referring, std::int32_t number, std::int32_t format,
                               const std::vector<std::byte>& bytes, opc::Part** made);

  IImageSource* store_ = nullptr;  // counted
  IImageSource_SavePatternBits* patternStore_ = nullptr;  // counted
  std::map<const opc::Stream*, std::int32_t> importedParts_;
  std::map<std::int32_t, opc::Part*> exportedPictures_;
  std::u16string baseName_;
  std::uint32_t nextTemp_ = 1;
};

}  // namespace dgxio
