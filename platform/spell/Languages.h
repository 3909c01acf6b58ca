#pragma once
// The speller's languages: numbers 1 to 20 (3 is never used), each with the locale name of its
// dictionary files ("en_US" -> en_US.aff and en_US.dic), and the mapping of Windows language ids
// (the language runs of the texts carry them) onto those numbers.
#include <cstdint>
#include <string>
#include <string_view>

namespace spell {

constexpr std::int32_t kFirstLanguage = 1;
constexpr std::int32_t kLastLanguage = 20;

/// "en_US" for 1, "en_GB" for 2, ...; empty for 3 and for numbers outside 1 to 20.
std::string_view LocaleName(std::int32_t language);
/// The language of a locale name such as "de_DE", "de_DE.UTF-8" or "pt_BR@euro": the full name first,
/// then the language part alone ("de_AT" -> German, "en_AU" -> English (United States)); 0 for none.
std::int32_t LanguageFromLocaleName(std::string_view locale);
/// The language of a Windows language id: the full id first (1033 -> 1, 2057 -> 2, ...), then its
/// primary language (id & 0x3FF: 9 -> 1, 7 -> 7, ...); 0 for any other.
std::int32_t LanguageFromLangId(std::int32_t langId);
/// The language's name for lists (string resources 1641 to 1660), the locale name when the string is
/// missing; empty for numbers without a language.
std::u16string LanguageDisplayName(std::int32_t language);

}  // namespace spell

/// The user's language from the locale environment (LC_ALL, LC_MESSAGES, LANG, in that order, the first
/// that is set); 1 when it names none of the speller's languages.
std::int32_t GetDefaultLang();
