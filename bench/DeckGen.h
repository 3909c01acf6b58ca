/*
 * Builds PresentationML packages in memory and writes them out with libzip, for benchmarks that
 * need decks of a chosen size. WriteDeck() makes the package parts and calls SlideXml() once per
 * slide for its text. The two share a convention on relationship ids: the picture in a slide
 * refers to rId2, which WriteDeck() defines in that slide's relationships. The output depends only
 * on the arguments, as the text is fixed and the picture bytes come from a generator with a
 * constant seed.
 */
#pragma once
// Generated presentations for the benchmarks: slides of dense text (shapes of paragraphs of
// formatted runs) and packages of such slides, with pictures when asked.
#include <zip.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace deckgen {

/// A slide of `shapes` text boxes, each of `paras` paragraphs of `runs` formatted runs.
inline std::string SlideXml(int index, int shapes = 6, int paras = 8, int runs = 4, bool picture = false) {
  std::string s =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
      R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)"
      R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>)"
      R"(<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>)";
  for (int k = 0; k < shapes; ++k) {
    // Ids must be unique within a slide: 1 is the shape tree's and the text boxes start at 2. The
    // picture below uses 99, so up to 97 shapes can be asked for together with a picture.
    std::string id = std::to_string(k + 2);
    s += R"(<p:sp><p:nvSpPr><p:cNvPr id=")" + id + R"(" name="TextBox )" + id +
         R"("/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=")" +
         std::to_string(457200 + k * 100000) + R"(" y=")" + std::to_string(300000 + k * 900000) +
         R"("/><a:ext cx="8229600" cy="830997"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)"
         R"(<a:noFill/></p:spPr><p:txBody><a:bodyPr wrap="square" rtlCol="0"><a:spAutoFit/></a:bodyPr><a:lstStyle/>)";
    for (int p = 0; p < paras; ++p) {
      s += R"(<a:p><a:pPr algn="l"/>)";
      // Bold alternates by (r + p) & 1, so paragraph 0 reads 0, 1, 0, 1 and paragraph 1 starts
      // with 1. Neighbouring runs therefore always differ in format and can't be merged into one.
      for (int r = 0; r < runs; ++r)
        s += R"(<a:r><a:rPr lang="en-US" sz="1800" b=")" + std::to_string((r + p) & 1) +
             R"(" dirty="0"><a:solidFill><a:srgbClr val="1F3864"/></a:solidFill><a:latin typeface="Calibri"/></a:rPr><a:t>)"
             "Slide " + std::to_string(index) + " text run " + std::to_string(r) + " of a dense paragraph. </a:t></a:r>";
      s += R"(<a:endParaRPr lang="en-US" sz="1800" dirty="0"/></a:p>)";
    }
    s += "</p:txBody></p:sp>";
  }
  // Needs an rId2 in the slide's relationships, so a caller who asks for the picture must write
  // that part too.
  if (picture)
    s += R"(<p:pic><p:nvPicPr><p:cNvPr id="99" name="Picture"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>)"
         R"(<p:blipFill><a:blip r:embed="rId2"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>)"
         R"(<p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm>)"
         R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>)";
  s += R"(</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>)";
  return s;
}

/// Writes a package of `slides` such slides (and one picture of `picture_bytes` per slide when not
/// zero) with its content types and relationships.
inline void WriteDeck(const std::filesystem::path& path, int slides, std::size_t picture_bytes = 0) {
  // Owns the bytes of each entry until the archive is closed, because libzip only keeps pointers
  // to them.
  std::vector<std::string> keep;
  // The vector must never reallocate: moving a short string moves its characters, and the pointers
  // given to libzip would dangle. There are 4 fixed parts and at most 3 per slide, so 2 slides
  // with pictures use 10 of the 16 places reserved. Anyone adding parts has to keep within this.
  keep.reserve(4 * static_cast<std::size_t>(slides) + 8);
  int err = 0;
  // ZIP_TRUNCATE drops whatever an existing file at this path held.
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open");
  auto add = [&](const std::string& name, std::string data, bool deflate = true) {
    keep.push_back(std::move(data));
    // The last argument, 0, leaves the buffer with the caller, so it is taken from `keep` after
    // the move and not from the parameter.
    zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
    zip_int64_t i = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1);
  };
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  std::string types =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
      R"(<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/>)";
  std::string pres_rels, ids;
  // One pass fills the three lists that must agree on each slide: its content type, its
  // relationship from the presentation and its place in the slide order. Slide ids start at 256
  // (255 + 1), the lowest the format allows.
  for (int i = 1; i <= slides; ++i) {
    std::string n = std::to_string(i);
    types += R"(<Override PartName="/ppt/slides/slide)" + n +
             R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slide+xml"/>)";
    pres_rels += R"(<Relationship Id="rId)" + n + R"(" Type=")" + rel + R"(slide" Target="slides/slide)" + n + R"(.xml"/>)";
    ids += R"(<p:sldId id=")" + std::to_string(255 + i) + R"(" r:id="rId)" + n + R"("/>)";
  }
  types += "</Types>";
  auto rels = [](const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
           body + "</Relationships>";
  };
  add("[Content_Types].xml", types);
  add("_rels/.rels", rels(R"(<Relationship Id="rId1" Type=")" + rel + R"(officeDocument" Target="ppt/presentation.xml"/>)"));
  add("ppt/presentation.xml",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:presentation xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:sldIdLst>)" +
          ids + R"(</p:sldIdLst><p:sldSz cx="9144000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/></p:presentation>)");
  add("ppt/_rels/presentation.xml.rels", rels(pres_rels));
  // The constant seed gives the same bytes on each run. The generator is shared by all slides, so
  // their pictures differ from one another.
  std::mt19937 rng(1);
  for (int i = 1; i <= slides; ++i) {
    std::string n = std::to_string(i);
    add("ppt/slides/slide" + n + ".xml", SlideXml(i, 6, 8, 4, picture_bytes > 0));
    if (picture_bytes) {
      add("ppt/slides/_rels/slide" + n + ".xml.rels",
          rels(R"(<Relationship Id="rId2" Type=")" + rel + R"(image" Target="../media/image)" + n + R"(.png"/>)"));
      // Exactly picture_bytes of generator output, not encoded pixels. Such noise hardly
      // compresses, so the entry is stored as it is and the package grows by about that size per
      // slide.
      std::string png(picture_bytes, '\0');
      for (char& c : png) c = static_cast<char>(rng());
      add("ppt/media/image" + n + ".png", std::move(png), false);
    }
  }
  // This is where libzip reads the buffers, compresses them and writes the file, so `keep` must
  // still be alive and write errors show up only here.
  if (zip_close(z) != 0) throw std::runtime_error("zip_close");
}

}  // namespace deckgen
