// Opening a package: the archive is checked as a whole first (what it is, how many entries, how
// far it expands, whether its entries' data lie apart and inside the file), then the content types
// and the relationships are read. Parts stay in the file until they are first asked for; their
// expansion is bounded while they are read. A bad entry or relationship is left out with a
// warning; the rest of the package opens.
#include <sys/stat.h>
#include <unistd.h>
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

std::uint64_t Le(const unsigned char* p, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool ReadAt(int fd, std::uint64_t offset, void* out, std::size_t n) {
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Where each entry's local header and data lie, from the central directory: the entries must lie
// apart from each other and before the central directory. Deflate cannot expand more than about
// a thousandfold, so archives that expand far beyond that reuse one entry's data for many entries
// (the overlapping-entry bomb); this refuses them whatever their directory declares.
enum class Layout { ok, damaged, overlapping };
Layout CheckLayout(int fd, std::uint64_t file_size, std::uint64_t expected_entries) {
  // The end of central directory record: in the last 64 KiB + 22 bytes.
  std::uint64_t tail = std::min<std::uint64_t>(file_size, 65535 + 22);
  std::vector<unsigned char> end(static_cast<std::size_t>(tail));
  if (tail < 22 || !ReadAt(fd, file_size - tail, end.data(), end.size())) return Layout::damaged;
  std::size_t at = end.size() - 22 + 1;
  bool found = false;
  while (at-- > 0) {
    if (end[at] == 'P' && end[at + 1] == 'K' && end[at + 2] == 5 && end[at + 3] == 6) {
      found = true;
      break;
    }
  }
  if (!found) return Layout::damaged;
  std::uint64_t eocd = file_size - tail + at;
  const unsigned char* e = end.data() + at;
  std::uint64_t count = Le(e + 10, 2), cd_size = Le(e + 12, 4), cd_offset = Le(e + 16, 4);
  if (count == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) {
    // ZIP64: the locator just before the record names the ZIP64 end record.
    unsigned char loc[20], rec[56];
    if (eocd < 20 || !ReadAt(fd, eocd - 20, loc, sizeof loc) || Le(loc, 4) != 0x07064b50) return Layout::damaged;
    std::uint64_t rec_at = Le(loc + 8, 8);
    if (rec_at + sizeof rec > file_size || !ReadAt(fd, rec_at, rec, sizeof rec) || Le(rec, 4) != 0x06064b50)
      return Layout::damaged;
    count = Le(rec + 32, 8);
    cd_size = Le(rec + 40, 8);
    cd_offset = Le(rec + 48, 8);
    eocd = rec_at;
  }
  if (count != expected_entries || cd_offset > eocd || cd_size > eocd - cd_offset || cd_size > (std::uint64_t{1} << 32))
    return Layout::damaged;
  std::vector<unsigned char> cd(static_cast<std::size_t>(cd_size));
  if (cd_size && !ReadAt(fd, cd_offset, cd.data(), cd.size())) return Layout::damaged;

  struct Extent {
    std::uint64_t begin, end;
  };
  std::vector<Extent> extents;
  extents.reserve(static_cast<std::size_t>(count));
  std::size_t p = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (p + 46 > cd.size() || Le(&cd[p], 4) != 0x02014b50) return Layout::damaged;
    const unsigned char* h = &cd[p];
    std::uint64_t comp = Le(h + 20, 4), size = Le(h + 24, 4), offset = Le(h + 42, 4), disk = Le(h + 34, 2);
    std::size_t name_len = Le(h + 28, 2), extra_len = Le(h + 30, 2), comment_len = Le(h + 32, 2);
    std::size_t next = p + 46 + name_len + extra_len + comment_len;
    if (next > cd.size()) return Layout::damaged;
    // ZIP64 extra field: the 64-bit values of those fields that hold all ones, in this order.
    for (std::size_t x = p + 46 + name_len, x_end = x + extra_len; x + 4 <= x_end;) {
      std::size_t id = Le(&cd[x], 2), len = Le(&cd[x + 2], 2);
      if (x + 4 + len > x_end) break;
      if (id == 1) {
        std::size_t f = x + 4, f_end = f + len;
        auto take = [&](std::uint64_t& v) {
          if (f + 8 > f_end) return;
          v = Le(&cd[f], 8);
          f += 8;
        };
        if (size == 0xFFFFFFFF) take(size);
        if (comp == 0xFFFFFFFF) take(comp);
        if (offset == 0xFFFFFFFF) take(offset);
        (void)disk;
      }
      x += 4 + len;
    }
    // The local header: its own name and extra field lengths decide where the data begin.
    unsigned char local[30];
    if (offset > cd_offset || cd_offset - offset < sizeof local || !ReadAt(fd, offset, local, sizeof local) ||
        Le(local, 4) != 0x04034b50)
      return Layout::overlapping;
    std::uint64_t data = offset + 30 + Le(local + 26, 2) + Le(local + 28, 2);
    if (data > cd_offset || comp > cd_offset - data) return Layout::overlapping;  // outside the entries' room
    extents.push_back({offset, data + comp});
    p = next;
  }
  std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.begin < b.begin; });
  for (std::size_t i = 1; i < extents.size(); ++i)
    if (extents[i].begin < extents[i - 1].end) return Layout::overlapping;
  return Layout::ok;
}

}  // namespace

