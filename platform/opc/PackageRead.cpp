// Opening a package: the archive is checked as a whole first (what it is, how many entries, how
// far it expands), then every entry is read into memory with its expansion bounded while it is
// read. A bad entry or relationship is left out with a warning; the rest of the package opens.
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/opc/PackageIo.h"

namespace opc {

namespace {

constexpr std::array<unsigned char, 8> kCompoundFileMagic = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::array<unsigned char, 4> kLocalHeaderMagic = {'P', 'K', 3, 4};

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::u16string FormatSize(std::uint64_t bytes) {
  return base::FormatInt(static_cast<long long>(bytes >> 20)) + u" MiB";
}

std::u16string NameErrorText(NameError e) {
  switch (e) {
    case NameError::none: return {};
    case NameError::empty: return u"it names no part";
    case NameError::leaves_package: return u"it leads outside the package";
    case NameError::absolute_path: return u"it is a file path or an address outside the package";
    case NameError::bad_character: return u"it holds a control character";
    case NameError::bad_segment: return u"it holds an empty, \".\" or \"..\" segment";
  }
  return {};
}

// Reads one entry, never more than `limit` bytes however much the compressed data would give.
enum class ReadResult { ok, failed, longer_than_declared };
ReadResult ReadEntry(zip_t* z, zip_uint64_t index, std::uint64_t declared, std::vector<std::byte>* out) {
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(z, index, 0));
  if (!file) return ReadResult::failed;
  out->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared, 16u << 20)));
  std::array<std::byte, 64 * 1024> chunk;
  for (;;) {
    zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
    if (got < 0) return ReadResult::failed;
    if (got == 0) break;
    if (out->size() + static_cast<std::uint64_t>(got) > declared) return ReadResult::longer_than_declared;
    out->insert(out->end(), chunk.begin(), chunk.begin() + got);
  }
  return out->size() == declared ? ReadResult::ok : ReadResult::failed;
}

}  // namespace

