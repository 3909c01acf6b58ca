/*
 * Takes documents through open, save and reopen, and makes damaged variants of a package to feed
 * that cycle. ReadZip or ReadFolder turns a package into a list of named entries, AllMutations
 * plans single changes against the list, Apply makes one of them in a copy, and WriteZip packs the
 * result for OpenBytes, which puts it on disk and runs the cycle. A mutation holds an entry index
 * and byte offsets, so it fits only the list it was planned on, in the same order. PrepareModel
 * registers the model's classes and belongs before the first document.
 */
#include "tests/robustness/DocumentOpen.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "platform/base/UiServices.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "text/CPText.h"

namespace fs = std::filesystem;

namespace robustness {

namespace {

/// Answers every box with its first button and keeps nothing (a long run shows many).
class SilentBoxes final : public base::IMessageBoxHost {
public:
  base::MessageAnswer Show(std::u16string_view, std::u16string_view, base::MessageButtons buttons,
                           base::MessageIcon) override {
    // Answering at once keeps an unattended run from waiting on a box. Button sets without a Yes
    // are answered with Ok.
    return buttons == base::MessageButtons::YesNo || buttons == base::MessageButtons::YesNoCancel
               ? base::MessageAnswer::Yes
               : base::MessageAnswer::Ok;
  }
};

CPRef<CPDoc> NewDocument() {
  auto doc = CPRef<CPDoc>::Adopt(new CPDoc);
  // The slide factories are set before the selection is ensured and before a file is opened.
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  doc->EnsureSelection();
  return doc;
}

}  // namespace

void PrepareModel() {
  static std::once_flag once;
  std::call_once(once, [] {
    drawing::RegisterClasses();
    drawing::presets::RegisterPresetGeometry();
    RegisterTextBodyClass();
  });
  // Outside the call_once: the registrations happen once per process, but each call installs a new
  // host in place of the current one.
  base::SetMessageBoxHost(std::make_unique<SilentBoxes>());
}

// Stops at the first step that fails, so the flags of later steps keep their initial values.
Outcome OpenSaveReopen(const fs::path& file, const fs::path& scratch) {
  Outcome out;
  {
    CPRef<CPDoc> doc = NewDocument();
    out.opened = doc->OpenFile(file);
    if (!out.opened) return out;
    // Saved as the show format when it was one, else as a presentation.
    std::string ext = file.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "DECK.PPSX" is saved as "saved.ppsx" and a .potx keeps its extension too, while a .pptm
    // becomes "saved.pptx". The name is the same on every run, so runs that overlap need separate
    // scratch folders.
    const fs::path saved = scratch / (ext == ".ppsx" || ext == ".potx" ? "saved" + ext : std::string("saved.pptx"));
    out.saved = doc->SaveFile(saved);
    if (!out.saved) return out;
    // The first document is still alive while the second one reads the saved file.
    CPRef<CPDoc> again = NewDocument();
    out.reopened = again->OpenFile(saved);
  }
  return out;
}

Outcome OpenBytes(std::span<const std::uint8_t> bytes, const fs::path& scratch, const std::string& extension) {
  const fs::path file = scratch / ("input" + extension);
  {
    // The inner block closes the stream, which flushes it, before the model opens the file.
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) return {};
  }
  return OpenSaveReopen(file, scratch);
}

std::vector<Entry> ReadZip(const fs::path& file) {
  std::vector<Entry> out;
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
  if (!za) return out;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    // Entries of unknown size or above 64 MiB are left out, so an index in the result need not be
    // the entry's index in the archive.
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > (64u << 20))
      continue;
    zip_file_t* zf = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (!zf) continue;
    Entry e{st.name, std::string(static_cast<std::size_t>(st.size), '\0')};
    // An empty entry needs no read and is kept with empty bytes; one that yields fewer bytes than
    // its stated size is dropped.
    const zip_int64_t got = st.size ? zip_fread(zf, e.bytes.data(), st.size) : 0;
    zip_fclose(zf);
    if (got == static_cast<zip_int64_t>(st.size)) out.push_back(std::move(e));
  }
  zip_close(za);
  return out;
}

std::string WriteZip(const std::vector<Entry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* za = src ? zip_open_from_source(src, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!za) {
    // libzip takes over the source only when the open succeeds, so here it is still ours to free.
    if (src) zip_source_free(src);
    return {};
  }
  // zip_close drops the archive's reference to the source. This extra one keeps the buffer alive
  // so that the finished bytes can be read from it.
  zip_source_keep(src);
  for (const Entry& e : entries) {
    // The bytes are not copied and are read only in zip_close, so `entries` must stay unchanged
    // until then.
    zip_source_t* s = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
    // With OVERWRITE, a repeated name replaces the earlier entry. Once added, the source belongs
    // to the archive; after a failed add it is freed here and the entry skipped.
    const zip_int64_t index = s ? zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      if (s) zip_source_free(s);
      continue;
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  }
  std::string out;
  if (zip_close(za) != 0) {
    // A failed zip_close leaves the archive open, so it has to be discarded. The caller gets an
    // empty string, as for the other failures.
    zip_discard(za);
    zip_source_free(src);
    return out;
  }
  if (zip_source_open(src) == 0) {
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    if (size > 0) {
      out.resize(static_cast<std::size_t>(size));
      if (zip_source_read(src, out.data(), static_cast<zip_uint64_t>(size)) != size) out.clear();
    }
    zip_source_close(src);
  }
  zip_source_free(src);
  return out;
}

