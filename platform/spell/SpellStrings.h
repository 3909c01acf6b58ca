#pragma once
// Ids of the speller's strings (resources/strings): messages, the pane's and the thesaurus's labels.
// The language names are 1640 + the language number (1641 to 1660).
#include <cstdint>

namespace spell::strings {
constexpr std::uint32_t kCheckComplete = 1634;             // "The spelling check is complete."
constexpr std::uint32_t kNotInDictionary = 1635;           // "Not in dictionary:"
constexpr std::uint32_t kUserDictionaryNotWritten = 1636;  // "The user dictionary %1 could not be written..."
constexpr std::uint32_t kSuggestions = 1637;
constexpr std::uint32_t kLanguageLabel = 1638;
constexpr std::uint32_t kChangeTo = 1639;
constexpr std::uint32_t kIgnore = 1661;
constexpr std::uint32_t kIgnoreAll = 1662;
constexpr std::uint32_t kChange = 1663;
constexpr std::uint32_t kChangeAll = 1664;
constexpr std::uint32_t kDelete = 1665;
constexpr std::uint32_t kAdd = 1666;
constexpr std::uint32_t kThesaurusTitle = 1667;
constexpr std::uint32_t kMeanings = 1668;
constexpr std::uint32_t kSynonyms = 1669;
constexpr std::uint32_t kReplaceWith = 1670;
constexpr std::uint32_t kNoMeanings = 1671;  // "No meanings were found for %1."
constexpr std::uint32_t kReplace = 1672;
constexpr std::uint32_t kSpellingTitle = 1673;
}  // namespace spell::strings
