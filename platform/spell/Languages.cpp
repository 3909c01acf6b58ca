/*
 * Translates between the program's own language numbers and the names others use for them: locale
 * names, Windows language ids and display names. The lookups try an exact match first and then the
 * bare language without its country, and 0 means that no language was found. GetDefaultLang builds
 * on the locale lookup to choose a language from the environment.
 */
#include "platform/spell/Languages.h"

#include <array>
#include <cstdlib>

#include "platform/base/Resources.h"
#include "platform/base/Utf.h"

namespace spell {
namespace {

// The index is the language number, so the order must not change. Numbers with an empty name have
// no locale, and the lookups treat them as unknown.
constexpr std::array<std::string_view, 21> kLocales = {
    "",      "en_US", "en_GB", "",      "da_DK", "nl_NL", "fr_FR", "de_DE", "it_IT", "nb_NO", "es_ES",
    "sv_SE", "fi_FI", "en_CA", "pt_PT", "cs_CZ", "sk_SK", "fr_CA", "ru_RU", "pt_BR", "hu_HU"};

struct IdToLanguage {
  std::int32_t id;
  std::int32_t language;
};

// Ids that name both language and country. They are searched before the primary ids: 4105 gives 13
// here, while its low ten bits, 9, would give 1.
constexpr IdToLanguage kFullIds[] = {{1033, 1},  {2057, 2},  {1030, 4},  {1043, 5},  {1036, 6},
                                     {1031, 7},  {1040, 8},  {1044, 9},  {1034, 10}, {1053, 11},
                                     {1035, 12}, {4105, 13}, {2070, 14}, {1029, 15}, {1051, 16},
                                     {3084, 17}, {1049, 18}, {1046, 19}, {1038, 20}};

constexpr IdToLanguage kPrimaryIds[] = {{5, 15},  {6, 4},  {7, 7},   {9, 1},   {10, 10}, {11, 12}, {12, 6}, {14, 20},
                                        {16, 8},  {19, 5}, {20, 9},  {22, 14}, {25, 18}, {27, 16}, {29, 11}};

/// Language codes (ISO 639) to numbers, for locales whose country the table lacks.
struct CodeToLanguage {
  std::string_view code;
  std::int32_t language;
};
constexpr CodeToLanguage kCodes[] = {{"cs", 15}, {"da", 4},  {"de", 7},  {"en", 1},  {"es", 10}, {"fi", 12},
                                     {"fr", 6},  {"hu", 20}, {"it", 8},  {"nb", 9},  {"nl", 5},  {"nn", 9},
                                     {"no", 9},  {"pt", 14}, {"ru", 18}, {"sk", 16}, {"sv", 11}};

// The display name of language n has the string id 1640 + n, for example 1647 for language 7.
constexpr std::uint32_t kFirstNameString = 1640;

}  // namespace

std::string_view LocaleName(std::int32_t language) {
  // Must come before the cast below, which would turn a negative number into a huge index.
  if (language < kFirstLanguage || language > kLastLanguage) return {};
  return kLocales[static_cast<std::size_t>(language)];
}

std::int32_t LanguageFromLocaleName(std::string_view locale) {
  // Cut the encoding and the modifier: "de_DE.UTF-8@euro" -> "de_DE".
  const std::size_t cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  if (locale.empty()) return 0;
  for (std::int32_t l = kFirstLanguage; l <= kLastLanguage; ++l)
    if (!kLocales[static_cast<std::size_t>(l)].empty() && kLocales[static_cast<std::size_t>(l)] == locale) return l;
  // "en_AU" is not in the table, so its code "en" decides and gives 1. A name such as "C" matches
  // nothing and ends in 0.
  const std::string_view code = locale.substr(0, locale.find_first_of("_-"));
  for (const CodeToLanguage& c : kCodes)
    if (c.code == code) return c.language;
  return 0;
}

std::int32_t LanguageFromLangId(std::int32_t langId) {
  for (const IdToLanguage& e : kFullIds)
    if (e.id == langId) return e.language;
  // The low ten bits hold the language without its country: 3081 gives 9, and so language 1.
  const std::int32_t primary = langId & 0x3FF;
  for (const IdToLanguage& e : kPrimaryIds)
    if (e.id == primary) return e.language;
  return 0;
}

std::u16string LanguageDisplayName(std::int32_t language) {
  const std::string_view locale = LocaleName(language);
  if (locale.empty()) return {};
  if (auto name = base::LoadString(kFirstNameString + static_cast<std::uint32_t>(language))) return *name;
  // Without a string resource the locale name itself is shown, so a known language never appears
  // blank.
  return base::Utf8ToUtf16(locale);
}

}  // namespace spell

// The first variable that is set and not empty decides, even when its value is unknown: with
// LC_ALL=C and LANG=de_DE the result is 1, not 7.
std::int32_t GetDefaultLang() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::int32_t language = spell::LanguageFromLocaleName(value);
    return language != 0 ? language : 1;
  }
  return 1;
}
