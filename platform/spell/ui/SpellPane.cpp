/*
 * Shows one wrong word at a time and hands the user's choice back to the speller. The pane
 * registers itself as the speller's user interface; the speller then calls onWrongWord, which
 * fills the widgets and enables the buttons. A button calls the matching method of the speller,
 * which goes on with the check and comes back through onWrongWord with the next word or through
 * endSpell, which empties the pane. The choices are enabled only between those two calls, while a
 * word is shown.
 */
#include "platform/spell/ui/SpellPane.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/base/Resources.h"
#include "platform/spell/Languages.h"
#include "platform/spell/SpellStrings.h"
#include "platform/spell/Speller.h"

namespace {

QString Str(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

// A null speller means the one shared by the application. The pane keeps a plain pointer and uses
// it again in its destructor, so the speller must outlive it.
CVLSpellPane::CVLSpellPane(CSpeller* speller, QWidget* parent)
    : QWidget(parent), speller_(speller ? speller : &spell::ApplicationSpeller()) {
  setWindowTitle(Str(spell::strings::kSpellingTitle));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Str(spell::strings::kNotInDictionary), this));
  sentence_ = new QLabel(this);
  sentence_->setObjectName("sentence");
  // The wrong word is marked with HTML, so everything put into this label has to be escaped first.
  sentence_->setTextFormat(Qt::RichText);
  sentence_->setWordWrap(true);
  layout->addWidget(sentence_);

  layout->addWidget(new QLabel(Str(spell::strings::kSuggestions), this));
  suggestions_ = new QListWidget(this);
  suggestions_->setObjectName("suggestions");
  layout->addWidget(suggestions_);
  layout->addWidget(new QLabel(Str(spell::strings::kChangeTo), this));
  changeTo_ = new QLineEdit(this);
  changeTo_->setObjectName("changeTo");
  layout->addWidget(changeTo_);

  auto* buttons = new QGridLayout;
  auto button = [&](QPushButton*& b, std::uint32_t text, const char* name, int row, int column, void (CVLSpellPane::*f)()) {
    b = new QPushButton(Str(text), this);
    b->setObjectName(name);
    buttons->addWidget(b, row, column);
    connect(b, &QPushButton::clicked, this, f);
  };
  button(ignore_, spell::strings::kIgnore, "ignore", 0, 0, &CVLSpellPane::OnIgnore);
  button(ignoreAll_, spell::strings::kIgnoreAll, "ignoreAll", 0, 1, &CVLSpellPane::OnIgnoreAll);
  button(change_, spell::strings::kChange, "change", 1, 0, &CVLSpellPane::OnChange);
  button(changeAll_, spell::strings::kChangeAll, "changeAll", 1, 1, &CVLSpellPane::OnChangeAll);
  button(delete_, spell::strings::kDelete, "delete", 2, 0, &CVLSpellPane::OnDelete);
  button(add_, spell::strings::kAdd, "add", 2, 1, &CVLSpellPane::OnAdd);
  layout->addLayout(buttons);

  language_ = new QLabel(this);
  language_->setObjectName("language");
  layout->addWidget(language_);
  layout->addStretch(1);

  // Clearing the list reports row -1, which must not touch the text field.
  connect(suggestions_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < suggestions_->count()) changeTo_->setText(suggestions_->item(row)->text());
  });
  connect(suggestions_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) {
            // The change shows the next wrong word, which replaces the list: not inside its own signal.
            const int row = suggestions_->row(item);
            // The row is captured and not the item, which may be deleted before the queued call
            // runs. With the pane as context, Qt drops the call if the pane is gone by then.
            QMetaObject::invokeMethod(this, [this, row] { ChooseSuggestion(row); }, Qt::QueuedConnection);
          });
  EnableChoices(false);
  // Comes last, because from here on the speller may call onWrongWord, which needs all the
  // widgets.
  speller_->setUIProvider(this);
}

