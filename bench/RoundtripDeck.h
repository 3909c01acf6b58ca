/*
 * Assembles the XML parts of a presentation package as strings, hands them to an
 * oracles::PackageWriter and has it write the file in one call at the end. WriteGeneratedDeck
 * drives it all: content types first, then the parts all slides share, then a loop that adds each
 * slide, its notes page and their relationship parts. The helpers in detail are pure string or
 * image builders without state, and what varies between slides is derived from the slide number,
 * so nothing is random. Parts refer to one another by relationship ids written by hand on both
 * sides: an id changed in a part's XML must change in its .rels part too.
 */
#pragma once
// The generated deck of the file benches: titles, bullets on two levels, a preset shape with a
// solid fill and text, a picture (three pictures shared by all slides) and a notes page on every
// slide, in a package with its master, layout, notes master and themes.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/oracles/PackageWriter.h"

namespace roundtrip_deck {
namespace detail {
// An XML declaration must be the very first thing in a part, so every part built here starts with
// this string.
inline const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
// Begins with a space because it is appended directly to an element name, as in "p:presentation" +
// kNs, before the closing bracket.
inline const std::string kNs = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                        " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// Ends in a dot, ready for a suffix such as "theme+xml". The relationships content type belongs to
// the package family and is therefore spelled out where it is registered.
inline const std::string kCt = "application/vnd.openxmlformats-officedocument.";
// Ends in a slash; Rels appends the short type, so "slide" becomes ".../relationships/slide".
inline const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Ties the logical colours to theme slots, bg1 to lt1 for instance. Both masters carry it, while
// the layout, slides and notes pages defer to their master with masterClrMapping.
inline const std::string kClrMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
                            "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
                            "folHlink=\"folHlink\"/>";
// The group properties that must open every shape tree. They take shape id 1, so shapes are
// numbered from 2.
inline const std::string kGroup = "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>";

// Each entry is id, short type, target. Targets are relative to the folder of the part that owns
// the relationships, hence the "../" in those of masters and slides. Values are inserted without
// escaping and must already be valid in an XML attribute.
inline std::string Rels(const std::vector<std::array<std::string, 3>>& rels) {
  std::string x = kHead + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, type, target] : rels)
    x += "<Relationship Id=\"" + id + "\" Type=\"" + kRel + type + "\" Target=\"" + target + "\"/>";
  return x + "</Relationships>";
}

