/*
 * Builds Office packages as ZIP files through libzip, from parts held in memory, and composes a
 * small PresentationML deck out of string pieces. Parts and content types are first collected in
 * the writer; nothing touches the disk until Write, which turns the collected types into the
 * content-types part and streams the entries out. MinimalPresentation fills a writer with a fixed
 * theme, one master, one layout and the caller's slides, and WritePresentation runs both steps.
 * The parts refer to each other by relationship ids and by path, so a renamed part or id must
 * change in every place that mentions it.
 */
#include "tests/oracles/PackageWriter.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace oracles {

// A second Add under the same name replaces the bytes but keeps the entry's original position, so
// names stay unique and archive order is the order of first insertion.
void PackageWriter::Add(const std::string& name, std::string bytes) {
  for (auto& [n, b] : entries_)
    if (n == name) {
      b = std::move(bytes);
      return;
    }
  entries_.emplace_back(name, std::move(bytes));
}

// Keyed by extension without the dot, as in "png"; a repeated extension takes the latest type.
void PackageWriter::AddDefault(const std::string& extension, const std::string& contentType) {
  defaults_[extension] = contentType;
}

// Part names here start with a slash, unlike the entry names given to Add: "/ppt/presentation.xml"
// describes the entry "ppt/presentation.xml".
void PackageWriter::AddOverride(const std::string& partName, const std::string& contentType) {
  overrides_[partName] = contentType;
}

namespace {

// Makes text fit for a double-quoted attribute. Apostrophes pass unchanged because the callers
// quote with double quotes, and the single pass over the input keeps an ampersand it has just
// produced from being escaped again.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// Returns false on failure and, when `error` is not null, puts the reason there; on success
// `error` is left untouched. Being const, it works on a local copy of the entries, so a writer can
// be extended and written again.
bool PackageWriter::Write(const std::filesystem::path& file, std::string* error) const {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::vector<std::pair<std::string, std::string>> entries;
  // A content-types part supplied by the caller wins outright: the registered defaults and
  // overrides are then not written at all.
  const bool ownTypes = std::any_of(entries_.begin(), entries_.end(),
                                    [](const auto& e) { return e.first == "[Content_Types].xml"; });
  if (!ownTypes) {
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (const auto& [ext, type] : defaults_)
      types += "<Default Extension=\"" + Escape(ext) + "\" ContentType=\"" + Escape(type) + "\"/>";
    for (const auto& [part, type] : overrides_)
      types += "<Override PartName=\"" + Escape(part) + "\" ContentType=\"" + Escape(type) + "\"/>";
    types += "</Types>";
    entries.emplace_back("[Content_Types].xml", std::move(types));
  }
  // Whether generated or supplied, the content-types part ends up as the first entry; the others
  // keep their order.
  for (const auto& e : entries_) {
    if (e.first == "[Content_Types].xml")
      entries.insert(entries.begin(), e);
    else
      entries.push_back(e);
  }

  std::error_code ec;
  // The result of the removal is ignored, since an absent file is the normal case and zip_open
  // reports a path that cannot be used. Once it has succeeded, a later failure leaves no earlier
  // package behind to be mistaken for the new one.
  std::filesystem::remove(file, ec);
  int code = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) return fail("cannot create " + file.string());
  for (const auto& [name, bytes] : entries) {
    // libzip reads the buffer at zip_close: `entries` lives until then.
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (!src) {
      zip_discard(zip);
      return fail("cannot add " + name);
    }
    const zip_int64_t index = zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // libzip takes ownership of the source only when zip_file_add succeeds, so this path has to
      // free it.
      zip_source_free(src);
      // Copied into a string first, because the text belongs to the archive handle that
      // zip_discard destroys.
      const std::string why = zip_strerror(zip);
      zip_discard(zip);
      return fail("cannot add " + name + ": " + why);
    }
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    // One fixed time for every entry, so that one package gives the same bytes on every run (and
    // the oracles' cache, keyed by content, serves it).
    zip_file_set_mtime(zip, zip_uint64_t(index), 946684800, 0);
  }
  // The data is compressed and written here, so errors such as a full disk first show up at this
  // point. A failed zip_close leaves the handle open, hence the discard.
  if (zip_close(zip) != 0) {
    const std::string why = zip_strerror(zip);
    zip_discard(zip);
    return fail("cannot write " + file.string() + ": " + why);
  }
  return true;
}

