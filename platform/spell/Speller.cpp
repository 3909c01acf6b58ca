/*
 * Runs spelling checks over hunspell dictionaries that are loaded per language on first need. A
 * check moves from Idle through Begun to Checking and Waiting: beginSpell reads the user's words
 * and starts the provider, doSpell enters the loop in Run, and a wrong word stops that loop until
 * one of the choice methods resumes it. Callbacks into the provider and the user interface may
 * call back into the speller, so the state is set before such calls and looked at again after
 * them. Text is UTF-16 outside, UTF-8 in the user's word list, and in the affix file's encoding
 * inside hunspell.
 */
#include "platform/spell/Speller.h"

#include <hunspell/hunspell.hxx>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "platform/spell/Languages.h"
#include "platform/spell/SpellStrings.h"
#include "platform/spell/UserDictionary.h"

namespace fs = std::filesystem;

namespace spell {

namespace {

bool IsPlainFile(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An affix file that names no encoding is treated as UTF-8 here, so no converter is made for it.
bool IsUtf8Name(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return name.empty() || name == "UTF-8" || name == "UTF8";
}

/// One direction of a character-set conversion (iconv); a character that the target lacks fails it.
class Converter {
public:
  // iconv_open takes the target encoding first, then the source, and so does this constructor.
  Converter(const std::string& to, const std::string& from) {
    handle_ = ::iconv_open(to.c_str(), from.c_str());
  }
  ~Converter() {
    if (Ok()) ::iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  std::optional<std::string> Convert(std::string_view in) {
    // The iconv call after this check, with null buffers, puts the descriptor back in its initial
    // state, so a word that failed halfway cannot affect the next one.
    if (!Ok()) return std::nullopt;
    ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    // A first guess at the size: 5 bytes of input get 28 bytes of output. The loop below enlarges
    // it when that is too little.
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
      if (::iconv(handle_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
        // E2BIG only means that the output is full. Other errors, such as a character the target
        // lacks, fail the whole word instead of dropping a letter and checking a different word.
        if (errno != E2BIG) return std::nullopt;
        // Resizing may move the buffer, so the write position is worked out again from the bytes
        // used. With 28 bytes and 2 left, 26 are used; after doubling to 56, writing goes on at
        // offset 26 with 30 left.
        const std::size_t used = out.size() - dstLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
      }
    }
    out.resize(out.size() - dstLeft);
    return out;
  }

private:
  iconv_t handle_ = reinterpret_cast<iconv_t>(-1);
};

/// The encoding names of affix files that iconv spells differently.
std::string IconvName(std::string name) {
  if (name == "microsoft-cp1251") return "CP1251";
  if (name == "ISCII-DEVANAGARI") return "ISCII";
  return name;
}

}  // namespace

/// One hunspell dictionary with the conversions between the program's text and its encoding.
class Dictionary {
public:
  Dictionary(const fs::path& aff, const fs::path& dic) : hunspell_(aff.c_str(), dic.c_str()) {
    const std::string encoding = hunspell_.get_dict_encoding();
    // For a UTF-8 dictionary both converters stay null, and the conversion methods then pass the
    // text through without iconv.
    if (!IsUtf8Name(encoding)) {
      to_ = std::make_unique<Converter>(IconvName(encoding), "UTF-8");
      from_ = std::make_unique<Converter>("UTF-8", IconvName(encoding));
    }
  }

  std::optional<std::string> ToDictionary(std::u16string_view word) const {
    std::string utf8 = base::Utf16ToUtf8(word);
    if (!to_) return utf8;
    return to_->Convert(utf8);
  }
  // Gives an empty string when the conversion fails; Suggest leaves such entries out.
  std::u16string FromDictionary(const std::string& word) const {
    if (!from_) return base::Utf8ToUtf16(word);
    if (auto utf8 = from_->Convert(word)) return base::Utf8ToUtf16(*utf8);
    return {};
  }
  std::optional<std::string> Utf8ToDictionary(const std::string& utf8) const {
    if (!to_) return utf8;
    return to_->Convert(utf8);
  }

  // A word that cannot be written in the dictionary's encoding counts as wrong, since the
  // dictionary cannot contain it.
  bool Spell(std::u16string_view word) {
    auto w = ToDictionary(word);
    return w && hunspell_.spell(*w);
  }
  std::vector<std::u16string> Suggest(std::u16string_view word) {
    std::vector<std::u16string> out;
    auto w = ToDictionary(word);
    if (!w) return out;
    for (const std::string& s : hunspell_.suggest(*w)) {
      std::u16string u = FromDictionary(s);
      if (!u.empty()) out.push_back(std::move(u));
    }
    return out;
  }
  // A user word that this dictionary's encoding cannot express is skipped for this dictionary
  // only; others may still take it.
  void AddUtf8(const std::string& utf8) {
    if (auto w = Utf8ToDictionary(utf8)) hunspell_.add(*w);
  }

private:
  Hunspell hunspell_;
  std::unique_ptr<Converter> to_, from_;
};

CSpeller& ApplicationSpeller() {
  static CSpeller speller;
  return speller;
}

}  // namespace spell

std::vector<fs::path> CSpeller::SystemDictionaryFolders() {
  return {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts"};
}

CSpeller::CSpeller() : CSpeller(SystemDictionaryFolders()) {}

// No file is touched here: DictionaryFor loads a dictionary when a word first needs it.
CSpeller::CSpeller(std::vector<fs::path> folders) : folders_(std::move(folders)) {}

// Only the provider is released; the user interface gets no endSpell from the destructor.
CSpeller::~CSpeller() { ReleaseProvider(); }

// ---- settings ----

void CSpeller::setPrimarySpellLanguage(std::int32_t language) { primary_ = language; }

void CSpeller::setUseUserDictionary(bool use) { useUserDictionary_ = use; }

void CSpeller::setUserDictionaryName(const fs::path& path) { userDictionary_ = path; }

bool CSpeller::IsSpellDictionaryPresent(std::int32_t language) {
  // Asked for every word (the settings' spelling language): the folders are looked at once per check.
  if (auto it = present_.find(language); it != present_.end()) return it->second;
  const std::string_view locale = spell::LocaleName(language);
  bool present = false;
  if (!locale.empty()) {
    const std::string name(locale);
    // Both files must be in the same folder: an .aff in one and a .dic in another do not make a
    // dictionary.
    for (const fs::path& folder : folders_)
      if (spell::IsPlainFile(folder / (name + ".aff")) && spell::IsPlainFile(folder / (name + ".dic"))) {
        present = true;
        break;
      }
  }
  present_[language] = present;
  return present;
}

std::int32_t CSpeller::GetDefaultLang() { return ::GetDefaultLang(); }

std::vector<std::u16string> CSpeller::enumSpellLanguages() {
  // Forgets the earlier answers, so that dictionaries installed or removed since then show in the
  // list.
  present_.clear();
  // One entry more than the last number, so a language's number is its index. Entry 3 stays empty
  // because that number has no locale name.
  std::vector<std::u16string> names(spell::kLastLanguage + 1);
  for (std::int32_t l = spell::kFirstLanguage; l <= spell::kLastLanguage; ++l)
    if (IsSpellDictionaryPresent(l)) names[static_cast<std::size_t>(l)] = spell::LanguageDisplayName(l);
  return names;
}

// ---- words ----

spell::Dictionary* CSpeller::DictionaryFor(std::int32_t language) {
  // Replaced before the map is searched, so 0 and the primary language share one loaded
  // dictionary.
  if (language == 0) language = primary_;
  // The map owns the dictionary and the pointer may be null. It is valid until LoadUserWords
  // clears the map, so callers use it at once and do not keep it.
  if (auto it = dictionaries_.find(language); it != dictionaries_.end()) return it->second.get();
  const std::string_view locale = spell::LocaleName(language);
  std::unique_ptr<spell::Dictionary> made;
  if (!locale.empty()) {
    const std::string name(locale);
    for (const fs::path& folder : folders_) {
      const fs::path aff = folder / (name + ".aff"), dic = folder / (name + ".dic");
      if (spell::IsPlainFile(aff) && spell::IsPlainFile(dic)) {
        made = std::make_unique<spell::Dictionary>(aff, dic);
        // A dictionary loaded in the middle of a check gets the words added so far; AddUserWord
        // reaches only those already loaded.
        for (const std::string& w : userWords_) made->AddUtf8(w);
        break;
      }
    }
  }
  // A language without a dictionary is remembered as such, so it is looked for once.
  spell::Dictionary* raw = made.get();
  dictionaries_[language] = std::move(made);
  return raw;
}

bool CSpeller::CheckWord(std::u16string_view word, std::int32_t language) {
  spell::Dictionary* d = DictionaryFor(language);
  if (!d || word.empty()) return true;
  if (d->Spell(word)) return true;
  // Apostrophes that open or close the word are quotation marks or a plural's possessive
  // ("students'"): the word inside them is checked, as hunspell's own reader does.
  auto isApostrophe = [](char16_t c) { return c == u'\'' || c == u'\u2019'; };
  std::u16string_view inner = word;
  while (!inner.empty() && isApostrophe(inner.front())) inner.remove_prefix(1);
  while (!inner.empty() && isApostrophe(inner.back())) inner.remove_suffix(1);
  // The sizes differ only when an apostrophe was removed, which saves a second look at the same
  // text. "students'" is looked up as "students"; a rejected word made only of apostrophes stays
  // wrong.
  return inner.size() != word.size() && !inner.empty() && d->Spell(inner);
}

std::vector<std::u16string> CSpeller::Suggest(std::u16string_view word, std::int32_t language) {
  spell::Dictionary* d = DictionaryFor(language);
  if (!d || word.empty()) return {};
  return d->Suggest(word);
}

void CSpeller::LoadUserWords() {
  std::vector<std::string> words;
  // With the user dictionary switched off or unnamed the list is empty, so words from an earlier
  // check are dropped by the comparison below.
  if (useUserDictionary_ && !userDictionary_.empty()) words = spell::ReadUserDictionary(userDictionary_).words;
  // An unchanged list keeps the loaded dictionaries and spares reading their files again.
  if (words != userWords_) {
    // hunspell forgets no word it was given: the dictionaries are made again with the new list.
    dictionaries_.clear();
    userWords_ = std::move(words);
  }
}

bool CSpeller::AddUserWord(std::u16string_view word) {
  const std::string utf8 = base::Utf16ToUtf8(word);
  if (utf8.empty()) return false;
  // The word is taken into memory before the file is tried, so a failed write does not make it
  // wrong again in the running check.
  userWords_.push_back(utf8);
  // Languages remembered as having no dictionary are null entries in this map.
  for (auto& [language, d] : dictionaries_)
    if (d) d->AddUtf8(utf8);
  if (userDictionary_.empty()) return false;
  std::error_code error;
  return spell::AppendUserWord(userDictionary_, utf8, error);
}

// ---- the check ----

void CSpeller::ReleaseProvider() {
  if (CSpellTextProviderBase* p = provider_) {
    // Cleared before Release, because the provider deletes itself there: a call that comes back
    // into the speller must find no provider and cannot release it twice.
    provider_ = nullptr;
    p->Release();
  }
}

void CSpeller::setTextProvider(CSpellTextProviderBase* provider) {
  // Without this test, setting the same provider again would release it and then store a pointer
  // to a deleted object.
  if (provider == provider_) return;
  // A check belongs to its provider: replacing the provider ends it.
  if (isInSpell()) endSpell();
  ReleaseProvider();
  provider_ = provider;
}

void CSpeller::endSpell() {
  // Read before the state changes: an idle speller still lets go of its provider, but the user
  // interface is told only of a check that really ended.
  const bool wasRunning = isInSpell();
  state_ = State::Idle;
  wrong_ = {};
  ReleaseProvider();
  if (wasRunning && ui_) ui_->endSpell();
}

bool CSpeller::beginSpell() {
  if (!provider_) return false;
  present_.clear();
  state_ = State::Idle;
  wrong_ = {};
  ignoreAll_.clear();
  LoadUserWords();
  // When Begin fails the state stays Idle and the provider is kept, so the caller may try again or
  // replace it.
  if (!provider_->Begin()) return false;
  state_ = State::Begun;
  return true;
}

void CSpeller::doSpell() {
  // Only a check just begun starts here; one that waits for the user goes on through the choice
  // methods.
  if (state_ != State::Begun) return;
  state_ = State::Checking;
  Run();
}

void CSpeller::Run() {
  if (running_) return;  // a choice made inside onWrongWord: the loop below goes on by itself
  running_ = true;
  while (state_ == State::Checking && provider_) {
    SpellItem item;
    const std::int32_t result = provider_->GetNextWord(item);
    // GetNextWord may itself have ended the check or removed the provider; the item must not be
    // read then, as its characters belong to the provider.
    if (state_ != State::Checking || !provider_) break;
    if (result != spell_result::kWord) {
      Finish();
      break;
    }
    if (!item.word || !*item.word) continue;
    // The provider's characters live until its next call; the check keeps its own copy.
    std::u16string word(item.word);
    // "Ignore all" compares exact text: ignoring "Teh" does not cover "teh".
    if (ignoreAll_.count(word) || CheckWord(word, item.language)) continue;
    wrong_ = {};
    wrong_.word = word;
    // The user interface gets the real language number, not the 0 that stands for the primary
    // language.
    wrong_.language = item.language == 0 ? primary_ : item.language;
    wrong_.suggestions = Suggest(word, item.language);
    std::int32_t start = -1, length = 0;
    // Only S_OK is taken as an answer. Otherwise start keeps its -1 and the sentence is emptied,
    // in case the provider had already written to it.
    if (provider_->GetWordContext(wrong_.sentence, start, length) == S_OK) {
      wrong_.start = start;
      wrong_.length = length;
    } else {
      wrong_.sentence.clear();
    }
    // Set before the call, so that a choice made inside onWrongWord is accepted. Resume then sets
    // Checking, the nested Run returns at once, and this loop fetches the next word.
    state_ = State::Waiting;
    if (ui_) ui_->onWrongWord(wrong_);
    // Still Waiting means no choice was made yet: the loop is left, and a later choice enters Run
    // again through Resume. If the check was ended inside the callback, the loop condition stops
    // it.
    if (state_ == State::Waiting) break;
  }
  running_ = false;
}

void CSpeller::Finish() {
  if (provider_) provider_->ReturnToStart();
  state_ = State::Idle;
  wrong_ = {};
  // The pane is told while the provider is still there; it is released afterwards.
  if (ui_) ui_->endSpell();
  ReleaseProvider();
}

void CSpeller::Resume() {
  state_ = State::Checking;
  Run();
}

bool CSpeller::Ignore() {
  if (state_ != State::Waiting) return false;
  Resume();
  return true;
}

bool CSpeller::IgnoreAll() {
  if (state_ != State::Waiting) return false;
  // Done before Resume, because the resumed loop overwrites wrong_ at the next wrong word.
  ignoreAll_.insert(wrong_.word);
  Resume();
  return true;
}

bool CSpeller::Change(std::u16string_view replacement) {
  if (state_ != State::Waiting || !provider_) return false;
  // The copy supplies the terminating zero that the provider needs. It also keeps the text alive
  // if the view points into the waiting word's suggestions, which are cleared when the check ends.
  const std::u16string text(replacement);
  provider_->ReplaceWord(SpellReplacement{text.c_str()});
  // The provider may have ended the check during the replacement; resuming then would set an ended
  // check back to Checking.
  if (state_ == State::Waiting) Resume();
  return true;
}

bool CSpeller::ChangeAll(std::u16string_view replacement) {
  if (state_ != State::Waiting || !provider_) return false;
  const std::u16string text(replacement);
  provider_->ReplaceAll(SpellReplacement{text.c_str()});
  if (state_ == State::Waiting) Resume();
  return true;
}

bool CSpeller::Delete() {
  if (state_ != State::Waiting || !provider_) return false;
  provider_->DeleteWord();
  if (state_ == State::Waiting) Resume();
  return true;
}

bool CSpeller::AddToDictionary() {
  if (state_ != State::Waiting) return false;
  // AddUserWord also answers false when no user dictionary is named; the message then shows an
  // empty path.
  if (!AddUserWord(wrong_.word))
    base::DoMessageBox(spell::strings::kUserDictionaryNotWritten, base::MessageButtons::Ok, base::MessageIcon::Warning,
                       {userDictionary_.u16string()});
  // If the check was ended while the message was shown, there is nothing left to resume.
  if (state_ == State::Waiting) Resume();
  return true;
}
