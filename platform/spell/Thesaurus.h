#pragma once
// The thesaurus over mythes: the .idx and .dat pair of a language in the system's mythes folder, and
// the meanings of a word with their parts of speech and synonyms. No Qt here; the dialog that shows
// them is CSpelThes (platform/spell/ui).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spell {

/// The two files of a thesaurus.
struct ThesDict {
  std::filesystem::path index;  ///< .idx
  std::filesystem::path data;   ///< .dat
};

/// One meaning of a word: its part of speech ("(adj)"), and its synonyms as the thesaurus writes them
/// ("blessed (similar term)").
struct ThesMeaning {
  std::u16string partOfSpeech;
  std::vector<std::u16string> synonyms;
  friend bool operator==(const ThesMeaning&, const ThesMeaning&) = default;
};

/// The system's thesaurus folders.
std::vector<std::filesystem::path> SystemThesaurusFolders();

/// The thesaurus of a language (1 to 20) in the folders: th_<locale>_v2 or th_<locale>, .idx and .dat,
/// both plain files; none when the language has none.
std::optional<ThesDict> FindThesDict(std::int32_t language, const std::vector<std::filesystem::path>& folders);

/// A synonym without the thesaurus's note: "blessed (similar term)" -> "blessed".
std::u16string SynonymText(std::u16string_view synonym);

/// An open thesaurus.
class Thesaurus {
public:
  explicit Thesaurus(const ThesDict& files);
  ~Thesaurus();
  Thesaurus(const Thesaurus&) = delete;
  Thesaurus& operator=(const Thesaurus&) = delete;
  bool IsOpen() const;
  /// The meanings of the word; the word as given first, then in lower case. Empty when it has none.
  std::vector<ThesMeaning> Lookup(std::u16string_view word);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace spell

/// The thesaurus files of a language (1 to 20) in the system's folders; none when there are none, and
/// then the editor's thesaurus command is disabled.
std::optional<spell::ThesDict> GetThesDict(std::int32_t language);
