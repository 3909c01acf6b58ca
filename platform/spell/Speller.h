#pragma once
// The spelling engine of the application (one CSpeller), over hunspell and the dictionaries of the
// system's hunspell folders. It is the speller the global settings talk to (ISpellerSettings), and it
// runs a check as a state machine that the spelling pane drives without a modal loop:
//
//   speller.setTextProvider(provider);        // the speller releases it when it is done
//   speller.setUIProvider(pane);
//   if (!speller.beginSpell()) ...            // the provider's Begin failed: nothing to check
//   speller.doSpell();                        // words until one is wrong: the pane's onWrongWord
//   ... the user chooses: speller.Ignore(), Change(u"the"), AddToDictionary(), ...: the check goes on
//   ... until the provider has no more words: ReturnToStart, the pane's endSpell, the provider released
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/CPGlobalSettings.h"  // ISpellerSettings: the face only, no link to the model
#include "platform/spell/SpellProviders.h"

namespace spell {
class Dictionary;
}

class CSpeller : public ISpellerSettings {
public:
  /// hunspell's dictionary folders on this system.
  static std::vector<std::filesystem::path> SystemDictionaryFolders();

  /// A speller over the system's dictionary folders.
  CSpeller();
  /// A speller over the given folders, searched in order (tests give folders of their own).
  explicit CSpeller(std::vector<std::filesystem::path> folders);
  ~CSpeller() override;
  CSpeller(const CSpeller&) = delete;
  CSpeller& operator=(const CSpeller&) = delete;

  // ---- settings (ISpellerSettings) ----
  void setPrimarySpellLanguage(std::int32_t language) override;
  /// True takes the user dictionary's words into the next check.
  void setUseUserDictionary(bool use) override;
  void setUserDictionaryName(const std::filesystem::path& path) override;
  /// Whether the .aff and .dic files of the language (1 to 20) are in one of the folders (looked for
  /// once per check and per language list).
  bool IsSpellDictionaryPresent(std::int32_t language) override;
  std::int32_t GetDefaultLang() override;
  /// The languages' names by number (index 0 and absent languages empty), 21 entries.
  std::vector<std::u16string> enumSpellLanguages();
  std::int32_t GetPrimarySpellLanguage() const { return primary_; }
  bool GetUseUserDictionary() const { return useUserDictionary_; }
  const std::filesystem::path& GetUserDictionaryName() const { return userDictionary_; }

  // ---- words ----
  /// Whether the word is right in the language (0: the primary one). A language without a dictionary
  /// finds every word right. Words of the user dictionary and words added in this run are right.
  bool CheckWord(std::u16string_view word, std::int32_t language);
  /// hunspell's suggestions, in its order.
  std::vector<std::u16string> Suggest(std::u16string_view word, std::int32_t language);

  // ---- the check ----
  bool isInSpell() const { return state_ != State::Idle; }
  /// Ends a check at any moment: the provider is released first, then the pane's endSpell.
  void endSpell();
  /// Replaces the provider (the previous one is released); null for none.
  void setTextProvider(CSpellTextProviderBase* provider);
  CSpellTextProviderBase* getTextProvider() const { return provider_; }
  /// The user interface that shows wrong words (not owned; null for none).
  void setUIProvider(CSpellUIProviderBase* ui) { ui_ = ui; }
  CSpellUIProviderBase* getUIProvider() const { return ui_; }
  /// Starts a check with the provider's Begin; the user dictionary is read and "ignore all" starts
  /// empty. False (and no check) without a provider or when Begin fails.
  bool beginSpell();
  /// Runs the check until a wrong word waits for the user or the words run out. Nothing when no
  /// check was begun.
  void doSpell();
  /// Whether a wrong word waits for the user's choice.
  bool IsWaiting() const { return state_ == State::Waiting; }
  /// The wrong word waiting, as the pane was told.
  const SpellWrongWord& CurrentWrongWord() const { return wrong_; }

  // ---- the user's choices for the waiting word (false when none waits) ----
  bool Ignore();
  /// Ignores the word for the rest of this check.
  bool IgnoreAll();
  bool Change(std::u16string_view replacement);
  bool ChangeAll(std::u16string_view replacement);
  bool Delete();
  /// Adds the word to the user dictionary (file and this run). A file that cannot be written leaves
  /// the old one as it was and tells the user (message 1636); the word still counts as right in this
  /// run. The check goes on in both cases.
  bool AddToDictionary();

  /// Adds a word to the user dictionary file and to the loaded dictionaries; false when the file could
  /// not be written (the word is still taken for this run).
  bool AddUserWord(std::u16string_view word);

private:
  enum class State { Idle, Begun, Checking, Waiting };
  spell::Dictionary* DictionaryFor(std::int32_t language);
  void LoadUserWords();
  void Run();
  void Resume();
  void Finish();
  void ReleaseProvider();

  std::vector<std::filesystem::path> folders_;
  std::map<std::int32_t, std::unique_ptr<spell::Dictionary>> dictionaries_;
  /// Whether each language's files were there when last looked for (looked for again at every check).
  std::map<std::int32_t, bool> present_;
  std::int32_t primary_ = 1;
  bool useUserDictionary_ = true;
  std::filesystem::path userDictionary_;
  /// The user's words as read when the check began and added since (UTF-8).
  std::vector<std::string> userWords_;
  std::set<std::u16string> ignoreAll_;

  CSpellTextProviderBase* provider_ = nullptr;
  CSpellUIProviderBase* ui_ = nullptr;
  State state_ = State::Idle;
  bool running_ = false;
  SpellWrongWord wrong_;
};

namespace spell {
/// The application's speller (made on first use, lives until exit).
CSpeller& ApplicationSpeller();
}  // namespace spell