namespace {

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Starts with a space so that it can directly follow an element name.
constexpr const char* kNs =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends with a dot; callers append the rest, such as "slide+xml".
constexpr const char* kCt = "application/vnd.openxmlformats-officedocument.presentationml.";

// Joins ready-made elements. An empty string adds nothing, which the slide loop relies on for
// slides without extra relationships.
std::string Rels(const std::vector<std::string>& relationships) {
  std::string out = std::string(kHead) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& r : relationships) out += r;
  return out + "</Relationships>";
}

// `type` is only the last segment of the type URI, such as "slide". Arguments are inserted
// unescaped, and a target is relative to the folder of the part that owns the relationships.
std::string Rel(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelNs + "/" + type + "\" Target=\"" + target + "\"/>";
}

// The group properties that must open a shape tree. They use shape id 1, so shapes placed after
// them need other ids.
const char* kEmptyTree =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

std::string Theme() {
  // Slots must appear in the schema's order: dark and light pairs, six accents, then the two link
  // colours.
  auto colour = [](const char* name, const char* rgb) {
    return std::string("<a:") + name + "><a:srgbClr val=\"" + rgb + "\"/></a:" + name + ">";
  };
  std::string t = std::string(kHead) +
                  "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Oracle\">"
                  "<a:themeElements><a:clrScheme name=\"Office\">"
                  "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>" +
                  colour("dk2", "44546A") + colour("lt2", "E7E6E6") + colour("accent1", "4472C4") +
                  colour("accent2", "ED7D31") + colour("accent3", "A5A5A5") + colour("accent4", "FFC000") +
                  colour("accent5", "5B9BD5") + colour("accent6", "70AD47") + colour("hlink", "0563C1") +
                  colour("folHlink", "954F72") +
                  "</a:clrScheme><a:fontScheme name=\"Oracle\">"
                  "<a:majorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
                  "<a:minorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
                  "</a:fontScheme><a:fmtScheme name=\"Oracle\"><a:fillStyleLst>";
  // The format scheme needs at least three entries in each of its style lists. phClr stands for
  // the colour given by the shape's style reference.
  for (int i = 0; i < 3; ++i) t += "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  t += "</a:fillStyleLst><a:lnStyleLst>";
  // Widths are in EMU, 12700 to the point: 0.5, 1 and 1.5 pt.
  for (int w : {6350, 12700, 19050})
    t += "<a:ln w=\"" + std::to_string(w) + "\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
  t += "</a:lnStyleLst><a:effectStyleLst>";
  for (int i = 0; i < 3; ++i) t += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  t += "</a:effectStyleLst><a:bgFillStyleLst>";
  for (int i = 0; i < 3; ++i) t += "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  t += "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
  return t;
}

}  // namespace

