/*
 * Finds a language's mythes files and looks words up in them. FindThesDict picks the file pair,
 * the Thesaurus constructor opens it and notes its encoding, and Lookup converts the word to that
 * encoding and the results back to UTF-16. Files that cannot be used leave the object closed, and
 * every Lookup then answers empty.
 */
#include "platform/spell/Thesaurus.h"

#include <sys/stat.h>

#include <cstdio>  // mythes.hxx uses FILE without including it
#include <mythes.hxx>

#include "platform/base/Utf.h"
#include "platform/spell/Languages.h"

namespace fs = std::filesystem;

namespace spell {
namespace {

bool IsPlainFile(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/// The longest word looked up; longer selections are no words of a thesaurus.
constexpr std::size_t kMaxLookupBytes = 256;

}  // namespace

std::vector<fs::path> SystemThesaurusFolders() { return {"/usr/share/mythes"}; }

std::optional<ThesDict> FindThesDict(std::int32_t language, const std::vector<fs::path>& folders) {
  const std::string_view locale = LocaleName(language);
  if (locale.empty()) return std::nullopt;
  const std::string name(locale);
  // The folder order counts first, then the name: for "en_US", th_en_US_v2 is tried before
  // th_en_US in each folder. The index and data must share one stem.
  for (const fs::path& folder : folders)
    for (const std::string& stem : {"th_" + name + "_v2", "th_" + name}) {
      ThesDict d{folder / (stem + ".idx"), folder / (stem + ".dat")};
      if (IsPlainFile(d.index) && IsPlainFile(d.data)) return d;
    }
  return std::nullopt;
}

std::u16string SynonymText(std::u16string_view synonym) {
  std::u16string s(synonym);
  if (!s.empty() && s.back() == u')') {
    // Only the last note is cut: "bank (river) (noun)" becomes "bank (river)". A text that is
    // nothing but a note is kept, since cutting it would leave nothing.
    const std::size_t open = s.rfind(u" (");
    if (open != std::u16string::npos && open > 0) s.erase(open);
  }
  return s;
}

struct Thesaurus::Impl {
  std::unique_ptr<MyThes> thes;
  bool utf8 = true;
};

Thesaurus::Thesaurus(const ThesDict& files) : impl_(std::make_unique<Impl>()) {
  if (!IsPlainFile(files.index) || !IsPlainFile(files.data)) return;
  impl_->thes = std::make_unique<MyThes>(files.index.c_str(), files.data.c_str());
  const char* encoding = impl_->thes->get_th_encoding();
  const std::string e = encoding ? encoding : "";
  // A thesaurus that names no encoding is read as UTF-8; other names are handled as Latin-1 in
  // Lookup.
  impl_->utf8 = e.empty() || e == "UTF-8" || e == "utf-8" || e == "UTF8";
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Thesaurus::~Thesaurus() = default;

bool Thesaurus::IsOpen() const { return impl_->thes != nullptr; }

std::vector<ThesMeaning> Thesaurus::Lookup(std::u16string_view word) {
  std::vector<ThesMeaning> out;
  if (!impl_->thes || word.empty()) return out;
  auto encode = [&](std::u16string_view w) -> std::string {
    if (impl_->utf8) return base::Utf16ToUtf8(w);
    std::string latin;  // the older thesauri are ISO 8859-1
    for (char16_t c : w) {
      // Latin-1 ends at U+00FF. A word with a character beyond it gives an empty key, which the
      // loop below skips.
      if (c > 0xFF) return {};
      latin.push_back(static_cast<char>(c));
    }
    return latin;
  };
  auto decode = [&](const char* s) -> std::u16string {
    if (!s) return {};
    return impl_->utf8 ? base::Utf8ToUtf16(s) : base::Latin1ToUtf16(s);
  };
  for (const std::u16string& form : {std::u16string(word), base::ToLower(word)}) {
    const std::string key = encode(form);
    // The limit counts encoded bytes, not characters: "é" takes two in UTF-8.
    if (key.empty() || key.size() > kMaxLookupBytes) continue;
    mentry* entries = nullptr;
    const int count = impl_->thes->Lookup(key.c_str(), static_cast<int>(key.size()), &entries);
    for (int i = 0; i < count; ++i) {
      ThesMeaning m;
      // The definition is the part of speech followed by the first synonym: "(adj) blessed ...".
      const std::u16string definition = decode(entries[i].defn);
      if (!definition.empty() && definition.front() == u'(') {
        const std::size_t close = definition.find(u')');
        // In "(adj) blessed" the bracket closes at index 4, so the first 5 characters are taken.
        // Without a closing bracket the whole definition is used.
        m.partOfSpeech = definition.substr(0, close == std::u16string::npos ? definition.size() : close + 1);
      }
      for (int k = 0; k < entries[i].count; ++k) m.synonyms.push_back(decode(entries[i].psyns[k]));
      out.push_back(std::move(m));
    }
    // mythes allocated the entries, so it must free them, with the same count, after the texts
    // were copied above.
    if (entries) impl_->thes->CleanUpAfterLookup(&entries, count);
    if (!out.empty()) break;
  }
  return out;
}

}  // namespace spell

std::optional<spell::ThesDict> GetThesDict(std::int32_t language) {
  return spell::FindThesDict(language, spell::SystemThesaurusFolders());
}
