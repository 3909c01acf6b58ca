/*
 * Carries picture bytes between package streams and the picture store. Import writes a stream to a
 * temporary file, hands its path to the store and yields the store's id; export fetches the bytes
 * for an id, writes them to a new part and returns a relationship to it. Two maps, keyed by stream
 * address and by picture id, let a repeated picture reuse the earlier result. They hold bare
 * pointers, so the streams and parts must stay alive while the object is in use.
 */
#include "drawingml/fill/Images.h"

#include "platform/base/TempFiles.h"
#include "platform/drawing/ImageSource.h"

namespace dgxio {

CImages::CImages(std::u16string baseName) : baseName_(std::move(baseName)) {
  store_ = new drawing::ImageSource();
  store_->AddRef();
  store_->QueryInterface(com::IidOf<IImageSource_SavePatternBits>(), reinterpret_cast<void**>(&patternStore_));
}

CImages::CImages(std::u16string baseName, IImageSource* store) : store_(store), baseName_(std::move(baseName)) {
  if (store_) {
    store_->AddRef();
    // A store without the pattern interface is accepted: the pointer stays null, the destructor
    // skips it and ExportPatternPicture falls back to ExportPicture.
    if (FAILED(store_->QueryInterface(com::IidOf<IImageSource_SavePatternBits>(),
                                      reinterpret_cast<void**>(&patternStore_))))
      patternStore_ = nullptr;
  }
}

CImages::~CImages() {
  // QueryInterface took its own reference for this pointer, so it is released separately from
  // store_.
  if (patternStore_) patternStore_->Release();
  if (store_) store_->Release();
}

vlo::smart_pointer<CImages> CImages::Create(std::u16string baseName) {
  return vlo::smart_pointer<CImages>::adopt(vlo::FINAL_ref_count<CImages>::Create(std::move(baseName)));
}

void CImages::ImportPicture(std::optional<std::int32_t>& out, const std::u16string& fileName,
                            vlo::smart_pointer<opc::Stream> content) {
  out.reset();
  if (!content || !store_) return;
  // The same stream object gives the same id without a second trip through the store; equal bytes
  // in another stream are added again.
  if (auto it = importedParts_.find(content.get()); it != importedParts_.end()) {
    out = it->second;
    return;
  }
  // The file is created exclusively in the process's private folder; an extension that is not plain
  // letters and digits is dropped (the store recognises pictures by their signature).
  const std::filesystem::path& folder = base::PrivateTempFolder();
  if (folder.empty()) return;
  std::u16string ext = opc::FileName(fileName).ext();
  if (!base::IsSafeTempExtension(ext)) ext.clear();
  auto file = base::CreateUniqueFile(folder, "vlp", nextTemp_, ext);
  if (!file) return;
  ++nextTemp_;
  // The file must be complete and closed before the store is given its path.
  if (!file->Write(content->data()) || !file->Close()) return;  // the TempFile removes itself
  std::int32_t id = 0;
  HRESULT hr = store_->AddPictureFile(file->Path(), 0, &id);
  file->Remove();  // the store holds the picture's bytes now
  // An id of 0 or -1 counts as a refusal even when the call succeeded. Nothing is remembered then,
  // so a later import of the same stream tries again.
  if (FAILED(hr) || id == 0 || id == -1) return;
  out = id;
  importedParts_[content.get()] = id;
}

opc::Part* CImages::CreateImagePart(opc::Part* referring, std::int32_t number, std::int32_t format) {
  if (!referring || !referring->package()) return nullptr;
  const char16_t* type = u"image/png";
  const char16_t* ext = u"png";
  if (format == drawing::kPictureJpeg) type = u"image/jpeg", ext = u"jpg";
  else if (format == drawing::kPictureEmf) type = u"image/x-emf", ext = u"emf";
  std::u16string stem = baseName_;
  for (char c : std::to_string(number)) stem.push_back(static_cast<char16_t>(c));
  opc::Package* package = referring->package();
  // With base name "pic", number 7 and JPEG the names tried are pic7.jpg, pic7_1.jpg, pic7_2.jpg
  // and so on, until one is not yet in the package.
  for (int k = 0; k < 100000; ++k) {
    std::u16string name = stem;
    if (k > 0) {
      name.push_back(u'_');
      for (char c : std::to_string(k)) name.push_back(static_cast<char16_t>(c));
    }
    name += u".";
    name += ext;
    if (package->part(name)) continue;
    if (opc::Part* p = package->create_part(name, type)) return p;
    return nullptr;  // not a valid part name
  }
  return nullptr;
}

opc::Relationship* CImages::WritePart(opc::Part* referring, std::int32_t number, std::int32_t format,
                                      const std::vector<std::byte>& bytes, opc::Part** made) {
  // This call also rejects a null `referring`, which is dereferenced further down.
  opc::Part* part = CreateImagePart(referring, number, format);
  if (!part) return nullptr;
  part->content()->write(bytes.data(), bytes.size());
  if (made) *made = part;
  return referring->relationships().add(part, kImageRelationship);
}

opc::Relationship* CImages::ExportPicture(std::int32_t pictureId, opc::Part* referring) {
  if (!referring) return nullptr;
  if (auto it = exportedPictures_.find(pictureId); it != exportedPictures_.end()) {
    // A part can be shared only within its own package. For another package the code falls
    // through, writes a new part and remembers that one instead.
    if (it->second->package() == referring->package())
      return referring->relationships().add(it->second, kImageRelationship);
  }
  if (!store_) return nullptr;
  std::int32_t format = -1, count = 0;
  std::vector<std::byte> bytes;
  if (FAILED(store_->GetPictureData(pictureId, 1, &format, &count, &bytes))) return nullptr;
  opc::Part* part = nullptr;
  opc::Relationship* rel = WritePart(referring, pictureId, format, bytes, &part);
  if (rel) exportedPictures_[pictureId] = part;
  return rel;
}

opc::Relationship* CImages::ExportPatternPicture(std::int32_t pattern, std::uint32_t foreground,
                                                 std::uint32_t background, opc::Part* referring) {
  if (!patternStore_) return ExportPicture(pattern, referring);
  if (!referring) return nullptr;
  std::int32_t format = -1, count = 0;
  std::vector<std::byte> bytes;
  // The mask keeps the three colour bytes of the COLORREF: 0x080000FF is passed as 0x0000FF.
  if (FAILED(patternStore_->GetPatternPictureData(pattern, 1, foreground & 0xFFFFFF, background & 0xFFFFFF,
                                                  &format, &count, &bytes)))
    return nullptr;
  // The part is not remembered under the pattern number, because the same pattern in other colours
  // has other bytes.
  return WritePart(referring, pattern, format, bytes, nullptr);
}

}  // namespace dgxio
