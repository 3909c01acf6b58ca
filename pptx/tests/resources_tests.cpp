// The notes master templates every save copies: what they hold, and that they validate.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include "platform/base/Resources.h"
#include "pptx/Resources.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace pptxtest;

namespace {
// Copies the resource's bytes into a string by pointer and size, so zero bytes would survive, no
// terminator is needed and the result does not depend on the span afterwards.
std::string Text(std::span<const std::byte> bytes) { return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }
}  // namespace

TEST(NotesTemplates, RegisteredUnderTheirNames) {
  // Comes before the lookups below, which find a resource by the group "OOXML" and a name. The
  // other two tests use the accessor functions and do not register.
  msoxie::RegisterPackageResources();
  for (const char* name : {"NOTESMASTER", "NOTESTHEME", "TABLESTYLES"}) {
    auto bytes = base::FindNamedResource("OOXML", name);
    // ASSERT leaves the test on a missing name, so neither the size check nor the dereferences
    // after the loop can reach an empty result.
    ASSERT_TRUE(bytes) << name;
    EXPECT_GT(bytes->size(), 100u) << name;
  }
  // The same template can be reached by name and by accessor function, and both ways must give
  // identical bytes. TABLESTYLES is checked for presence and size only.
  EXPECT_EQ(Text(*base::FindNamedResource("OOXML", "NOTESMASTER")), Text(msoxie::NotesMasterResource()));
  EXPECT_EQ(Text(*base::FindNamedResource("OOXML", "NOTESTHEME")), Text(msoxie::NotesThemeResource()));
  const std::string master = Text(msoxie::NotesMasterResource());
  // rfind with start position 0 can match at offset 0 and nowhere else, so this is a starts-with
  // test: a byte-order mark or a blank before the XML declaration would give npos.
  EXPECT_EQ(master.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u);
  // A plain text search, so the prefix itself counts: the root has to be written as
  // pml:notesMaster, with its namespace declaration as the first thing after the name.
  EXPECT_NE(master.find("<pml:notesMaster xmlns:pml="), std::string::npos);
  EXPECT_NE(master.find("xmlns:dml="), std::string::npos);
  EXPECT_NE(master.find("xmlns:rel="), std::string::npos);
}

