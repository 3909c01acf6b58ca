// The package model: parts, content types, relationships and streams. Reading is in
// PackageRead.cpp, writing in PackageWrite.cpp.
#include "platform/opc/Package.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/base/Utf.h"
#include "platform/opc/PackageIo.h"

namespace opc {

// A call at count zero returns 0 and deletes nothing, which also keeps the unsigned count from
// wrapping. After the delete the member is gone, so a literal 0 is returned. The count is a plain
// integer: threads sharing an object need their own locking.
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
  // The end itself is a valid position, so a write can append there. For content still in the
  // source, size() is the declared size, so seeking reads nothing; if the later read fails, pos_
  // can lie beyond the bytes, which read() and write() allow for.
  if (pos > size()) return false;
  pos_ = static_cast<std::size_t>(pos);
  return true;
}

// Tries the source once per load: the state changes before the read, so a failure leaves an empty
// stream with error_ set and later calls neither retry nor warn again. It is const because data()
// and save_to_file() need it, hence the mutable members.
void Stream::load() const {
  if (state_ != State::in_source) return;
  state_ = State::in_memory;
  bytes_.clear();
  std::u16string why;
  switch (source_->read(index_, declared_, &bytes_)) {
    case io::Source::ReadResult::ok: return;
    case io::Source::ReadResult::longer_than_declared:
      why = u"it expands beyond the size its directory entry gives";
      break;
    case io::Source::ReadResult::failed: why = u"its data is damaged"; break;
    case io::Source::ReadResult::changed: why = u"the file was changed by another program since it was opened"; break;
  }
  // Swapping with a temporary drops partial data and its memory; clear() would keep the capacity.
  std::vector<std::byte>().swap(bytes_);
  error_ = why;
  // The stream has no pointer to its package, so the warning waits in the shared source until
  // Package::warnings() collects it.
  source_->late_warnings().push_back(
      {Warning::Kind::damaged_part, name_, u"The part \"" + name_ + u"\" is left out: " + why + u"."});
}

// The span points into bytes_, so a later write(), set_size() or unload() can leave it dangling.
std::span<const std::byte> Stream::data() const {
  load();
  return bytes_;
}

std::size_t Stream::read(void* out, std::size_t n) {
  load();
  // Also keeps the subtraction below from wrapping when pos_ lies past the end. With 10 bytes,
  // position 8 and n = 5, 2 bytes are copied and the position becomes 10.
  if (pos_ >= bytes_.size()) return 0;
  std::size_t count = std::min(n, bytes_.size() - pos_);
  if (count) std::memcpy(out, bytes_.data() + pos_, count);
  pos_ += count;
  return count;
}

// Replaces everything from the position on: writing "XY" at position 2 of "abcdef" leaves "abXY"
// and position 4. The data must not point into this stream's own bytes, because the resize may
// move them.
void Stream::write(const void* data, std::size_t n) {
  if (pos_ == 0) state_ = State::in_memory;  // all of the content is replaced: nothing to read
  load();
  // After a failed load the content is empty, so a position set earlier by seek() falls back to 0.
  pos_ = std::min(pos_, bytes_.size());
  bytes_.resize(pos_ + n);
  if (n) std::memcpy(bytes_.data() + pos_, data, n);
  pos_ += n;
  modified_ = true;
}

void Stream::set_size(std::uint64_t n) {
  // Nothing of the old content survives a cut to zero, so marking it as in memory spares the read.
  if (n == 0) state_ = State::in_memory;
  load();
  bytes_.resize(static_cast<std::size_t>(n));
  pos_ = std::min(pos_, bytes_.size());
  modified_ = true;
}

bool Stream::unload() {
  // Changed content exists only here and cannot be read again. Content whose read failed is
  // refused too, or the next access would repeat the read and its warning. The position is kept.
  if (state_ != State::in_memory || !from_source()) return false;
  std::vector<std::byte>().swap(bytes_);
  state_ = State::in_source;
  return true;
}