void Package::open() {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) {
    error_ = OpenError::not_found;
    return;
  }
  std::array<unsigned char, 8> head{};
  {
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) {
      error_ = OpenError::unreadable;
      return;
    }
    std::size_t n = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    if (n == head.size() && head == kCompoundFileMagic) {
      // A password-protected presentation is a compound file holding the encrypted package.
      error_ = OpenError::encrypted;
      return;
    }
  }

  int zerr = 0;
  std::unique_ptr<zip_t, ZipCloser> z(zip_open(path_.c_str(), ZIP_RDONLY, &zerr));
  if (!z) {
    switch (zerr) {
      case ZIP_ER_NOZIP:
        error_ = std::equal(kLocalHeaderMagic.begin(), kLocalHeaderMagic.end(), head.begin()) ? OpenError::truncated
                                                                                              : OpenError::not_zip;
        break;
      case ZIP_ER_MULTIDISK: error_ = OpenError::split_archive; break;
      case ZIP_ER_OPEN:
      case ZIP_ER_READ:
      case ZIP_ER_SEEK: error_ = OpenError::unreadable; break;
      default: error_ = OpenError::damaged; break;
    }
    return;
  }

  // The archive as a whole: what its directory declares.
  zip_int64_t count = zip_get_num_entries(z.get(), 0);
  if (count < 0) {
    error_ = OpenError::damaged;
    return;
  }
  if (static_cast<std::uint64_t>(count) > kMaxEntries) {
    error_ = OpenError::too_many_entries;
    return;
  }
  std::vector<zip_stat_t> stats(static_cast<std::size_t>(count));
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t& st = stats[static_cast<std::size_t>(i)];
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        !(st.valid & ZIP_STAT_COMP_SIZE) || !(st.valid & ZIP_STAT_NAME)) {
      error_ = OpenError::damaged;
      return;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      error_ = OpenError::encrypted_entries;
      return;
    }
    if (st.size > kMaxTotalSize - std::min(total, kMaxTotalSize) ) {
      error_ = OpenError::too_large;
      return;
    }
    total += st.size;
    if (st.size > kRatioFloor && static_cast<unsigned __int128>(st.comp_size) * kMaxRatio < st.size) {
      error_ = OpenError::compression_ratio;
      return;
    }
  }

  // Every entry into memory; bad ones are left out with a warning.
  struct Entry {
    std::u16string name;  // as a part name, with the leading slash
    std::vector<std::byte> bytes;
  };
  std::vector<Entry> entries;
  std::map<std::u16string, std::size_t> by_key;  // part name key -> index into entries
  for (zip_int64_t i = 0; i < count; ++i) {
    const zip_stat_t& st = stats[static_cast<std::size_t>(i)];
    std::u16string raw = base::Utf8ToUtf16(st.name);
    if (!raw.empty() && raw.back() == u'/' && st.size == 0) continue;  // a folder entry
    std::u16string name = u"/" + raw;
    NameError e = raw.starts_with(u'/') || raw.find(u'\\') != std::u16string::npos ? NameError::absolute_path
                                                                                  : CheckPartName(name);
    if (e != NameError::none) {
      warn(Warning::Kind::bad_part_name, raw, u"The entry \"" + raw + u"\" is left out: " + NameErrorText(e) + u".");
      continue;
    }
    auto key = PartNameKey(name);
    if (by_key.count(key)) {
      warn(Warning::Kind::duplicate_part, raw,
           u"The entry \"" + raw + u"\" is left out: an earlier entry has the same name.");
      continue;
    }
    if (st.size > kMaxPartSize) {
      warn(Warning::Kind::part_too_large, raw,
           u"The part \"" + name + u"\" is left out: it expands to " + FormatSize(st.size) + u", more than " +
               FormatSize(kMaxPartSize) + u".");
      continue;
    }
    Entry entry{name, {}};
    switch (ReadEntry(z.get(), static_cast<zip_uint64_t>(i), st.size, &entry.bytes)) {
      case ReadResult::ok: break;
      case ReadResult::longer_than_declared:
        warn(Warning::Kind::damaged_part, raw,
             u"The part \"" + name + u"\" is left out: it expands beyond the size its directory entry gives.");
        continue;
      case ReadResult::failed:
        warn(Warning::Kind::damaged_part, raw, u"The part \"" + name + u"\" is left out: its data is damaged.");
        continue;
    }
    by_key.emplace(std::move(key), entries.size());
    entries.push_back(std::move(entry));
  }
  z.reset();

  // Content types.
  io::ContentTypes types;
  auto ct = by_key.find(PartNameKey(io::kContentTypesName));
  if (ct == by_key.end() || !io::ParseContentTypes(entries[ct->second].bytes, &types)) {
    error_ = OpenError::no_content_types;
    return;
  }
  for (const auto& d : types.defaults) add_default_content_type(d.key, URI(d.content_type));
  std::map<std::u16string, std::u16string> overrides;
  for (const auto& o : types.overrides) overrides.emplace(PartNameKey(o.key), o.content_type);

  // Parts, in file order; relationships parts become the relationships of their source.
  std::vector<std::pair<std::u16string, std::size_t>> rels_parts;  // source name, entry index
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    if (base::EqualsNoCase(e.name, io::kContentTypesName)) continue;
    std::u16string source;
    if (io::RelsSource(e.name, &source)) {
      rels_parts.emplace_back(std::move(source), i);
      continue;
    }
    URI type;
    bool override_type = false;
    if (auto o = overrides.find(PartNameKey(e.name)); o != overrides.end()) {
      type = URI(o->second);
      override_type = true;
    } else {
      type = default_content_type(URI(e.name).fname().ext());
    }
    Part* part = add_part(URI(e.name), std::move(type), override_type);
    part->content_->bytes_ = std::move(e.bytes);
  }

  for (auto& [source_name, index] : rels_parts) {
    Relationships* rels = nullptr;
    if (source_name == u"/") {
      rels = &rels_;
    } else if (Part* source = part(URI(source_name))) {
      rels = &source->rels_;
    } else {
      continue;  // relationships of a part that is not there
    }
    const std::u16string& rels_name = entries[index].name;
    std::vector<io::RelEntry> list;
    std::vector<std::u16string> bad;
    if (!io::ParseRelationships(entries[index].bytes, &list, &bad)) {
      warn(Warning::Kind::bad_relationships_part, rels_name,
           u"The relationships of \"" + source_name + u"\" are left out: \"" + rels_name + u"\" cannot be read.");
      continue;
    }
    for (const auto& id : bad)
      warn(Warning::Kind::bad_relationship, rels_name,
           u"The relationship " + id + u" of \"" + source_name + u"\" is left out: it lacks an id, a type or a target.");
    for (auto& r : list) {
      if (rels->by_id(r.id)) {
        warn(Warning::Kind::bad_relationship, rels_name,
             u"The relationship " + r.id + u" of \"" + source_name + u"\" is left out: its id is used twice.");
        continue;
      }
      if (r.external) {
        // Kept for saving; never resolved or opened.
        rels->insert(std::move(r.id), URI(std::move(r.type)), URI(std::move(r.target)), TargetMode::external, nullptr);
        continue;
      }
      NameError why = NameError::none;
      std::u16string target_name = ResolveTarget(source_name, r.target, &why);
      if (why != NameError::none) {
        warn(Warning::Kind::bad_relationship, rels_name,
             u"The relationship " + r.id + u" of \"" + source_name + u"\" to \"" + r.target + u"\" is left out: " +
                 NameErrorText(why) + u".");
        continue;
      }
      // An entry may carry the escapes of its target in its name.
      Part* target = part(URI(target_name));
      if (!target && r.target.find(u'%') != std::u16string::npos) {
        auto literal = ResolveTarget(source_name, r.target, &why, false);
        if (why == NameError::none) target = part(URI(literal));
      }
      // A target that names no part stays, with no target part.
      rels->insert(std::move(r.id), URI(std::move(r.type)), URI(std::move(r.target)), TargetMode::internal, target);
    }
  }
}

}  // namespace opc
