#pragma once
// The spelling pane base: a widget that is the speller's user interface. It shows the wrong word (in
// its sentence when the text provider tells it), the suggestions, the choices and the dictionary's
// language, and hands the user's choice to the speller, which then goes on with the check. The
// application's pane derives from it and adds what it needs on onWrongWord and endSpell.
#include <QWidget>

#include "platform/spell/SpellProviders.h"

class CSpeller;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CVLSpellPane : public QWidget, public CSpellUIProviderBase {
public:
  /// A pane for the speller (the application's when null); it makes itself the speller's user
  /// interface and stops being it when it goes.
  explicit CVLSpellPane(CSpeller* speller = nullptr, QWidget* parent = nullptr);
  ~CVLSpellPane() override;

  CSpeller* Speller() const { return speller_; }

  /// Shows the word and its suggestions (the first one chosen) and enables the choices.
  void onWrongWord(const SpellWrongWord& wrong) override;
  /// Clears the pane and disables the choices.
  void endSpell() override;

  // The choices, as the buttons make them.
  void OnIgnore();
  void OnIgnoreAll();
  /// Changes the word to the text of the "change to" field.
  void OnChange();
  void OnChangeAll();
  void OnDelete();
  void OnAdd();
  /// Takes suggestion `index` as the replacement and changes the word to it.
  void ChooseSuggestion(int index);

  // What the pane shows (for the derived pane and for tests).
  QString ShownWord() const;
  QString ShownSentence() const;
  QStringList ShownSuggestions() const;
  QString ChangeToText() const;
  bool ChoicesEnabled() const;

private:
  void EnableChoices(bool on);

  CSpeller* speller_;
  QLabel* sentence_ = nullptr;
  QLabel* language_ = nullptr;
  QListWidget* suggestions_ = nullptr;
  QLineEdit* changeTo_ = nullptr;
  QPushButton* ignore_ = nullptr;
  QPushButton* ignoreAll_ = nullptr;
  QPushButton* change_ = nullptr;
  QPushButton* changeAll_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* add_ = nullptr;
  QString word_;
  QString plainSentence_;
};
