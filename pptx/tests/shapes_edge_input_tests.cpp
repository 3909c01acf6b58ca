// Hostile shape trees, each in a package written as XML text, opened in a child process under limits:
// the open ends (with the document or with a message), never crashes or hangs, and what it reads
// stays sane (bounds finite, the model dump complete).
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pptx/PackageIO.h"
#include "pptx/tests/StandInPages.h"
#include "tests/oracles/PackageWriter.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestPaths.h"
#include "tests/vldump/Dump.h"

namespace fs = std::filesystem;

namespace {

// Builds one shape element. The geometry, body and offset go in as raw XML without escaping, so a
// case can supply malformed values. The offset is a whole a:off element for the same reason: its
// coordinates can be text that no integer type holds. An empty body leaves out p:txBody altogether
// instead of writing an empty one.
std::string Sp(int id, const std::string& geometry, const std::string& body = "",
               const std::string& off = "<a:off x=\"914400\" y=\"914400\"/>") {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"S" + std::to_string(id) +
         "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>" + off +
         "<a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>" + geometry + "</p:spPr>" +
         (body.empty() ? "" : "<p:txBody><a:bodyPr/><a:lstStyle/>" + body + "</p:txBody>") + "</p:sp>";
}

const std::string kRect = "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";

// Wraps one rectangle in the given number of groups by growing the opening and closing tags side
// by side; depth 0 gives the bare rectangle. Each group's child extent equals its own extent, so
// every level maps at scale 1 and the rectangle keeps its place at any depth.
std::string Nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    // Group ids start at 100 to stay clear of the rectangle's id 2; 300 levels use 100 to 399.
    const std::string id = std::to_string(100 + i);
    open += "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"" + id + "\" name=\"G" + id +
            "\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
            "<a:ext cx=\"9144000\" cy=\"6858000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"9144000\" cy=\"6858000\"/>"
            "</a:xfrm></p:grpSpPr>";
    close += "</p:grpSp>";
  }
  return open + Sp(2, kRect) + close;
}

// One slide's shape tree as XML, with the name that labels its failures.
struct Case {
  const char* name;
  std::string tree;
};

std::vector<Case> Cases() {
  std::string manyRuns = "<a:p>";
  // 23 bytes a run, so about 4.6 MB of XML in a single paragraph.
  for (int i = 0; i < 200000; ++i) manyRuns += "<a:r><a:t>w</a:t></a:r>";
  manyRuns += "</a:p>";
  std::string tabs = "<a:p><a:pPr><a:tabLst>";
  // Positions rise by 9144 EMU (0.01 inch) from 0 to 9134856; those after i = 200 lie beyond the
  // shape's width of 1828800.
  for (int i = 0; i < 1000; ++i) tabs += "<a:tab pos=\"" + std::to_string(i * 9144) + "\" algn=\"l\"/>";
  tabs += "</a:tabLst></a:pPr><a:r><a:t>tabs</a:t></a:r></a:p>";
  // The offsets probe different limits: 2^62 fits a signed 64-bit integer but doubling it does
  // not, the 23-digit number fits no 64-bit type, and 1e300 is not in integer form. The emoji
  // bullet needs two UTF-16 units. The connector's start names no shape, while its end names a
  // real one with a connection index of 77.
  return {
      {"bullet characters: empty and outside the basic plane",
       Sp(2, kRect,
          "<a:p><a:pPr><a:buChar char=\"\"/></a:pPr><a:r><a:t>empty</a:t></a:r></a:p>"
          "<a:p><a:pPr><a:buChar char=\"\xF0\x9F\x98\x80\"/></a:pPr><a:r><a:t>emoji</a:t></a:r></a:p>")},
      {"1000 tab stops", Sp(2, kRect, tabs)},
      {"200 000 runs", Sp(2, kRect, manyRuns)},
      {"unknown preset", Sp(2, "<a:prstGeom prst=\"noSuchShape\"><a:avLst><a:gd name=\"adj\" fmla=\"val 5\"/></a:avLst></a:prstGeom>")},
      {"custom geometry whose guide does not parse",
       Sp(2, "<a:custGeom><a:avLst/><a:gdLst><a:gd name=\"g\" fmla=\"*/ what ever\"/></a:gdLst><a:ahLst/><a:cxnLst/>"
             "<a:rect l=\"g\" t=\"g\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"g\" y=\"0\"/>"
             "</a:moveTo><a:lnTo><a:pt x=\"100\" y=\"g\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>")},
      {"groups nested 300 deep", Nested(300)},
      {"connector naming a missing id",
       Sp(2, kRect) + "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"3\" name=\"C\"/><p:cNvCxnSpPr><a:stCxn id=\"999\" idx=\"1\"/>"
                      "<a:endCxn id=\"2\" idx=\"77\"/></p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm>"
                      "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm>"
                      "<a:prstGeom prst=\"bentConnector3\"><a:avLst/></a:prstGeom></p:spPr></p:cxnSp>"},
      {"picture whose r:embed names nothing",
       "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"P\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
       "<a:blip r:embed=\"rId77\"/><a:srcRect l=\"-5000000\" r=\"200000\"/><a:stretch><a:fillRect/></a:stretch>"
       "</p:blipFill><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm>"
       "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>"},
      {"offset of 2^62 EMU",
       Sp(2, kRect, "", "<a:off x=\"4611686018427387904\" y=\"-4611686018427387904\"/>") +
           Sp(3, kRect, "", "<a:off x=\"99999999999999999999999\" y=\"1e300\"/>")},
  };
}

TEST(ShapesEdgeInput, HostileShapeTreesOpenWithoutHarm) {
  const fs::path dir = vltest::TempDir("shapes-edge-input");
  int n = 0;
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    oracles::DeckSpec deck;
    deck.slides = {c.tree};
    const fs::path file = dir / ("case" + std::to_string(++n) + ".pptx");
    std::string error;
    // Fatal, so a package that cannot be written ends the whole test and later cases do not run.
    ASSERT_TRUE(oracles::WritePresentation(file, deck, &error)) << error;
    vltest::ChildLimits limits;
    limits.cpuSeconds = 60;
    // 4 GiB; the ull suffix keeps the shift from overflowing a 32-bit int.
    limits.addressSpace = 4ull << 30;
    // The lambda returns an empty string for a pass and a description for a failure.
    const auto outcome = vltest::RunInChild(
        [&]() -> std::string {
          pptxtest::DocFixture fx;
          msoxie::RunReport report;
          // A refused load passes as long as the report carries a message; the model checks below
          // apply only to a load that succeeds.
          if (!msoxie::LoadPresentation(&fx.site, file, &report))
            return report.error.empty() ? "refused without a message" : "";
          const std::string dump = vldump::Dump(*fx.doc);
          // The trailing space keeps "slide 1" from matching "slide 10".
          if (dump.find("slide 1 ") == std::string::npos) return "no slide in the model";
          for (const char* bad : {"nan", "inf"})
            if (dump.find(std::string("bounds=") + bad) != std::string::npos || dump.find("," + std::string(bad)) != std::string::npos)
              return std::string("bounds not finite: ") + bad;
          return "";
        },
        limits);
    // Not fatal, so the remaining cases still run after one fails.
    EXPECT_EQ(outcome.Failure(), "");
  }
}

}  // namespace