CVLSpellPane::~CVLSpellPane() {
  // Another interface may have been set since; it must not be removed.
  if (speller_->getUIProvider() == this) speller_->setUIProvider(nullptr);
}

void CVLSpellPane::onWrongWord(const SpellWrongWord& wrong) {
  word_ = Q(wrong.word);
  plainSentence_ = Q(wrong.sentence);
  // The sign is tested before the casts, since -1 would turn into a huge size. For "the cta sat"
  // with start 4 and length 3 the end is 7, within the 11 units of the sentence.
  const bool inSentence = wrong.start >= 0 && wrong.length > 0 &&
                          static_cast<std::size_t>(wrong.start) + static_cast<std::size_t>(wrong.length) <= wrong.sentence.size();
  if (inSentence) {
    const QString s = plainSentence_;
    // The parts are cut first and escaped after, because start and length count units of the plain
    // text and escaping makes it longer.
    sentence_->setText(s.left(wrong.start).toHtmlEscaped() + "<b><font color=\"#c00000\">" +
                       s.mid(wrong.start, wrong.length).toHtmlEscaped() + "</font></b>" +
                       s.mid(wrong.start + wrong.length).toHtmlEscaped());
  } else {
    // Without a usable position the word is shown alone, and ShownSentence gives an empty string.
    plainSentence_.clear();
    sentence_->setText("<b><font color=\"#c00000\">" + word_.toHtmlEscaped() + "</font></b>");
  }
  suggestions_->clear();
  for (const std::u16string& s : wrong.suggestions) suggestions_->addItem(Q(s));
  if (suggestions_->count() > 0) {
    suggestions_->setCurrentRow(0);
    // The signal of setCurrentRow comes only when the row changes, so the text is also set
    // directly.
    changeTo_->setText(suggestions_->item(0)->text());
  } else {
    changeTo_->setText(word_);
  }
  language_->setText(Str(spell::strings::kLanguageLabel) + " " + Q(spell::LanguageDisplayName(wrong.language)));
  EnableChoices(true);
}

void CVLSpellPane::endSpell() {
  word_.clear();
  plainSentence_.clear();
  sentence_->clear();
  suggestions_->clear();
  changeTo_->clear();
  language_->clear();
  EnableChoices(false);
}

void CVLSpellPane::EnableChoices(bool on) {
  for (QPushButton* b : {ignore_, ignoreAll_, change_, changeAll_, delete_, add_}) b->setEnabled(on);
  suggestions_->setEnabled(on);
  changeTo_->setEnabled(on);
}

// Each of these calls may show the next word or end the check before it returns, so nothing after
// it may count on the old contents of the pane.
void CVLSpellPane::OnIgnore() { speller_->Ignore(); }
void CVLSpellPane::OnIgnoreAll() { speller_->IgnoreAll(); }
void CVLSpellPane::OnChange() { speller_->Change(changeTo_->text().toStdU16String()); }
void CVLSpellPane::OnChangeAll() { speller_->ChangeAll(changeTo_->text().toStdU16String()); }
void CVLSpellPane::OnDelete() { speller_->Delete(); }
void CVLSpellPane::OnAdd() { speller_->AddToDictionary(); }

void CVLSpellPane::ChooseSuggestion(int index) {
  // The call was queued, so the list may have been refilled or emptied since the double click.
  if (index < 0 || index >= suggestions_->count()) return;
  const std::u16string replacement = suggestions_->item(index)->text().toStdU16String();
  speller_->Change(replacement);
}

QString CVLSpellPane::ShownWord() const { return word_; }
QString CVLSpellPane::ShownSentence() const { return plainSentence_; }
QStringList CVLSpellPane::ShownSuggestions() const {
  QStringList out;
  for (int i = 0; i < suggestions_->count(); ++i) out << suggestions_->item(i)->text();
  return out;
}
QString CVLSpellPane::ChangeToText() const { return changeTo_->text(); }
// One button speaks for all, as EnableChoices switches them together.
bool CVLSpellPane::ChoicesEnabled() const { return ignore_->isEnabled(); }