std::vector<Entry> ReadFolder(const fs::path& folder) {
  std::vector<Entry> out;
  std::error_code ec;
  // A folder that cannot be opened sets `ec` and gives an empty list.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    out.push_back({it->path().lexically_relative(folder).generic_string(), s.str()});
  }
  // Content types first, then by name: a stable order for a stable archive.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    // Directory order is unspecified, while mutations name entries by index and draw random
    // numbers entry by entry. The same seed repeats the same mutations only if this order holds.
    const bool ta = a.name == "[Content_Types].xml", tb = b.name == "[Content_Types].xml";
    return ta != tb ? ta : a.name < b.name;
  });
  return out;
}

std::string Mutation::Describe(const std::vector<Entry>& entries) const {
  // The conditional yields a temporary string, whose life the reference extends to the end of the
  // function.
  const std::string& part = entry < entries.size() ? entries[entry].name : std::string("?");
  std::ostringstream s;
  switch (kind) {
    case Kind::truncate: s << part << " cut at " << at; break;
    // The cast prints the mask as a number, not a character. The offset goes out before std::hex
    // and stays decimal.
    case Kind::flip: s << part << " byte " << at << " xor 0x" << std::hex << int(mask); break;
    case Kind::number: s << part << " number at " << at << " -> " << value; break;
  }
  return s.str();
}

std::vector<Mutation> AllMutations(const std::vector<Entry>& entries, std::size_t flips, std::size_t numbersPerPart,
                                   std::mt19937_64& rng) {
  static const std::regex kNumber("=\"(-?[0-9]+)\"");
  static const char* const kValues[] = {"0", "-1", "2147483648", "9223372036854775808"};
  std::vector<Mutation> out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& b = entries[i].bytes;
    // Cuts at one, two and three quarters: 25, 50 and 75 for 100 bytes.
    for (std::size_t q = 1; q <= 3; ++q) out.push_back({Mutation::Kind::truncate, i, b.size() * q / 4, 0, 0, {}});
    // An empty entry has no byte to flip, and the remainder below would divide by zero.
    if (!b.empty())
      for (std::size_t f = 0; f < flips; ++f) {
        const std::size_t at = static_cast<std::size_t>(rng() % b.size());
        // The mask is 1 to 255, never 0, so a flip always changes its byte.
        const auto mask = static_cast<std::uint8_t>(1 + rng() % 255);
        out.push_back({Mutation::Kind::flip, i, at, 0, mask, {}});
      }
    const bool xml = entries[i].name.ends_with(".xml") || entries[i].name.ends_with(".rels");
    // Only the number search is skipped here; the cuts and flips above are already planned.
    if (!xml || b.size() > (2u << 20)) continue;
    std::size_t numbers = 0;
    for (auto it = std::sregex_iterator(b.begin(), b.end(), kNumber); it != std::sregex_iterator() && numbers < numbersPerPart;
         ++it, ++numbers) {
      // Group 1 leaves out the quotes: in `<a x="12"/>` the number is at 6 with length 2. Only
      // double-quoted values that are integers throughout match, so "12pt" does not.
      const std::size_t at = static_cast<std::size_t>(it->position(1));
      const std::size_t len = static_cast<std::size_t>(it->length(1));
      // Zero, a negative, and one past the largest signed 32-bit and 64-bit integers.
      for (const char* v : kValues) out.push_back({Mutation::Kind::number, i, at, len, 0, v});
    }
  }
  return out;
}

// Works on its own copy, so the caller's list can serve the next mutation. One that does not fit
// the list changes nothing.
std::vector<Entry> Apply(std::vector<Entry> entries, const Mutation& m) {
  if (m.entry >= entries.size()) return entries;
  std::string& b = entries[m.entry].bytes;
  switch (m.kind) {
    case Mutation::Kind::truncate: b.resize(std::min(m.at, b.size())); break;
    case Mutation::Kind::flip:
      if (m.at < b.size()) b[m.at] = static_cast<char>(static_cast<std::uint8_t>(b[m.at]) ^ m.mask);
      break;
    case Mutation::Kind::number:
      // The new value may differ in length and shift what follows, so offsets planned on the
      // original no longer hold after it.
      if (m.at + m.length <= b.size()) b.replace(m.at, m.length, m.value);
      break;
  }
  return entries;
}

}  // namespace robustness