// Returns the writer unwritten, so a caller can still add parts or replace one by adding the same
// name before calling Write.
PackageWriter MinimalPresentation(const DeckSpec& deck) {
  PackageWriter w;
  w.AddDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
  w.AddDefault("xml", "application/xml");
  for (const auto& [name, bytes] : deck.media) {
    // "ppt/media/a.png" gives "png". Files sharing an extension set the same default again.
    const std::string ext = name.substr(name.rfind('.') + 1);
    const std::string type = ext == "png"              ? "image/png"
                             : ext == "jpeg" || ext == "jpg" ? "image/jpeg"
                             : ext == "emf"            ? "image/x-emf"
                             : ext == "wmf"            ? "image/x-wmf"
                             : ext == "gif"            ? "image/gif"
                                                       : "application/octet-stream";
    w.AddDefault(ext, type);
  }
  w.AddOverride("/ppt/presentation.xml", std::string(kCt) + "presentation.main+xml");
  w.AddOverride("/ppt/slideMasters/slideMaster1.xml", std::string(kCt) + "slideMaster+xml");
  w.AddOverride("/ppt/slideLayouts/slideLayout1.xml", std::string(kCt) + "slideLayout+xml");
  w.AddOverride("/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml");

  w.Add("_rels/.rels", Rels({Rel("rId1", "officeDocument", "ppt/presentation.xml")}));

  std::vector<std::string> presRels{Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml"),
                                    Rel("rId2", "theme", "theme/theme1.xml")};
  std::string ids;
  for (std::size_t i = 0; i < deck.slides.size(); ++i) {
    // Slide numbers count from 1 and relationship ids from 10, clear of rId1 and rId2 above. The
    // first slide is slide1.xml with rId10 and slide id 256, the lowest the format allows.
    const std::string n = std::to_string(i + 1), rid = "rId" + std::to_string(i + 10);
    presRels.push_back(Rel(rid, "slide", "slides/slide" + n + ".xml"));
    ids += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"" + rid + "\"/>";
  }
  w.Add("ppt/_rels/presentation.xml.rels", Rels(presRels));
  // The slide list is left out entirely for a deck without slides. The master id is 2^31, and the
  // layout's id in the master is one higher because the two share one id space.
  w.Add("ppt/presentation.xml", std::string(kHead) + "<p:presentation" + kNs +
                                    "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>" +
                                    (ids.empty() ? "" : "<p:sldIdLst>" + ids + "</p:sldIdLst>") + "<p:sldSz cx=\"" +
                                    std::to_string(deck.cx) + "\" cy=\"" + std::to_string(deck.cy) +
                                    "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");

  // Layout and slides defer to this mapping, so bg1 resolves to the theme's white and tx1 to its
  // black.
  const std::string colourMap =
      "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
      "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
      "folHlink=\"folHlink\"/>";
  w.Add("ppt/slideMasters/slideMaster1.xml",
        std::string(kHead) + "<p:sldMaster" + kNs +
            "><p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>"
            "<p:spTree>" + kEmptyTree + "</p:spTree></p:cSld>" + colourMap +
            "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>");
  // rId1 must match the id in the master's layout list; the theme is found through its
  // relationship type alone.
  w.Add("ppt/slideMasters/_rels/slideMaster1.xml.rels",
        Rels({Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), Rel("rId2", "theme", "../theme/theme1.xml")}));
  w.Add("ppt/slideLayouts/slideLayout1.xml",
        std::string(kHead) + "<p:sldLayout" + kNs + " type=\"blank\" preserve=\"1\"><p:cSld name=\"Blank\"><p:spTree>" +
            kEmptyTree + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>");
  w.Add("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
        Rels({Rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")}));
  w.Add("ppt/theme/theme1.xml", Theme());

  for (std::size_t i = 0; i < deck.slides.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    w.AddOverride("/ppt/slides/slide" + n + ".xml", std::string(kCt) + "slide+xml");
    // The background has to precede the shape tree. Slide content is inserted as raw XML after the
    // group properties, so it must be well-formed and use only the prefixes a, r and p unless it
    // declares others.
    w.Add("ppt/slides/slide" + n + ".xml", std::string(kHead) + "<p:sld" + kNs + "><p:cSld>" + deck.background +
                                               "<p:spTree>" + kEmptyTree + deck.slides[i] +
                                               "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    // `slideRels` may be shorter than `slides`; the remaining slides get only their layout. Extra
    // relationships must avoid rId1, which the layout takes.
    std::string extra = i < deck.slideRels.size() ? deck.slideRels[i] : std::string();
    w.Add("ppt/slides/_rels/slide" + n + ".xml.rels",
          Rels({Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), extra}));
  }
  // Media names are full entry paths, used as given, and must agree with the targets in
  // `slideRels`.
  for (const auto& [name, bytes] : deck.media) w.Add(name, bytes);
  return w;
}

bool WritePresentation(const std::filesystem::path& file, const DeckSpec& deck, std::string* error) {
  return MinimalPresentation(deck).Write(file, error);
}

}  // namespace oracles
