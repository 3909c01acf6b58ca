/*
 * Finds synonyms for a word and lets the user replace it through a modal dialog. ThessCheckWord
 * opens the thesaurus, gives the word's meanings to the dialog and copies the replacement back
 * after OK. Inside the dialog one selection drives the next: a row change in the meaning list
 * refills the synonym list, whose own row change fills the edit field, and the data exchange
 * carries that text into replacement_.
 */
#include "platform/spell/ui/ThesaurusDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/base/Resources.h"
#include "platform/base/Utf.h"
#include "platform/spell/SpellStrings.h"

namespace {

QString Str(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

constexpr int kMeanings = 1, kSynonyms = 2, kReplace = 3, kWord = 4;
constexpr std::uint32_t kTemplate = 0;

}  // namespace

// replacement_ is copied from the member word_, not from the moved-from parameter, so word_ must
// stay declared before replacement_ in the class.
CThesaurusDlg::CThesaurusDlg(std::u16string word, std::vector<spell::ThesMeaning> meanings, QWidget* parent)
    : CXHelpDialog(kTemplate, parent), word_(std::move(word)), meanings_(std::move(meanings)), replacement_(word_) {
  setWindowTitle(Str(spell::strings::kThesaurusTitle));
  auto* layout = new QVBoxLayout(this);
  auto* wordLine = new QLabel(this);
  SetDlgItem(kWord, wordLine);
  layout->addWidget(wordLine);
  layout->addWidget(new QLabel(Str(spell::strings::kMeanings), this));
  meaningList_ = new QListWidget(this);
  SetDlgItem(kMeanings, meaningList_);
  layout->addWidget(meaningList_);
  layout->addWidget(new QLabel(Str(spell::strings::kSynonyms), this));
  synonymList_ = new QListWidget(this);
  SetDlgItem(kSynonyms, synonymList_);
  layout->addWidget(synonymList_);
  layout->addWidget(new QLabel(Str(spell::strings::kReplaceWith), this));
  replace_ = new QLineEdit(this);
  SetDlgItem(kReplace, replace_);
  layout->addWidget(replace_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(AddPushButton(framework::ui::IDOK, Str(spell::strings::kReplace), this));
  row->addWidget(AddPushButton(framework::ui::IDCANCEL, QDialogButtonBox::tr("Cancel"), this));
  layout->addLayout(row);

  // Connected before OnInitDialog fills the lists, so choosing row 0 there already runs the whole
  // chain down to the edit field.
  connect(meaningList_, &QListWidget::currentRowChanged, this, [this](int r) { SelectMeaning(r); });
  connect(synonymList_, &QListWidget::currentRowChanged, this, [this](int r) { SelectSynonym(r); });
}

bool CThesaurusDlg::OnInitDialog() {
  meaningList_->clear();
  for (const spell::ThesMeaning& m : meanings_) {
    QString line = Q(m.partOfSpeech);
    // The part of speech is joined to the first synonym, as in "(adj) felicitous"; without a part
    // of speech there is no leading space.
    if (!m.synonyms.empty()) line += (line.isEmpty() ? "" : " ") + Q(m.synonyms.front());
    meaningList_->addItem(line);
  }
  if (meanings_.empty()) {
    SetDlgItemText(kWord, base::FormatMessage(base::LoadStringOrEmpty(spell::strings::kNoMeanings), {word_}));
  } else {
    SetDlgItemText(kWord, word_);
  }
  const bool ok = CXHelpDialog::OnInitDialog();
  // Selected after the base class's initialisation, so the first synonym is written to the edit
  // field last.
  if (!meanings_.empty()) meaningList_->setCurrentRow(0);
  return ok;
}

void CThesaurusDlg::SelectMeaning(int index) {
  // Blocked so that emptying the list does not report row changes to SelectSynonym. An index out
  // of range then leaves the list empty and the replacement text as it was.
  synonymList_->blockSignals(true);
  synonymList_->clear();
  synonymList_->blockSignals(false);
  if (index < 0 || static_cast<std::size_t>(index) >= meanings_.size()) return;
  for (const std::u16string& s : meanings_[static_cast<std::size_t>(index)].synonyms) synonymList_->addItem(Q(s));
  if (synonymList_->count() > 0) synonymList_->setCurrentRow(0);
}

void CThesaurusDlg::SelectSynonym(int index) {
  // Qt reports row -1 when no row is current.
  if (index < 0 || index >= synonymList_->count()) return;
  // The list shows the synonym with its note, but the field gets the bare word: "fortunate
  // (similar term)" becomes "fortunate".
  replace_->setText(Q(spell::SynonymText(synonymList_->item(index)->text().toStdU16String())));
}

QStringList CThesaurusDlg::ShownMeanings() const {
  QStringList out;
  for (int i = 0; i < meaningList_->count(); ++i) out << meaningList_->item(i)->text();
  return out;
}

QStringList CThesaurusDlg::ShownSynonyms() const {
  QStringList out;
  for (int i = 0; i < synonymList_->count(); ++i) out << synonymList_->item(i)->text();
  return out;
}

void CThesaurusDlg::DoDataExchange(framework::ui::CDataExchange* pDX) {
  framework::ui::DDX_Text(pDX, kReplace, replacement_);
}

CSpelThes::CSpelThes(const SpelThesOptions& options, QWidget* parent)
    : options_(options), parent_(parent), files_(GetThesDict(options.language)) {}

void CSpelThes::SetThesaurusFolders(const std::vector<std::filesystem::path>& folders) {
  // The search runs again for the same language, and its result replaces the earlier files even
  // when it finds none.
  files_ = spell::FindThesDict(options_.language, folders);
}

int CSpelThes::ThessCheckWord(std::u16string& word, int, int) {
  if (!files_) return 0;
  spell::Thesaurus thesaurus(*files_);
  if (!thesaurus.IsOpen()) return 0;
  CThesaurusDlg dialog(word, thesaurus.Lookup(word), parent_);
  if (dialog.DoModal() != framework::ui::IDOK || dialog.Replacement().empty()) return 0;
  // Reached only after OK with a non-empty replacement; the earlier returns leave the caller's
  // word unchanged.
  word = dialog.Replacement();
  return 1;
}