// ---- Source -------------------------------------------------------------------------------------

namespace io {

Source::Source(std::FILE* file, zip_t* archive, const struct stat& at_open)
    : file_(file), archive_(archive), at_open_(at_open) {}

Source::~Source() {
  zip_discard(archive_);  // closes the file through its source
}

bool Source::changed() const {
  struct stat now;
  if (::fstat(::fileno(file_), &now) != 0) return true;
  return now.st_size != at_open_.st_size || now.st_mtim.tv_sec != at_open_.st_mtim.tv_sec ||
         now.st_mtim.tv_nsec != at_open_.st_mtim.tv_nsec || now.st_ino != at_open_.st_ino;
}

Source::ReadResult Source::read(std::uint64_t index, std::uint64_t declared, std::vector<std::byte>* out) {
  if (changed()) return ReadResult::changed;
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_, index, 0));
  if (!file) return ReadResult::failed;
  out->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared, 16u << 20)));
  std::array<std::byte, 64 * 1024> chunk;
  for (;;) {
    zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
    if (got < 0) return ReadResult::failed;
    if (got == 0) break;
    if (out->size() + static_cast<std::uint64_t>(got) > declared) return ReadResult::longer_than_declared;
    out->insert(out->end(), chunk.begin(), chunk.begin() + got);
    inflated_ += static_cast<std::uint64_t>(got);
  }
  return out->size() == declared ? ReadResult::ok : ReadResult::failed;
}

}  // namespace io

