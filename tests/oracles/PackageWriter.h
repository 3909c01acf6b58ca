#pragma once
// Packages written as XML text by the tests themselves, over libzip directly (never through
// platform/opc), so that a check of our reader never reads what our own writer made.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace oracles {

class PackageWriter {
 public:
  /// A part (or any entry): `name` without the leading slash ("ppt/slides/slide1.xml"), the bytes as
  /// they are stored. A later Add of the same name replaces the earlier one.
  void Add(const std::string& name, std::string bytes);
  /// Content types: a Default for an extension, an Override for a part ("/ppt/presentation.xml").
  /// `[Content_Types].xml` is written from these unless it was added by hand.
  void AddDefault(const std::string& extension, const std::string& contentType);
  void AddOverride(const std::string& partName, const std::string& contentType);
  /// Writes the ZIP (entries deflated, in the order added, content types first). False with the
  /// reason in `error` when it could not.
  bool Write(const std::filesystem::path& file, std::string* error = nullptr) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
  std::map<std::string, std::string> defaults_, overrides_;
};

/// A presentation in the fewest parts that other programs open: presentation, one master, one
/// blank layout, a theme (Office colours, Liberation Sans/Carlito fonts) and one slide per entry of
/// `slides`. Each entry is XML put into the slide's `p:spTree` after its group properties (shapes,
/// pictures ...); the namespaces p, a and r are declared on the slide root. `media` adds entries
/// ("ppt/media/image1.png" → bytes) with the Default content type of their extension; a slide
/// refers to one through `slideRels[i]`, extra Relationship elements for slide i+1.
struct DeckSpec {
  long long cx = 9144000, cy = 6858000;  ///< slide size in EMU (10 x 7.5 in)
  std::vector<std::string> slides;
  std::vector<std::string> slideRels;
  std::map<std::string, std::string> media;
  std::string background;  ///< optional `p:bg` XML for every slide ("" = the master's white)
};
PackageWriter MinimalPresentation(const DeckSpec& deck);
/// MinimalPresentation(deck) written to `file`; false with the reason in `error`.
bool WritePresentation(const std::filesystem::path& file, const DeckSpec& deck, std::string* error = nullptr);

}  // namespace oracles
