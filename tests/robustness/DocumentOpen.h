#pragma once
// The whole open of a presentation file as the robustness checks drive it: bytes or a file in, the
// document's own open, then (when it opened) a save and a second open of what was saved. And the
// package mutations of the mutation pass: parts cut short, bytes flipped, numbers replaced.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace robustness {

/// Registers what a document needs (drawing classes, presets, text bodies) and a message host that
/// shows nothing; safe to call again.
void PrepareModel();

struct Outcome {
  bool opened = false;
  bool saved = false;
  bool reopened = false;
};

/// Opens the file as a document; when it opens, saves it beside `scratch` and opens the save again.
Outcome OpenSaveReopen(const std::filesystem::path& file, const std::filesystem::path& scratch);
/// The same for bytes, written to a file in `scratch` named for the extension (".pptx" by default).
Outcome OpenBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& scratch,
                  const std::string& extension = ".pptx");

/// One ZIP entry as stored: its name and its expanded bytes.
struct Entry {
  std::string name;
  std::string bytes;
};
/// The entries of a ZIP archive (empty when it is none); entries that cannot be expanded are left out.
std::vector<Entry> ReadZip(const std::filesystem::path& file);
/// The entries written as a deflated ZIP archive.
std::string WriteZip(const std::vector<Entry>& entries);
/// The files under a folder as entries, named relative to it (the seed folders).
std::vector<Entry> ReadFolder(const std::filesystem::path& folder);

struct Mutation {
  enum class Kind { truncate, flip, number };
  Kind kind;
  std::size_t entry;    ///< index into the entries
  std::size_t at;       ///< the cut, the flipped byte, or the start of the number
  std::size_t length;   ///< the number's length
  std::uint8_t mask;    ///< the flip's bits
  std::string value;    ///< the number put in
  std::string Describe(const std::vector<Entry>& entries) const;
};

/// Every mutation of the full pass: each part cut at a quarter, a half and three quarters; `flips`
/// byte flips per part at positions and masks from `rng`; each numeric attribute value (the first
/// `numbersPerPart` of a part) replaced by 0, -1, 2^31 and 2^63.
std::vector<Mutation> AllMutations(const std::vector<Entry>& entries, std::size_t flips, std::size_t numbersPerPart,
                                   std::mt19937_64& rng);
/// The entries with the mutation applied.
std::vector<Entry> Apply(std::vector<Entry> entries, const Mutation& m);

}  // namespace robustness
