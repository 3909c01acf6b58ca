/*
 * Holds the preset shape generator to its output in two ways: the text made from the published
 * definitions must equal the committed resource, and a small inline source exercises repeats,
 * foreign namespaces and the added up arrow. The second test also passes the generated text to the
 * drawing library's parser, so the writer and the reader are checked against each other. Notes in
 * the log are checked beside the text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/drawing/dml/PresetShapes.h"
#include "tests/support/TestPaths.h"
#include "tools/shapesgen/ShapesGen.h"

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ShapesGen, CommittedResourceMatchesTheGenerator) {
  VL_REQUIRE_SHARED(shared);
  auto source = shared / "schemas/ecma376-transitional/presetShapeDefinitions.xml";
  ASSERT_TRUE(std::filesystem::exists(source)) << source;
  std::string log;
  std::string generated = shapesgen::Generate(ReadFile(source), &log);
  // Both sides are compared as raw bytes, since ReadFile opens in binary; a difference in line
  // endings alone fails the test.
  EXPECT_EQ(generated, ReadFile(vltest::SourceDir() / "resources/shapes/presets.xml"))
      << "regenerate with: vl_shapesgen " << source << " resources/shapes/presets.xml";
  EXPECT_NE(log.find("upDownArrow: repeated definition dropped"), std::string::npos) << log;
  EXPECT_NE(log.find("upArrow: added"), std::string::npos) << log;
  EXPECT_EQ(Count(generated, "<upDownArrow>"), 1u);
  EXPECT_EQ(Count(generated, "<upArrow>"), 1u);
}

TEST(ShapesGen, NormalisesDuplicatesNamespacesAndTheUpArrow) {
  const std::string source = R"(<?xml version="1.0"?>
    <defs>
      <rect><pathLst xmlns="http://schemas.openxmlformats.org/drawingml/2006/main"><path w="2" h="2">
        <moveTo><pt x="0" y="0"/></moveTo><lnTo><pt x="2" y="2"/></lnTo></path></pathLst>
        <odd xmlns="urn:other"/></rect>
      <rect><pathLst xmlns="http://schemas.openxmlformats.org/drawingml/2006/main"/></rect>
      <zigzag/>
    </defs>)";
  std::string log;
  std::string out = shapesgen::Generate(source, &log);
  EXPECT_EQ(Count(out, "<rect>"), 1u);
  EXPECT_NE(out.find("<a:path w=\"2\" h=\"2\">"), std::string::npos) << out;
  // A prefixed declaration reads xmlns:a=, so this pattern can match only a default namespace
  // declaration, and none may remain.
  EXPECT_EQ(out.find("xmlns=\""), std::string::npos);
  EXPECT_EQ(out.find("odd"), std::string::npos);
  EXPECT_NE(log.find("'odd' outside the DrawingML namespace dropped"), std::string::npos) << log;
  // The up arrow goes in its alphabetical place, before the first later name.
  EXPECT_LT(out.find("<upArrow>"), out.find("<zigzag"));
  EXPECT_GT(out.find("<upArrow>"), out.find("<rect>"));

  // What the generator writes is what the library reads.
  auto lib = drawing::dml::PresetLibrary::Parse(std::as_bytes(std::span(out.data(), out.size())));
  // The three are rect, the added upArrow and zigzag; the second rect is not counted.
  ASSERT_EQ(lib.All().size(), 3u);
  // Two commands, the moveTo and the lnTo, prove that the first rect was kept: the repeated one
  // has an empty path list.
  EXPECT_EQ(lib.Find(u"rect")->paths.at(0).commands.size(), 2u);
  // The source has no arrow at all, so these guides come from the generator itself.
  EXPECT_EQ(lib.Find(u"upArrow")->guides.size(), 10u);

  // A source that has its own up arrow keeps it; one that is not XML gives nothing.
  std::string own = shapesgen::Generate("<d><upArrow/></d>", &log);
  EXPECT_EQ(Count(own, "<upArrow"), 1u);
  // The same string took the notes of the first call, which did add an arrow, so this also
  // requires Generate to replace old log text instead of appending to it.
  EXPECT_EQ(log.find("upArrow: added"), std::string::npos);
  EXPECT_TRUE(shapesgen::Generate("not xml", &log).empty());
  EXPECT_NE(log.find("not an XML document"), std::string::npos);
}

}  // namespace
