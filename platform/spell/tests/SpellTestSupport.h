#pragma once
// Small hunspell dictionaries written by the tests, and a text provider and a user interface that
// script a check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/spell/Speller.h"

namespace spelltest {

/// Writes <folder>/<locale>.aff and .dic holding the words (bytes as given, with the encoding named).
inline void WriteDictionary(const std::filesystem::path& folder, const std::string& locale,
                            const std::vector<std::string>& words, const std::string& encoding = "UTF-8") {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / (locale + ".aff"), std::ios::binary) << "SET " << encoding << "\nTRY esiaénrtolcdugmfphbyvkw\n";
  std::ofstream dic(folder / (locale + ".dic"), std::ios::binary);
  dic << words.size() << "\n";
  for (const auto& w : words) dic << w << "\n";
}

/// The words of a list of texts, handed out one by one; records what the speller did.
class ScriptedProvider final : public CSpellTextProviderBase {
public:
  explicit ScriptedProvider(std::vector<std::u16string> words, std::vector<std::string>* log = nullptr)
      : words_(std::move(words)), log_(log) {}
  bool beginResult = true;
  std::int32_t language = 1;
  /// A sentence for GetWordContext (none: E_NOTIMPL).
  std::u16string sentence;
  bool* released = nullptr;

  bool Begin() override {
    Log("Begin");
    index_ = -1;
    return beginResult;
  }
  bool ReturnToStart() override {
    Log("ReturnToStart");
    return true;
  }
  std::int32_t GetNextWord(SpellItem& item) override {
    if (++index_ >= static_cast<int>(words_.size())) return spell_result::kNoMoreWords;
    // A fresh buffer for every word, freed at the next call: the speller must keep a copy.
    buffer_ = std::make_unique<std::u16string>(words_[static_cast<std::size_t>(index_)]);
    item.word = buffer_->c_str();
    item.language = language;
    return spell_result::kWord;
  }
  HRESULT GetWordContext(std::u16string& s, std::int32_t& start, std::int32_t& length) override {
    if (sentence.empty()) return E_NOTIMPL;
    s = sentence;
    const std::size_t at = sentence.find(words_[static_cast<std::size_t>(index_)]);
    start = at == std::u16string::npos ? -1 : static_cast<std::int32_t>(at);
    length = static_cast<std::int32_t>(words_[static_cast<std::size_t>(index_)].size());
    return S_OK;
  }
  bool ReplaceWord(const SpellReplacement& r) override {
    Log("ReplaceWord " + Narrow(r.text));
    words_[static_cast<std::size_t>(index_)] = r.text;
    buffer_.reset();
    return true;
  }
  void ReplaceAll(const SpellReplacement& r) override {
    Log("ReplaceAll " + Narrow(r.text));
    const std::u16string old = words_[static_cast<std::size_t>(index_)];
    for (auto& w : words_)
      if (w == old) w = r.text;
    buffer_.reset();
  }
  bool DeleteWord() override {
    Log("DeleteWord");
    words_.erase(words_.begin() + index_);
    --index_;
    buffer_.reset();
    return true;
  }
  void Release() override {
    Log("Release");
    if (released) *released = true;
    delete this;
  }
  const std::vector<std::u16string>& Words() const { return words_; }

  static std::string Narrow(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s) out += static_cast<char>(*s < 0x80 ? *s : '?');
    return out;
  }

private:
  void Log(const std::string& s) {
    if (log_) log_->push_back(s);
  }
  std::vector<std::u16string> words_;
  std::vector<std::string>* log_;
  int index_ = -1;
  std::unique_ptr<std::u16string> buffer_;
};

/// A user interface that records the wrong words and answers each with a choice.
class ScriptedUi final : public CSpellUIProviderBase {
public:
  explicit ScriptedUi(CSpeller& speller) : speller_(speller) {}
  std::vector<SpellWrongWord> wrong;
  int ends = 0;
  /// The answer to a wrong word (none: the check waits).
  std::function<void(CSpeller&, const SpellWrongWord&)> answer = [](CSpeller& s, const SpellWrongWord&) { s.Ignore(); };
  void onWrongWord(const SpellWrongWord& w) override {
    wrong.push_back(w);
    if (answer) answer(speller_, w);
  }
  void endSpell() override { ++ends; }
  std::vector<std::u16string> Words() const {
    std::vector<std::u16string> out;
    for (const auto& w : wrong) out.push_back(w.word);
    return out;
  }

private:
  CSpeller& speller_;
};

}  // namespace spelltest