bool Stream::save_to_file(const std::filesystem::path& path) const {
  load();
  {
    // The inner scope closes the file before the removal below, since Windows does not normally
    // delete a file that is still open.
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
// Counts on the package, so holding one relationship keeps the whole package alive. The last
// release may delete the package and this object with it.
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
  // External relationships and those whose part is missing hold a null target_part_, so a null
  // argument would otherwise match one of them.
  if (!target) return {};
  for (const auto& r : items_)
    if (r->target_part_ == target) return r->id_;
  return {};
}

// With rId1, rId2 and rId4 present, counting starts at 4, finds rId4 taken and gives rId5. The id
// is not reserved until insert() stores it.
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
  // emplace keeps an existing entry, so for a duplicate id by_id() finds the first relationship
  // while items_ holds both. The raw pointer stays good when items_ grows, since each relationship
  // has its own allocation.
  by_id_.emplace(raw->id_, raw);
  items_.push_back(std::move(r));
  return raw;
}

Relationship* Relationships::add(Part* target, const URI& type) {
  // Relationships point at parts without owning them, so a part of another package, which could be
  // deleted first, is refused. Adding the same target twice is allowed and gives two ids; id_of()
  // then answers the first.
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
  // Taken before the name is moved into the part. parts_ owns the part, while order_ and by_key_
  // hold plain pointers to it, so all three have to change together.
  auto key = PartNameKey(name.str());
  if (by_key_.count(key)) return nullptr;
  parts_.push_back(std::unique_ptr<Part>(new Part(this, std::move(name), std::move(content_type), override_type)));
  Part* raw = parts_.back().get();
  by_key_.emplace(std::move(key), raw);
  order_.push_back(raw);
  return raw;
}

Part* Package::create_part(const URI& name, const URI& content_type) {
  // Names are checked here because add_part() itself rejects only a name already taken.
  if (!valid() || CheckPartName(name.str()) != NameError::none || io::IsReservedName(name.str())) return nullptr;
  return add_part(name, content_type, true);
}

void Package::add_default_content_type(std::u16string_view extension, const URI& content_type) {
  for (auto& d : defaults_) {
    // Keeps one entry per extension: registering "PNG" after "png" changes the content type and
    // leaves the first spelling.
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

const std::vector<Warning>& Package::warnings() const {
  // Moves the warnings of parts read since the last call behind those already listed, then clears
  // the source's list so that none appears twice. The list may grow on any call, so iterators from
  // an earlier one may no longer hold.
  if (source_ && !source_->late_warnings().empty()) {
    auto& late = source_->late_warnings();
    warnings_.insert(warnings_.end(), std::make_move_iterator(late.begin()), std::make_move_iterator(late.end()));
    late.clear();
  }
  return warnings_;
}

std::uint64_t Package::bytes_inflated() const { return source_ ? source_->inflated() : 0; }

std::u16string Package::status_message() const {
  switch (status_) {
    case S_OK: return {};
    case STG_E_MEDIUMFULL: return u"There is not enough room on the disk to save the presentation.";
    case STG_E_ACCESSDENIED: return u"The presentation cannot be saved there: access is denied.";
    case STG_E_FILENOTFOUND: return u"The folder to save the presentation in cannot be found.";
    case E_OUTOFMEMORY: return u"There is not enough memory to save the presentation.";
    case kSourceChanged:
      return u"The presentation was not saved: its file was changed by another program since it was opened, "
             u"so the parts not yet read from it cannot be copied. Save it under another name.";
    default: return u"The presentation could not be saved.";
  }
}

void Package::warn(Warning::Kind kind, std::u16string where, std::u16string message) {
  warnings_.push_back({kind, std::move(where), std::move(message)});
}

// The limits in these texts are written out by hand: 100000, 4 GiB, a thousandfold and 256 match
// kMaxEntries, kMaxTotalSize, kMaxRatio and kMaxTotalRatio, and have to be edited along with them.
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
    case OpenError::overlapping_entries:
      return u"The package is damaged or hostile: its entries overlap each other or lie outside the file. "
             u"It is not opened.";
    case OpenError::expansion_ratio:
      return u"The package would expand to more than 256 times its size; it is not opened.";
    case OpenError::no_main_part:
      return u"The file is not a presentation: the package names no main document.";
    case OpenError::main_part_missing:
      return u"The file is not a presentation: the main document the package names is missing.";
  }
  return {};
}

vlo::smart_pointer<Package> zip_package(const std::filesystem::path& path, OpenMode mode) {
  vlo::smart_pointer<Package> pkg(new Package(path));
  // A failed open is recorded in the package, which is returned either way. In create mode nothing
  // is read and the package starts out valid and empty.
  if (mode == OpenMode::read) pkg->open();
  return pkg;
}

}  // namespace opc
