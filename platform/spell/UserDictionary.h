#pragma once
// The user dictionary ("USER.LEX"): a UTF-8 file of one word per line, readable by hunspell as a
// personal dictionary. The file comes from outside: reading takes what is sane of it (lines that are
// valid UTF-8 and of word length, up to a limit of words) and never follows it into a device or a
// pipe; adding a word writes the whole file anew beside the old one and renames it over it, so a
// failure leaves the old file as it was.
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace spell {

/// What reading a user dictionary gave.
struct UserDictionaryContents {
  std::vector<std::string> words;  ///< UTF-8, in file order, without line ends
  std::size_t skippedLines = 0;    ///< lines left out (not UTF-8, too long)
  bool truncated = false;          ///< the file went past the size limit; the rest was not read
  bool opened = false;             ///< false for a missing or unreadable file, or one that is no plain file
};

/// Limits of a sane user dictionary.
constexpr std::size_t kMaxUserWordBytes = 256;
constexpr std::size_t kMaxUserDictionaryBytes = 16u << 20;

/// Reads the words of the file: a byte-order mark is skipped, CR LF ends lines like LF, empty lines
/// and lines that are not valid UTF-8 or longer than kMaxUserWordBytes are skipped.
UserDictionaryContents ReadUserDictionary(const std::filesystem::path& path);

/// Appends the word (UTF-8, one line) to the file: the old bytes are copied as they are, followed by
/// a line end when the last line had none, then the word and LF; the new file replaces the old one
/// only when it was written whole. A missing file (and its folder) is created. False with the reason
/// in `error` when the file could not be written.
bool AppendUserWord(const std::filesystem::path& path, const std::string& word, std::error_code& error);

/// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace spell
