// The package model: parts, content types, relationships and streams. Reading is in
// PackageRead.cpp, writing in PackageWrite.cpp.
#include "platform/opc/Package.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/base/Utf.h"
#include "platform/opc/PackageIo.h"

namespace opc {

std::uint32_t Counted::Release() {
  if (refs_ == 0) return 0;
  if (--refs_ == 0) {
    delete this;
    return 0;
  }
  return refs_;
}

// ---- Stream -------------------------------------------------------------------------------------

bool Stream::seek(std::uint64_t pos) {
  if (pos > bytes_.size()) return false;
  pos_ = static_cast<std::size_t>(pos);
  return true;
}

std::size_t Stream::read(void* out, std::size_t n) {
  std::size_t left = bytes_.size() - pos_;
  std::size_t count = std::min(n, left);
  if (count) std::memcpy(out, bytes_.data() + pos_, count);
  pos_ += count;
  return count;
}

void Stream::write(const void* data, std::size_t n) {
  if (n == 0) return;
  if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
  std::memcpy(bytes_.data() + pos_, data, n);
  pos_ += n;
}

void Stream::set_size(std::uint64_t n) {
  bytes_.resize(static_cast<std::size_t>(n));
  pos_ = std::min(pos_, bytes_.size());
}

bool Stream::save_to_file(const std::filesystem::path& path) const {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out && !bytes_.empty()) out.write(reinterpret_cast<const char*>(bytes_.data()), std::streamsize(bytes_.size()));
    if (out && out.flush()) return true;
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return false;
}

// ---- Relationships ------------------------------------------------------------------------------

std::uint32_t Relationship::AddRef() { return package_->AddRef(); }
std::uint32_t Relationship::Release() { return package_->Release(); }

Relationship* Relationships::item(std::size_t index) const {
  return index < items_.size() ? items_[index].get() : nullptr;
}

Relationship* Relationships::first_of_type(const URI& type) const {
  for (const auto& r : items_)
    if (r->type_ == type) return r.get();
  return nullptr;
}

Relationship* Relationships::by_id(std::u16string_view id) const {
  auto it = by_id_.find(std::u16string(id));
  return it == by_id_.end() ? nullptr : it->second;
}

std::u16string Relationships::id_of(const Part* target) const {
  if (!target) return {};
  for (const auto& r : items_)
    if (r->target_part_ == target) return r->id_;
  return {};
}

std::u16string Relationships::new_id() const {
  // Counting on from the number of relationships keeps ids short; skip those already taken.
  std::size_t n = items_.size() + 1;
  std::u16string id;
  do {
    id = u"rId" + base::FormatInt(static_cast<long long>(n++));
  } while (by_id_.count(id));
  return id;
}

Relationship* Relationships::insert(std::u16string id, URI type, URI target, TargetMode mode, Part* target_part) {
  auto r = std::make_unique<Relationship>();
  r->package_ = package_;
  r->source_ = source_;
  r->id_ = std::move(id);
  r->type_ = std::move(type);
  r->target_ = std::move(target);
  r->mode_ = mode;
  r->target_part_ = target_part;
  Relationship* raw = r.get();
  by_id_.emplace(raw->id_, raw);
  items_.push_back(std::move(r));
  return raw;
}

Relationship* Relationships::add(Part* target, const URI& type) {
  if (!target || target->package() != package_ || type.empty()) return nullptr;
  std::u16string source_name = source_ ? source_->uri().str() : std::u16string(u"/");
  auto id = new_id();
  return insert(std::move(id), type, URI(RelativeTarget(source_name, target->uri().str())), TargetMode::internal,
                target);
}

Relationship* Relationships::add_external(const URI& target, const URI& type) {
  if (target.empty() || type.empty()) return nullptr;
  auto id = new_id();
  return insert(std::move(id), type, target, TargetMode::external, nullptr);
}

// ---- Parts --------------------------------------------------------------------------------------

Part::Part(Package* package, URI name, URI content_type, bool override_type)
    : package_(package),
      name_(std::move(name)),
      content_type_(std::move(content_type)),
      override_type_(override_type),
      rels_(package, this),
      content_(new Stream) {}

std::uint32_t Part::AddRef() { return package_->AddRef(); }
std::uint32_t Part::Release() { return package_->Release(); }

// ---- Package ------------------------------------------------------------------------------------

Part* Package::part(const URI& name) const {
  auto it = by_key_.find(PartNameKey(name.str()));
  return it == by_key_.end() ? nullptr : it->second;
}

Part* Package::add_part(URI name, URI content_type, bool override_type) {
  auto key = PartNameKey(name.str());
  if (by_key_.count(key)) return nullptr;
  parts_.push_back(std::unique_ptr<Part>(new Part(this, std::move(name), std::move(content_type), override_type)));
  Part* raw = parts_.back().get();
  by_key_.emplace(std::move(key), raw);
  order_.push_back(raw);
  return raw;
}

Part* Package::create_part(const URI& name, const URI& content_type) {
  if (!valid() || CheckPartName(name.str()) != NameError::none || io::IsReservedName(name.str())) return nullptr;
  return add_part(name, content_type, true);
}

void Package::add_default_content_type(std::u16string_view extension, const URI& content_type) {
  for (auto& d : defaults_) {
    if (base::EqualsNoCase(d.extension, extension)) {
      d.content_type = content_type;
      return;
    }
  }
  defaults_.push_back({std::u16string(extension), content_type});
}

URI Package::default_content_type(std::u16string_view extension) const {
  for (const auto& d : defaults_)
    if (base::EqualsNoCase(d.extension, extension)) return d.content_type;
  return {};
}

void Package::warn(Warning::Kind kind, std::u16string where, std::u16string message) {
  warnings_.push_back({kind, std::move(where), std::move(message)});
}

std::u16string OpenErrorMessage(OpenError error) {
  switch (error) {
    case OpenError::none: return {};
    case OpenError::not_found: return u"The file cannot be found.";
    case OpenError::unreadable: return u"The file cannot be read.";
    case OpenError::encrypted:
      return u"This presentation is encrypted with a password and cannot be opened. Remove the password "
             u"in the program that set it, then open the file again.";
    case OpenError::not_zip: return u"The file is not a presentation package (it is not a ZIP archive).";
    case OpenError::truncated: return u"The file is incomplete: the end of the package is missing.";
    case OpenError::damaged: return u"The package is damaged and cannot be opened.";
    case OpenError::too_many_entries:
      return u"The package holds more than 100000 entries and is not opened.";
    case OpenError::too_large: return u"The package would expand to more than 4 GiB and is not opened.";
    case OpenError::compression_ratio:
      return u"The package holds an entry that expands more than a thousandfold; it is not opened.";
    case OpenError::encrypted_entries: return u"The package holds encrypted entries and cannot be opened.";
    case OpenError::split_archive: return u"The package is split over several files and cannot be opened.";
    case OpenError::no_content_types:
      return u"The file is not a presentation package: it has no readable list of content types.";
  }
  return {};
}

vlo::smart_pointer<Package> zip_package(const std::filesystem::path& path, OpenMode mode) {
  vlo::smart_pointer<Package> pkg(new Package(path));
  if (mode == OpenMode::read) pkg->open();
  return pkg;
}

}  // namespace opc