TEST(NotesTemplates, NotesMasterContentValidates) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const fs::path dir = vltest::TempDir("notes-templates");
  const fs::path file = WriteFile(dir / "notesMaster1.xml", Text(msoxie::NotesMasterResource()));
  // An empty string is the wanted answer. Anything else Validate returns is printed by the failed
  // comparison.
  EXPECT_EQ(Validate(shared / "schemas" / "ecma376-transitional" / "pml.xsd", file), "");

  // The path is anchored at the root, so it meets shapes that are direct children of the shape
  // tree. The ph path starts with a slash because it is appended to the path of one shape below.
  const std::string sp = "/" + L("notesMaster") + "/" + L("cSld") + "/" + L("spTree") + "/" + L("sp");
  const std::string ph = "/" + L("nvSpPr") + "/" + L("nvPr") + "/" + L("ph");
  // The expected values are strings because XPath answers in text. An empty string stands for an
  // attribute that is not there, since string() of an empty node set is "": the header has no idx,
  // the date no sz. Positions and sizes are in EMU, 12700 to the point, so 2971800 by 457200 is
  // 234 by 36 points. The rows stand in document order.
  struct Shape {
    const char *id, *name, *type, *idx, *sz, *x, *y, *cx, *cy;
  } shapes[] = {
      {"2", "Header Placeholder 1", "hdr", "", "quarter", "0", "0", "2971800", "457200"},
      {"3", "Date Placeholder 2", "dt", "1", "", "3884613", "0", "2971800", "457200"},
      {"4", "Slide Image Placeholder 3", "sldImg", "2", "", "1143000", "685800", "4572000", "3429000"},
      {"5", "Notes Placeholder 4", "body", "3", "quarter", "685800", "4343400", "5486400", "4114800"},
      {"6", "Footer Placeholder 5", "ftr", "4", "quarter", "0", "8685213", "2971800", "457200"},
      {"7", "Slide Number Placeholder 6", "sldNum", "5", "quarter", "3884613", "8685213", "2971800", "457200"},
  };
  EXPECT_EQ(XPath(file, "count(" + sp + ")"), "6");
  for (int i = 0; i < 6; ++i) {
    const Shape& s = shapes[i];
    SCOPED_TRACE(s.name);
    // XPath counts positions from 1, so row 0 of the table is checked against sp[1].
    const std::string at = sp + "[" + std::to_string(i + 1) + "]";
    const std::string xfrm = at + "/" + L("spPr") + "/" + L("xfrm");
    // Twelve expressions go out in one call and the answers are compared by position, so their
    // order has to match the initializer in the comparison below: nine fields of the row, then
    // preset, group lock and left inset.
    const std::vector<std::string> got = XPaths(file, {
        "string(" + at + "/" + L("nvSpPr") + "/" + L("cNvPr") + "/@id)", "string(" + at + "/" + L("nvSpPr") + "/" + L("cNvPr") + "/@name)",
        "string(" + at + ph + "/@type)", "string(" + at + ph + "/@idx)", "string(" + at + ph + "/@sz)",
        "string(" + xfrm + "/" + L("off") + "/@x)", "string(" + xfrm + "/" + L("off") + "/@y)",
        "string(" + xfrm + "/" + L("ext") + "/@cx)", "string(" + xfrm + "/" + L("ext") + "/@cy)",
        "string(" + at + "/" + L("spPr") + "/" + L("prstGeom") + "/@prst)",
        "string(" + at + "/" + L("nvSpPr") + "/" + L("cNvSpPr") + "/" + L("spLocks") + "/@noGrp)",
        "string(" + at + "/" + L("txBody") + "/" + L("bodyPr") + "/@lIns)"});
    // The last three values are the same for the six shapes. The inset 91440 is 7.2 points (91440
    // / 12700).
    EXPECT_EQ(got, (std::vector<std::string>{s.id, s.name, s.type, s.idx, s.sz, s.x, s.y, s.cx, s.cy, "rect", "1", "91440"}));
  }
  EXPECT_EQ(XPath(file, "string(" + sp + "[2]/" + L("txBody") + "/" + L("p") + "/" + L("fld") + "/@type)"), "datetimeFigureOut");
  EXPECT_EQ(XPath(file, "string(" + sp + "[6]/" + L("txBody") + "/" + L("p") + "/" + L("fld") + "/@type)"), "slidenum");
  EXPECT_EQ(XPath(file, "count(" + sp + "[4]/" + L("txBody") + "/" + L("p") + ")"), "5");
  // string() of a paragraph joins the text of everything inside it, so the check does not depend
  // on how the sentence is split into runs.
  EXPECT_EQ(XPath(file, "string(" + sp + "[4]/" + L("txBody") + "/" + L("p") + "[1])"), "Click to edit Master text styles");

  const std::string map = "/" + L("notesMaster") + "/" + L("clrMap");
  // The background and text slots lead to differently named theme colours (bg1 to lt1, tx1 to
  // dk1), while accent4 and folHlink lead to the entries of their own name.
  EXPECT_EQ(XPaths(file, {"string(" + map + "/@bg1)", "string(" + map + "/@tx1)", "string(" + map + "/@bg2)",
                          "string(" + map + "/@tx2)", "string(" + map + "/@accent4)", "string(" + map + "/@folHlink)"}),
            (std::vector<std::string>{"lt1", "dk1", "lt2", "dk2", "accent4", "folHlink"}));
  // Background references from 1001 on count into the theme's bgFillStyleLst, so 1001 picks its
  // first fill.
  EXPECT_EQ(XPath(file, "string(/" + L("notesMaster") + "/" + L("cSld") + "/" + L("bg") + "/" + L("bgRef") + "/@idx)"), "1001");
  const std::string style = "/" + L("notesMaster") + "/" + L("notesStyle");
  // The star counts children of whatever name, so an extra element beside the nine would fail here
  // too.
  EXPECT_EQ(XPath(file, "count(" + style + "/*)"), "9");
  // 3657600 is 8 x 457200: the ninth level stands eight steps of 36 points in.
  EXPECT_EQ(XPath(file, "string(" + style + "/" + L("lvl9pPr") + "/@marL)"), "3657600");
  // Font sizes are in hundredths of a point, so 1200 is 12 points.
  EXPECT_EQ(XPath(file, "string(" + style + "/" + L("lvl1pPr") + "/" + L("defRPr") + "/@sz)"), "1200");
}

