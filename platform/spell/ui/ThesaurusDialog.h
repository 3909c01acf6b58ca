#pragma once
// The thesaurus: CSpelThes looks a word up in the thesaurus of the spelling language and lets the user
// pick a replacement in a dialog that lists the word's meanings (with their parts of speech) and the
// synonyms of the chosen meaning.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/framework/ui/Dialogs.h"
#include "platform/spell/Thesaurus.h"

class QLabel;
class QLineEdit;
class QListWidget;

/// The language options the thesaurus is made with.
struct SpelThesOptions {
  std::int32_t language = 1;
  bool useOnlyMainDictionary = false;
  std::filesystem::path userDictionary;
};

/// The dialog: meanings (control 1), synonyms (2), the replacement (3), the word's own line (4).
class CThesaurusDlg : public framework::ui::CXHelpDialog {
public:
  CThesaurusDlg(std::u16string word, std::vector<spell::ThesMeaning> meanings, QWidget* parent);
  bool OnInitDialog() override;
  /// Shows the synonyms of meaning `index` and puts its first synonym into the replacement.
  void SelectMeaning(int index);
  /// Puts synonym `index` of the chosen meaning into the replacement.
  void SelectSynonym(int index);
  const std::u16string& Replacement() const { return replacement_; }
  QStringList ShownMeanings() const;
  QStringList ShownSynonyms() const;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  std::u16string word_;
  std::vector<spell::ThesMeaning> meanings_;
  std::u16string replacement_;
  QListWidget* meaningList_ = nullptr;
  QListWidget* synonymList_ = nullptr;
  QLineEdit* replace_ = nullptr;
};

class CSpelThes {
public:
  CSpelThes(const SpelThesOptions& options, QWidget* parent);
  /// Runs the dialog for the word; 1 with `word` replaced by the chosen text, 0 when the user cancelled,
  /// the replacement is empty or the language has no thesaurus. `x` and `y` are not used.
  int ThessCheckWord(std::u16string& word, int x, int y);
  /// The thesaurus files in use (none: the language has none).
  const std::optional<spell::ThesDict>& Files() const { return files_; }
  /// Replaces the system's thesaurus folders (tests).
  void SetThesaurusFolders(const std::vector<std::filesystem::path>& folders);

private:
  SpelThesOptions options_;
  QWidget* parent_;
  std::optional<spell::ThesDict> files_;
};
