#pragma once
// Checks of the packages this program writes, read with libzip, pugixml and xmllint (never with our
// own reader): every XML part against the schemas of its root element, no markup-compatibility
// markup, every relationship target present; and what LibreOffice made of a package (the slides of
// its ODP, the pages and words of its PDF).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace roundtrip {

namespace fs = std::filesystem;

/// One entry of a package: its name without the leading slash and its expanded bytes.
struct Part {
  std::string name;
  std::string bytes;
};
std::vector<Part> ReadPackage(const fs::path& file);

/// The namespace URI and local name of an XML part's root element ("" when it is no XML).
struct Root {
  std::string ns, local;
};
Root RootOf(const std::string& bytes);

/// The schema checks of many packages at once: parts are gathered by the schema their root
/// element's namespace asks for and each schema is run once over all its parts.
class SchemaChecks {
 public:
  /// `schemas` is the shared folder's schemas/; `scratch` takes the unpacked parts and the wrappers.
  SchemaChecks(fs::path schemas, fs::path scratch);
  /// Unpacks the XML parts of a package written by us and queues each under its schema; a part
  /// whose root has no schema here is reported at once. Returns the problems found without xmllint
  /// (markup compatibility, relationship targets, unknown roots), one a line, "" when none.
  std::string Add(const fs::path& package, const std::string& label);
  /// Runs xmllint: "" when every queued part validates, else one line per failing part with its
  /// first messages.
  std::string Validate();
  std::size_t PartCount() const { return parts_; }

 private:
  fs::path WrapperFor(const std::string& ns);
  fs::path schemas_, scratch_;
  std::map<std::string, fs::path> wrappers_;          // namespace → wrapper schema
  std::map<fs::path, std::vector<fs::path>> queued_;  // wrapper → files
  std::map<fs::path, std::string> labels_;            // file → "package: part"
  std::size_t parts_ = 0, packages_ = 0;
};

/// The relationship targets of a package that are neither external nor an entry of it, as
/// "source → target" lines.
std::vector<std::string> MissingTargets(const std::vector<Part>& parts);

/// The slides of an ODP and how many of them are hidden; {-1, -1} when it has no content.xml.
struct OdpSlides {
  int slides = -1, hidden = -1;
};
OdpSlides CountOdpSlides(const fs::path& odp);

/// The pages of a PDF (pdfinfo), -1 when it cannot be read.
int PdfPages(const fs::path& pdf);

/// The words of each page of a PDF (pdftotext), sorted, by 1-based page.
std::map<int, std::vector<std::string>> PdfWords(const fs::path& pdf);

/// The words of `expected` that `actual` lacks, counted as multisets.
std::vector<std::string> MissingWords(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

}  // namespace roundtrip