TEST(NotesTemplates, NotesThemeContentValidates) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const fs::path dir = vltest::TempDir("notes-templates");
  const fs::path file = WriteFile(dir / "notesTheme1.xml", Text(msoxie::NotesThemeResource()));
  EXPECT_EQ(Validate(shared / "schemas" / "ecma376-transitional" / "dml-main.xsd", file), "");

  const std::string el = "/" + L("theme") + "/" + L("themeElements");
  const std::string clr = el + "/" + L("clrScheme");
  EXPECT_EQ(XPaths(file, {"string(/" + L("theme") + "/@name)", "string(" + clr + "/@name)",
                          "string(" + el + "/" + L("fontScheme") + "/@name)", "string(" + el + "/" + L("fmtScheme") + "/@name)"}),
            (std::vector<std::string>{"Office Theme", "Office", "Office", "Office"}));
  std::vector<std::string> colours;
  // The path takes the val of whichever colour element the slot holds. dk1 and lt1 are not in this
  // list because they are system colours, whose val is a name and not an RGB value; they are
  // checked on their own below.
  for (const char* n : {"dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"})
    colours.push_back("string(" + clr + "/" + L(n) + "/*/@val)");
  EXPECT_EQ(XPaths(file, colours), (std::vector<std::string>{"1F497D", "EEECE1", "4F81BD", "C0504D", "9BBB59", "8064A2",
                                                             "4BACC6", "F79646", "0000FF", "800080"}));
  // For a system colour val holds the system's name and lastClr the RGB value to use where that
  // name cannot be resolved, so both are compared.
  EXPECT_EQ(XPaths(file, {"string(" + clr + "/" + L("dk1") + "/" + L("sysClr") + "/@val)",
                          "string(" + clr + "/" + L("dk1") + "/" + L("sysClr") + "/@lastClr)",
                          "string(" + clr + "/" + L("lt1") + "/" + L("sysClr") + "/@val)",
                          "string(" + clr + "/" + L("lt1") + "/" + L("sysClr") + "/@lastClr)"}),
            (std::vector<std::string>{"windowText", "000000", "window", "FFFFFF"}));

  const std::string fonts = el + "/" + L("fontScheme");
  const std::string major = fonts + "/" + L("majorFont"), minor = fonts + "/" + L("minorFont");
  // Besides the number of script fonts, the first and the last script are compared, which ties
  // down both ends of the list.
  EXPECT_EQ(XPaths(file, {"string(" + major + "/" + L("latin") + "/@typeface)", "string(" + minor + "/" + L("latin") + "/@typeface)",
                          "count(" + major + "/" + L("font") + ")", "count(" + minor + "/" + L("font") + ")",
                          "string(" + major + "/" + L("font") + "[1]/@script)", "string(" + major + "/" + L("font") + "[29]/@script)"}),
            (std::vector<std::string>{"Calibri", "Calibri", "29", "29", "Jpan", "Uigh"}));
  // Major and minor differ in five scripts only.
  std::vector<std::string> differing;
  // Runs to 29 inclusive because XPath positions start at 1; the bound is the count compared just
  // above.
  for (int i = 1; i <= 29; ++i) {
    const std::string n = std::to_string(i);
    // The two typefaces are compared at the same position and the script name is read from the
    // major list alone, so a script that moved in one of the lists would show up as a difference
    // here.
    const auto both = XPaths(file, {"string(" + major + "/" + L("font") + "[" + n + "]/@script)",
                                    "string(" + major + "/" + L("font") + "[" + n + "]/@typeface)",
                                    "string(" + minor + "/" + L("font") + "[" + n + "]/@typeface)"});
    if (both[1] != both[2]) differing.push_back(both[0]);
  }
  EXPECT_EQ(differing, (std::vector<std::string>{"Arab", "Hebr", "Thai", "Khmr", "Viet"}));

  const std::string fmt = el + "/" + L("fmtScheme");
  // Each of the four style lists has three entries. The line widths are EMU: 9525 is 0.75 points
  // and 38100 is 3 points. Of the effect styles the third is asked for its top bevel.
  EXPECT_EQ(XPaths(file, {"count(" + fmt + "/" + L("fillStyleLst") + "/*)", "count(" + fmt + "/" + L("lnStyleLst") + "/*)",
                          "count(" + fmt + "/" + L("effectStyleLst") + "/*)", "count(" + fmt + "/" + L("bgFillStyleLst") + "/*)",
                          "string(" + fmt + "/" + L("lnStyleLst") + "/*[1]/@w)", "string(" + fmt + "/" + L("lnStyleLst") + "/*[3]/@w)",
                          "count(" + fmt + "/" + L("effectStyleLst") + "/*[3]/" + L("sp3d") + "/" + L("bevelT") + ")"}),
            (std::vector<std::string>{"3", "3", "3", "3", "9525", "38100", "1"}));
}