inline std::string Theme() {
  // Wraps one RGB value in its colour slot: c("dk1", "000000") gives a dk1 element holding an
  // srgbClr of 000000.
  auto c = [](const char* n, const char* v) { return std::string("<a:") + n + "><a:srgbClr val=\"" + v + "\"/></a:" + n + ">"; };
  // phClr is filled in by whatever refers to the style. The master's background reference passes
  // bg1, which the colour map turns into lt1, FFFFFF, so slides get a white background.
  const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  const std::string line = "<a:ln w=\"9525\">" + fill + "</a:ln>";
  const std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
  const std::string font = "<a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
  // The format wants the twelve colours in this order and at least three entries in each of the
  // fill, line, effect and background lists, which is why identical entries are repeated.
  return kHead + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Bench\"><a:themeElements>"
         "<a:clrScheme name=\"Bench\">" + c("dk1", "000000") + c("lt1", "FFFFFF") + c("dk2", "1F497D") + c("lt2", "EEECE1") +
         c("accent1", "4F81BD") + c("accent2", "C0504D") + c("accent3", "9BBB59") + c("accent4", "8064A2") +
         c("accent5", "4BACC6") + c("accent6", "F79646") + c("hlink", "0000FF") + c("folHlink", "800080") +
         "</a:clrScheme><a:fontScheme name=\"Bench\"><a:majorFont>" + font + "</a:majorFont><a:minorFont>" + font +
         "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Bench\"><a:fillStyleLst>" + fill + fill + fill +
         "</a:fillStyleLst><a:lnStyleLst>" + line + line + line + "</a:lnStyleLst><a:effectStyleLst>" + effect + effect +
         effect + "</a:effectStyleLst><a:bgFillStyleLst>" + fill + fill + fill +
         "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// A coloured block with an 8 pixel white margin on each side: 8 + 80 + 8 = 96 across and 8 + 56 +
// 8 = 72 down.
inline std::string Picture(const QColor& colour) {
  QImage image(96, 72, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(8, 8, 80, 56, colour);
  // Painting has to be finished before the image is encoded below.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
  // string conversion would stop.
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The empty spPr makes the shape inherit its frame from the placeholder it matches higher up,
// through the `ph` element. An empty `body` leaves out the text altogether, as the layout and
// notes master do.
inline std::string Placeholder(int id, const std::string& name, const std::string& ph, const std::string& body) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
         "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:spPr/>" + body + "</p:sp>";
}

// One paragraph with a single run per string. A negative level omits the paragraph properties;
// zero is already the first level. Text goes in unescaped, so an ampersand or angle bracket would
// break the part, and the list must not be empty because a text body needs at least one paragraph.
inline std::string TextBody(const std::vector<std::string>& paragraphs, int level = -1) {
  std::string x = "<p:txBody><a:bodyPr/><a:lstStyle/>";
  for (const auto& p : paragraphs)
    x += "<a:p>" + (level >= 0 ? "<a:pPr lvl=\"" + std::to_string(level) + "\"/>" : std::string()) +
         "<a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>" + p + "</a:t></a:r></a:p>";
  return x + "</p:txBody>";
}

}  // namespace detail

/// A deck of `slides` slides: each a title, five bullets on two levels, a preset shape with a solid
/// fill and text, a picture (three pictures shared by all) and a notes page.
inline void WriteGeneratedDeck(const std::filesystem::path& file, int slides) {
  using namespace detail;
  oracles::PackageWriter w;
  // Defaults go by file extension and cover the .rels and PNG parts completely. XML parts with a
  // type of their own also need an override, keyed by the absolute part name with a leading slash,
  // which the names given to Add do not have.
  w.AddDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
  w.AddDefault("xml", "application/xml");
  w.AddDefault("png", "image/png");
  const std::string pml = kCt + "presentationml.";
  w.AddOverride("/ppt/presentation.xml", pml + "presentation.main+xml");
  w.AddOverride("/ppt/slideMasters/slideMaster1.xml", pml + "slideMaster+xml");
  w.AddOverride("/ppt/slideLayouts/slideLayout1.xml", pml + "slideLayout+xml");
  w.AddOverride("/ppt/notesMasters/notesMaster1.xml", pml + "notesMaster+xml");
  w.AddOverride("/ppt/theme/theme1.xml", kCt + "theme+xml");
  w.AddOverride("/ppt/theme/theme2.xml", kCt + "theme+xml");
  // The entry point of the package: readers follow this relationship to find the presentation
  // part.
  w.Add("_rels/.rels", Rels({{"rId1", "officeDocument", "ppt/presentation.xml"}}));

  std::string ids;
  std::vector<std::array<std::string, 3>> presRels = {
      {"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "theme", "theme/theme1.xml"},
      {"rId3", "notesMaster", "notesMasters/notesMaster1.xml"}};
  for (int i = 1; i <= slides; ++i) {
    // Slide ids start at 256, the lowest the format allows. Relationship ids start at rId11, clear
    // of rId1 to rId3 above; slide 1 is thus id 256 with rId11, and the next line must use the
    // same number.
    ids += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" + std::to_string(10 + i) + "\"/>";
    presRels.push_back({"rId" + std::to_string(10 + i), "slide", "slides/slide" + std::to_string(i) + ".xml"});
  }
  // The order of the child elements is fixed by the schema. Sizes are in EMU, 914400 to the inch,
  // so the slide is 10 by 7.5 inches. Master ids start at 2147483648, and the layout takes the
  // next number because masters and layouts share one id range.
  w.Add("ppt/presentation.xml", kHead + "<p:presentation" + kNs +
                                    "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                                    "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId3\"/></p:notesMasterIdLst><p:sldIdLst>" +
                                    ids + "</p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
  w.Add("ppt/_rels/presentation.xml.rels", Rels(presRels));
  w.Add("ppt/theme/theme1.xml", Theme());
  // The notes master needs a theme part of its own, even with the same content.
  w.Add("ppt/theme/theme2.xml", Theme());

  // Shared by master, layout and slides so that the inheritance matches: the title by its type,
  // the body by idx 1.
  const std::string title = "<p:ph type=\"title\"/>", body = "<p:ph idx=\"1\"/>";
  // Title and body get their frames here and nowhere else; layout and slides inherit them. The
  // body ends at 457200 + 5029200 = 5486400, which leaves the column from 5715000 free for each
  // slide's shape and picture.
  w.Add("ppt/slideMasters/slideMaster1.xml",
        kHead + "<p:sldMaster" + kNs + "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>" +
            kGroup +
            "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + title +
            "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"274638\"/><a:ext cx=\"8229600\" cy=\"1143000\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>" + TextBody({"Title"}) + "</p:sp>"
            "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Body\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + body +
            "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"1600200\"/><a:ext cx=\"5029200\" cy=\"4525963\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>" + TextBody({"Text"}) + "</p:sp>"
            "</p:spTree></p:cSld>" + kClrMap +
            "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>");
  w.Add("ppt/slideMasters/_rels/slideMaster1.xml.rels",
        Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rId2", "theme", "../theme/theme1.xml"}}));
  w.Add("ppt/slideLayouts/slideLayout1.xml", kHead + "<p:sldLayout" + kNs + " type=\"obj\"><p:cSld name=\"Title and Content\"><p:spTree>" +
                                                  kGroup + Placeholder(2, "Title", title, "") + Placeholder(3, "Body", body, "") +
                                                  "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>");
  // Master and layout point at each other; the master lists the layout and the layout names its
  // master.
  w.Add("ppt/slideLayouts/_rels/slideLayout1.xml.rels", Rels({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}));
  w.Add("ppt/notesMasters/notesMaster1.xml",
        kHead + "<p:notesMaster" + kNs + "><p:cSld><p:spTree>" + kGroup + Placeholder(2, "Notes", "<p:ph type=\"body\" idx=\"1\"/>", "") +
            "</p:spTree></p:cSld>" + kClrMap + "</p:notesMaster>");
  w.Add("ppt/notesMasters/_rels/notesMaster1.xml.rels", Rels({{"rId1", "theme", "../theme/theme2.xml"}}));

  const QColor colours[3] = {QColor(200, 60, 40), QColor(40, 140, 60), QColor(40, 80, 200)};
  // Stored once each, however many slides there are; slides link to them by number.
  for (int k = 1; k <= 3; ++k) w.Add("ppt/media/image" + std::to_string(k) + ".png", Picture(colours[k - 1]));
  const char* presets[] = {"rect", "ellipse", "roundRect", "star5", "rightArrow", "hexagon", "cloud", "heart"};
  for (int i = 1; i <= slides; ++i) {
    const std::string n = std::to_string(i);
    w.AddOverride("/ppt/slides/slide" + n + ".xml", pml + "slide+xml");
    w.AddOverride("/ppt/notesSlides/notesSlide" + n + ".xml", pml + "notesSlide+xml");
    // Slide 1 gets presets[1], the ellipse, in accent2; slide 8 wraps round to the rectangle. With
    // eight presets and six accents, a combination returns after 24 slides. The modulus 8 must
    // match the length of `presets`.
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Shape\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"5715000\" "
        "y=\"1600200\"/><a:ext cx=\"2971800\" cy=\"2057400\"/></a:xfrm><a:prstGeom prst=\"" + std::string(presets[i % 8]) +
        "\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val=\"accent" + std::to_string(1 + i % 6) +
        "\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"1F3864\"/></a:solidFill></a:ln></p:spPr>" +
        TextBody({"Shape " + n}) + "</p:sp>";
    // The same text on every slide: rId2 is resolved by the slide's own relationships, which
    // choose the image. The frame keeps the 4 to 3 ratio of the 96 by 72 picture.
    const std::string picture =
        "<p:pic><p:nvPicPr><p:cNvPr id=\"5\" name=\"Picture\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/>"
        "</p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
        "<a:off x=\"5715000\" y=\"3886200\"/><a:ext cx=\"2971800\" cy=\"2228850\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
        "</a:prstGeom></p:spPr></p:pic>";
    // Written out here because TextBody gives all its paragraphs one level and no bold.
    std::string bullets = "<p:txBody><a:bodyPr/><a:lstStyle/>";
    // Levels run 0, 1, 0, 1, 0, and the comparison turns into "1" for the first bullet alone,
    // making it bold.
    for (int b = 0; b < 5; ++b)
      bullets += "<a:p><a:pPr lvl=\"" + std::to_string(b % 2) + "\"/><a:r><a:rPr lang=\"en-US\" b=\"" + std::to_string(b == 0) +
                 "\" dirty=\"0\"/><a:t>Point " + std::to_string(b + 1) + " of slide " + n +
                 ", a line of ordinary length</a:t></a:r></a:p>";
    bullets += "</p:txBody>";
    w.Add("ppt/slides/slide" + n + ".xml",
          kHead + "<p:sld" + kNs + "><p:cSld><p:spTree>" + kGroup + Placeholder(2, "Title " + n, title, TextBody({"Slide " + n + " of the generated deck"})) +
              Placeholder(3, "Content " + n, body, bullets) + shape + picture +
              "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    // rId2 must stay the image, since the picture embeds that id. The images rotate: slide 1 uses
    // image2, slide 2 image3, slide 3 image1.
    w.Add("ppt/slides/_rels/slide" + n + ".xml.rels",
          Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                {"rId2", "image", "../media/image" + std::to_string(1 + i % 3) + ".png"},
                {"rId3", "notesSlide", "../notesSlides/notesSlide" + n + ".xml"}}));
    w.Add("ppt/notesSlides/notesSlide" + n + ".xml",
          kHead + "<p:notes" + kNs + "><p:cSld><p:spTree>" + kGroup +
              Placeholder(2, "Notes " + n, "<p:ph type=\"body\" idx=\"1\"/>", TextBody({"Notes of slide " + n + ": what to say here."})) +
              "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>");
    // The notes page links back to its slide, matching the slide's rId3.
    w.Add("ppt/notesSlides/_rels/notesSlide" + n + ".xml.rels",
          Rels({{"rId1", "notesMaster", "../notesMasters/notesMaster1.xml"}, {"rId2", "slide", "../slides/slide" + n + ".xml"}}));
  }
  std::string error;
  // A failed write is thrown, so callers have to catch it if they mean to go on without the deck.
  if (!w.Write(file, &error)) throw std::runtime_error("cannot write the generated deck: " + error);
}

}  // namespace roundtrip_deck