void Package::open() {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) {
    error_ = OpenError::not_found;
    return;
  }
  std::FILE* f = std::fopen(path_.c_str(), "rb");
  if (!f) {
    error_ = OpenError::unreadable;
    return;
  }
  struct stat at_open;
  std::array<unsigned char, 8> head{};
  if (::fstat(::fileno(f), &at_open) != 0 || !S_ISREG(at_open.st_mode)) {
    std::fclose(f);
    error_ = OpenError::unreadable;
    return;
  }
  std::uint64_t file_size = static_cast<std::uint64_t>(at_open.st_size);
  std::size_t head_size = std::fread(head.data(), 1, head.size(), f);
  if (head_size == head.size() && head == kCompoundFileMagic) {
    // A password-protected presentation is a compound file holding the encrypted package.
    std::fclose(f);
    error_ = OpenError::encrypted;
    return;
  }
  std::rewind(f);

  // The archive reads through the file kept open here, so that parts read later come from the
  // file that was opened (a file renamed over it later does not mix in).
  zip_error_t zerror;
  zip_error_init(&zerror);
  zip_source_t* fsrc = zip_source_filep_create(f, 0, -1, &zerror);
  zip_t* za = nullptr;
  if (!fsrc) {
    std::fclose(f);
  } else {
    za = zip_open_from_source(fsrc, ZIP_RDONLY, &zerror);
    if (!za) zip_source_free(fsrc);  // closes the file
  }
  if (!za) {
    int zerr = zip_error_code_zip(&zerror);
    zip_error_fini(&zerror);
    switch (zerr) {
      case ZIP_ER_NOZIP:
        error_ = std::equal(kLocalHeaderMagic.begin(), kLocalHeaderMagic.end(), head.begin()) ? OpenError::truncated
                                                                                              : OpenError::not_zip;
        break;
      case ZIP_ER_MULTIDISK: error_ = OpenError::split_archive; break;
      case ZIP_ER_OPEN:
      case ZIP_ER_READ:
      case ZIP_ER_SEEK:
      case ZIP_ER_MEMORY: error_ = OpenError::unreadable; break;
      default: error_ = OpenError::damaged; break;
    }
    return;
  }
  zip_error_fini(&zerror);
  auto src = std::make_shared<io::Source>(f, za, at_open);
  zip_t* z = src->archive();

  // The archive as a whole: what its directory declares.
  zip_int64_t count = zip_get_num_entries(z, 0);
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
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        !(st.valid & ZIP_STAT_COMP_SIZE) || !(st.valid & ZIP_STAT_NAME)) {
      error_ = OpenError::damaged;
      return;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      error_ = OpenError::encrypted_entries;
      return;
    }
    if (st.size > kMaxTotalSize - std::min(total, kMaxTotalSize)) {
      error_ = OpenError::too_large;
      return;
    }
    total += st.size;
    if (st.size > kRatioFloor && static_cast<unsigned __int128>(st.comp_size) * kMaxRatio < st.size) {
      error_ = OpenError::compression_ratio;
      return;
    }
  }
  switch (CheckLayout(::fileno(f), file_size, static_cast<std::uint64_t>(count))) {
    case Layout::ok: break;
    case Layout::damaged: error_ = OpenError::damaged; return;
    case Layout::overlapping: error_ = OpenError::overlapping_entries; return;
  }
  if (total > kTotalRatioFloor && (total - kTotalRatioFloor) / kMaxTotalRatio > file_size) {
    error_ = OpenError::expansion_ratio;
    return;
  }

  // The entries by name; bad ones are left out with a warning. Only the content types and the
  // relationships are read now.
  struct Entry {
    std::u16string name;  // as a part name, with the leading slash
    zip_uint64_t index;
    std::uint64_t size;
    std::vector<std::byte> bytes;  // read for [Content_Types].xml and the relationships parts
    bool read = false;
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
    std::u16string rels_source;
    Entry entry{name, static_cast<zip_uint64_t>(i), st.size, {}, false};
    if (base::EqualsNoCase(name, io::kContentTypesName) || io::RelsSource(name, &rels_source)) {
      switch (src->read(entry.index, st.size, &entry.bytes)) {
        case io::Source::ReadResult::ok: break;
        case io::Source::ReadResult::longer_than_declared:
          warn(Warning::Kind::damaged_part, raw,
               u"The part \"" + name + u"\" is left out: it expands beyond the size its directory entry gives.");
          continue;
        case io::Source::ReadResult::failed:
        case io::Source::ReadResult::changed:
          warn(Warning::Kind::damaged_part, raw, u"The part \"" + name + u"\" is left out: its data is damaged.");
          continue;
      }
      entry.read = true;
    }
    by_key.emplace(std::move(key), entries.size());
    entries.push_back(std::move(entry));
  }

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
    Stream& content = *part->content_;
    content.source_ = src;
    content.index_ = e.index;
    content.declared_ = e.size;
    content.name_ = e.name;
    content.state_ = Stream::State::in_source;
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
  source_ = std::move(src);

  // The main document: a package that names none, or whose main part is missing, is no presentation.
  static const URI kMain(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
  static const URI kStrictMain(u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument");
  Relationship* main = rels_.first_of_type(kMain);
  if (!main) main = rels_.first_of_type(kStrictMain);
  if (!main) error_ = OpenError::no_main_part;
  else if (!main->target_part()) error_ = OpenError::main_part_missing;
}

}  // namespace opc
