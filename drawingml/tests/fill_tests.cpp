// Fills: the holder's choices, solid, pattern, gradient and picture fills, picture parts, and round
// trips of fills from files written by other programs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "drawingml/fill/BlipFill.h"
#include "drawingml/fill/GradientFill.h"
#include "drawingml/fill/PatternFill.h"
#include "drawingml/fill/SolidFill.h"
#include "drawingml/TokenMap.h"
#include "drawingml/tests/Support.h"
#include "platform/base/TempFiles.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/ImageHeaders.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/opc/Package.h"
#include "tests/support/TestPaths.h"

namespace a = msox::ooxml::dml::_2006::main;
using namespace dgxio;

namespace {

// Takes fill markup through the holder into an attribute set and back. Read and Extract return a
// holder made by the factory of the run's root scope; Apply gives a fresh set, so what a test
// finds there comes from that one fill.
struct Fills : ::testing::Test {
  dmltest::Run run;
  AttrSet set = run.NewSet();

  // The parsed markup is destroyed on return, so the holder has to have taken over what it needs
  // by then.
  ShapeFill* Read(const std::string& children) {
    auto spPr = dmltest::Parse<a::C_CT_ShapeProperties>(run.io, "<a:spPr>" + children + "</a:spPr>");
    auto* holder = run.scope->GetFactory()->CreateShapeFill(run.scope.get());
    holder->ReadFillChoice(spPr.get());
    return holder;
  }
  AttrSet Apply(const std::string& children) {
    AttrSet s = run.NewSet();
    Read(children)->ApplyTo(&run.context, s, {});
    return s;
  }
  // Works on the set as it stands, inherited values included, so the parent of the set matters to
  // the result.
  ShapeFill* Extract(AttrSet& from) {
    auto* holder = run.scope->GetFactory()->CreateShapeFill(run.scope.get());
    holder->ExtractFrom(&run.context, from);
    return holder;
  }
  // Looks at the set's own properties only; an inherited value counts as absent.
  static std::optional<std::int32_t> P(const AttrSet& s, std::int32_t id) { return s.Find(id, false); }
};

TEST_F(Fills, TheFirstRecognisedFillElementWins) {
  // The solid fill that follows is ignored, not merged.
  EXPECT_TRUE(dynamic_cast<NoFill*>(Read("<a:noFill/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>")->fill));
  // A group fill is recognised but has no fill object: it saves nothing and writes nothing, so the
  // shape's set does not even say whether it is filled.
  auto* group = Read("<a:grpFill/>");
  EXPECT_FALSE(group->fill);
  EXPECT_FALSE(group->SaveXml());
  AttrSet s = run.NewSet();
  group->ApplyTo(&run.context, s, {});
  EXPECT_FALSE(s.Has(pid::kFilled, true));
}

TEST_F(Fills, SolidWithAlpha) {
  // The alpha is written with a percent sign here, not in thousandths. Half is 0x8000 in 16.16
  // fixed point, and red is 0xFF because it is the lowest byte.
  auto s = Apply("<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50%\"/></a:srgbClr></a:solidFill>");
  EXPECT_EQ(P(s, pid::kFillColor), 0xFF);
  EXPECT_EQ(P(s, pid::kFillOpacity), 0x8000);
  EXPECT_EQ(P(s, pid::kFilled), 1);
  EXPECT_EQ(P(s, pid::kFillType), 0);
}

TEST_F(Fills, ExportChoosesByFilledTypeAndLocalProperties) {
  AttrSet parent = run.NewSet();
  parent.Set(pid::kFilled, 0);
  parent.Set(pid::kFillColor, 0x00FF00);
  set->SetParent(parent.get());
  EXPECT_FALSE(Extract(set)->fill);  // not filled only by inheritance: no fill of its own
  // The same value as the parent's, but now the set's own, so it is exported as an explicit
  // noFill.
  set.Set(pid::kFilled, 0);
  EXPECT_EQ(Extract(set)->SaveXml()->local_name(), "noFill");

  set.Set(pid::kFilled, 1);
  EXPECT_FALSE(Extract(set)->fill);  // a solid fill with nothing of its own is dropped
  // A fill type with no matching fill here gives no fill either, even though the shape is filled.
  set.Set(pid::kFillType, 9);
  EXPECT_FALSE(Extract(set)->fill);
  set.Remove(pid::kFillType);
  // A single property of its own is enough to export a solid fill. The colour it lacks is then
  // taken from the parent, so applying it again gives both green and the half opacity.
  set.Set(pid::kFillOpacity, 0x8000);
  auto* solid = dynamic_cast<SolidFill*>(Extract(set)->fill);
  ASSERT_TRUE(solid);
  AttrSet back = run.NewSet();
  solid->ApplyTo(&run.context, back, {});
  EXPECT_EQ(P(back, pid::kFillColor), 0x00FF00);
  EXPECT_EQ(P(back, pid::kFillOpacity), 0x8000);
}

TEST_F(Fills, PatternPresetsBothWays) {
  auto s = Apply("<a:pattFill prst=\"dkUpDiag\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr>"
                 "<a:bgClr><a:srgbClr val=\"FFFFFF\"/></a:bgClr></a:pattFill>");
  EXPECT_EQ(P(s, pid::kFillType), 1);
  EXPECT_EQ(P(s, pid::kFillBlip), 26);
  EXPECT_EQ(P(s, pid::kFillColor), 0xFF);
  EXPECT_EQ(P(s, pid::kFillBackColor), 0xFFFFFF);
  // Opaque colours still write both opacities, so an older or inherited value cannot show through.
  EXPECT_EQ(P(s, pid::kFillOpacity), 0x10000);
  EXPECT_EQ(P(s, pid::kFillBackOpacity), 0x10000);
  // Pattern number 0 is a real pattern, horz, and has to be told apart from an absent property.
  EXPECT_EQ(P(Apply("<a:pattFill prst=\"horz\"/>"), pid::kFillBlip), 0);

  set.Set(pid::kFillType, 1);
  // The last of the 48 pattern numbers, 0 to 47; larger ones are taken as picture ids.
  set.Set(pid::kFillBlip, 47);
  auto e = Extract(set)->SaveXml();
  auto* patt = sbind::cast<a::C_CT_PatternFillProperties>(e.get());
  ASSERT_TRUE(patt);
  EXPECT_EQ(patt->get_prst(), EnumToken(a::C_CT_PatternFillProperties::kType, "prst", "solidDmnd"));
  // Both colours are written although the set holds neither of them.
  EXPECT_TRUE(patt->get_fgClr() && patt->get_bgClr());
  // Without a pattern number the export falls back to pct5 rather than dropping the fill.
  set.Remove(pid::kFillBlip);
  set.Set(pid::kFillColor, 0xFF);
  e = Extract(set)->SaveXml();
  EXPECT_EQ(sbind::cast<a::C_CT_PatternFillProperties>(e.get())->get_prst(),
            EnumToken(a::C_CT_PatternFillProperties::kType, "prst", "pct5"));
}

// The attribute values of a linear gradient from its angle, and the way back.
TEST_F(Fills, LinearAnglesAndReversal) {
  // The expected angle is 270 minus the file's angle, wrapped into 0 to 360: 300 gives -30 and so
  // 330. The colours are swapped where the result lies above 180, which is negative once folded.
  const struct {
    int degrees;
    int fillAngle;
    bool reversed;
  } cases[] = {{0, 270, true}, {90, 180, false}, {180, 90, false}, {270, 0, false}, {300, 330, true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.degrees);
    auto s = Apply("<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
                   "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"" + std::to_string(c.degrees * 60000) +
                   "\"/></a:gradFill>");
    // Angles are 16.16 fixed point in the set, hence the shift.
    EXPECT_EQ(P(s, pid::kFillAngle), c.fillAngle << 16);
    EXPECT_EQ(P(s, pid::kFillColor), c.reversed ? 0xFF0000 : 0xFF);
    EXPECT_EQ(P(s, pid::kFillBackColor), c.reversed ? 0xFF : 0xFF0000);
    EXPECT_EQ(P(s, pid::kFillType), 7);
  }
  // Without an angle in the markup none is written and the colours are not swapped. scaled="0"
  // gives type 4 where the cases above gave 7.
  auto s = Apply("<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
                 "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin scaled=\"0\"/></a:gradFill>");
  EXPECT_FALSE(P(s, pid::kFillAngle));
  EXPECT_EQ(P(s, pid::kFillColor), 0xFF);
  EXPECT_EQ(P(s, pid::kFillType), 4);
}

// A left-to-right gradient from red to blue reaches the painter as fillAngle 270 with the colours
// swapped: the drawing library's shade runs from fillBackColor to fillColor along that angle, so red
// shows on the left and blue on the right.
TEST_F(Fills, LeftToRightRedToBlueForThePainter) {
  auto s = Apply("<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
                 "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"0\" scaled=\"1\"/></a:gradFill>");
  EXPECT_EQ(P(s, pid::kFillAngle), 270 << 16);
  EXPECT_EQ(P(s, pid::kFillBackColor), 0xFF);   // red: the start of the shade
  EXPECT_EQ(P(s, pid::kFillColor), 0xFF0000);   // blue: its end
}

TEST_F(Fills, MirroredThreeStopsAndPathForm) {
  // The outer stops are both red, so the middle one is a mirror point and can be stored as a focus
  // instead of a third colour.
  auto three = [&](const char* mid, const char* pos, const char* shade) {
    return Apply(std::string("<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"") + pos +
                 "\"><a:srgbClr val=\"" + mid + "\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"FF0000\"/></a:gs>"
                 "</a:gsLst>" + shade + "</a:gradFill>");
  };
  auto s = three("0000FF", "30000", "<a:lin ang=\"5400000\"/>");
  // The focus counts from the other end: a middle stop at 30 % gives 100 - 30 = 70.
  EXPECT_EQ(P(s, pid::kFillFocus), 70);
  EXPECT_EQ(P(s, pid::kFillColor), 0xFF);
  EXPECT_EQ(P(s, pid::kFillBackColor), 0xFF0000);
  // 19 and not 20: in doubles (1 - 0.8) * 100 falls just short of 20, and the expected value is
  // that number truncated.
  EXPECT_EQ(P(three("0000FF", "80000", "<a:lin ang=\"5400000\"/>"), pid::kFillFocus), 19);
  s = three("0000FF", "50000", "<a:path path=\"circle\"/>");
  EXPECT_EQ(P(s, pid::kFillType), 6);
  EXPECT_EQ(P(s, pid::kFillFocus), 50);
  // No target rectangle is given, so the shade runs to the centre, 0.5 on each side.
  EXPECT_EQ(P(s, pid::kFillToLeft), 0x8000);
  EXPECT_EQ(P(s, pid::kFillToBottom), 0x8000);

  // A stop whose colour is unknown counts as absent.
  s = Apply("<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"50000\"><a:bogus/></a:gs>"
            "<a:gs pos=\"100000\"><a:srgbClr val=\"00FF00\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill>");
  EXPECT_EQ(P(s, pid::kFillColor), 0xFF);
  EXPECT_EQ(P(s, pid::kFillBackColor), 0x00FF00);
  // With the unreadable stop gone, red and green are a plain two-colour shade and no mirror point
  // is left.
  EXPECT_EQ(P(s, pid::kFillFocus), 0);
  // No usable colour at all: the colours stay unset, but the fill is still marked as a gradient.
  s = Apply("<a:gradFill><a:gsLst><a:gs pos=\"0\"/></a:gsLst></a:gradFill>");
  EXPECT_FALSE(P(s, pid::kFillColor));
  EXPECT_EQ(P(s, pid::kFillType), 7);
}

// Reads a saved gradient back as pairs of position and colour with red in the lowest byte, so
// whole stop lists can be compared. An element of another type gives an empty list.
std::vector<std::pair<double, std::uint32_t>> Stops(const sbind::Element* e) {
  std::vector<std::pair<double, std::uint32_t>> out;
  auto* g = sbind::cast<a::C_CT_GradientFillProperties>(e);
  for (std::size_t i = 0; g && g->get_gsLst() && i < g->get_gsLst()->count_gs(); ++i) {
    auto* gs = g->get_gsLst()->item_gs(i);
    auto* sc = gs->get_scrgbClr();
    // The saved channels are linear light; the power of 1/2.2 undoes the one used on writing, and
    // rounding gives the original byte.
    auto b = [](std::optional<double> v) { return static_cast<std::uint32_t>(std::lround(std::pow(v.value_or(0), 1 / 2.2) * 255)); };
    // A stop not saved as scRGB gets a value that no expected colour can equal, so it makes the
    // comparison fail.
    std::uint32_t c = sc ? b(sc->get_r()) | b(sc->get_g()) << 8 | b(sc->get_b()) << 16 : 0xFFFFFFFFu;
    out.emplace_back(gs->get_pos().value_or(-1), c);
  }
  return out;
}

TEST_F(Fills, SavedShadeForms) {
  set.Set(pid::kFillType, 4);
  set.Set(pid::kFillAngle, 0);
  set.Set(pid::kFillColor, 0xFF);
  set.Set(pid::kFillBackColor, 0xFF0000);
  auto e = Extract(set)->SaveXml();
  auto* g = sbind::cast<a::C_CT_GradientFillProperties>(e.get());
  // Angle 0 in the set is 270 degrees in the file, and 270 * 60000 is 16200000.
  EXPECT_EQ(g->get_lin()->get_ang(), 16200000);
  EXPECT_EQ(g->get_lin()->get_scaled(), 0);
  // The set says nothing about rotation, and the saved gradient then rotates with the shape.
  EXPECT_EQ(g->get_rotWithShape(), 1);
  EXPECT_EQ(Stops(e.get()), (std::vector<std::pair<double, std::uint32_t>>{{0, 0xFF}, {1, 0xFF0000}}));

  set.Set(pid::kFillType, 7);
  // A focus of 50 puts the back colour in the middle, with the fill colour at both ends.
  set.Set(pid::kFillFocus, 50);
  EXPECT_EQ(Stops(Extract(set)->SaveXml().get()),
            (std::vector<std::pair<double, std::uint32_t>>{{0, 0xFF}, {0.5, 0xFF0000}, {1, 0xFF}}));
  // A negative focus exchanges the roles of the two colours and turns the shade by half a turn:
  // 270 + 180 wraps to 90 degrees, which is 5400000.
  set.Set(pid::kFillFocus, -50);
  e = Extract(set)->SaveXml();
  EXPECT_EQ(Stops(e.get()), (std::vector<std::pair<double, std::uint32_t>>{{0, 0xFF0000}, {0.5, 0xFF}, {1, 0xFF0000}}));
  EXPECT_EQ(sbind::cast<a::C_CT_GradientFillProperties>(e.get())->get_lin()->get_ang(), 5400000);

  // A shade of type 6 is saved as a path and starts from the back colour, the reverse of the
  // linear case with the same two colours.
  set.Set(pid::kFillType, 6);
  set.Set(pid::kFillFocus, 0);
  e = Extract(set)->SaveXml();
  EXPECT_EQ(Stops(e.get()), (std::vector<std::pair<double, std::uint32_t>>{{0, 0xFF0000}, {1, 0xFF}}));
  EXPECT_EQ(sbind::cast<a::C_CT_GradientFillProperties>(e.get())->get_path()->get_path(),
            EnumToken(a::C_CT_PathShadeProperties::kType, "path", "rect"));
}

// A gradient of more than two stops keeps them all: in the set (fillShadeColors, laid out from the
// fill colour's end, which angle 0 puts at the last stop) and in the saved markup in the file's
// order of position; a set whose end colours changed since saves its two-colour shade.
TEST_F(Fills, GradientsOfMoreThanTwoStopsKeepEveryStop) {
  namespace prop = drawing::prop;
  using Saved = std::vector<std::pair<double, std::uint32_t>>;
  // The 40 % stop comes last in the markup on purpose: the stops must be ordered by position, not
  // by their place in the file.
  auto xml = [](int degrees) {
    return "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr "
           "val=\"0000FF\"/></a:gs><a:gs pos=\"40000\"><a:srgbClr val=\"00FF00\"/></a:gs></a:gsLst><a:lin ang=\"" +
           std::to_string(degrees * 60000) + "\" scaled=\"0\"/></a:gradFill>";
  };
  for (int degrees : {0, 90}) {
    SCOPED_TRACE(degrees);
    // Angle 0 swaps the ends, so the stored shade starts at the file's last stop. The green one at
    // 0.4 is then found at 1 - 0.4 = 0.6.
    const bool turned = degrees == 0;
    AttrSet s = Apply(xml(degrees));
    std::u16string text;
    ASSERT_EQ(s->GetString(prop::kFillShadeColors, 0, &text), S_OK);
    const auto shade = prop::DecodeShadeStops(text);
    ASSERT_EQ(shade.size(), 3u);
    EXPECT_EQ(shade.front().color, turned ? 0xFF0000u : 0xFFu);
    EXPECT_EQ(shade[1].color, 0xFF00u);
    EXPECT_NEAR(shade[1].position, turned ? 0.6 : 0.4, 1e-4);
    // The two plain colour properties must match the ends of the stored list; that match is what
    // later tells whether the list is still valid.
    EXPECT_EQ(P(s, pid::kFillColor), static_cast<std::int32_t>(shade.front().color));
    EXPECT_EQ(P(s, pid::kFillBackColor), static_cast<std::int32_t>(shade.back().color));
    // Whichever way round the set stores them, the saved stops run in the file's order.
    const Saved saved = Stops(Extract(s)->SaveXml().get()), want{{0, 0xFF}, {0.4, 0xFF00}, {1, 0xFF0000}};
    ASSERT_EQ(saved.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(saved[i].first, want[i].first, 1e-4);  // positions go through 16.16 fractions
      EXPECT_EQ(saved[i].second, want[i].second);
    }
  }
  AttrSet changed = Apply(xml(90));
  // Changing one end colour makes the stored stops stale. The export then leaves out the green
  // stop and saves the two colours the set now holds.
  changed.Set(pid::kFillColor, 0x00FFFF);
  EXPECT_EQ(Stops(Extract(changed)->SaveXml().get()), (Saved{{0, 0x00FFFF}, {1, 0xFF0000}}));
  AttrSet two = Apply("<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
                      "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"0\"/></a:gradFill>");
  std::u16string none;
  EXPECT_NE(two->GetString(prop::kFillShadeColors, 0, &none), S_OK) << "two stops are the shade itself";
}

TEST_F(Fills, EveryAngleAndEndColourSurvivesAHundredCycles) {
  // Steps of 15 degrees cover both the swapped and the unswapped angles, the right angles
  // included.
  for (int deg = 0; deg < 360; deg += 15) {
    SCOPED_TRACE(deg);
    std::string xml = "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
                      "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"" + std::to_string(deg * 60000) +
                      "\" scaled=\"1\"/></a:gradFill>";
    // The reference for the end of the test: the properties after the hundred rounds must equal
    // these.
    AttrSet first = Apply(xml);
    for (int cycle = 0; cycle < 100; ++cycle) {
      AttrSet s = Apply(xml);
      auto saved = Extract(s)->SaveXml();
      xml = dmltest::Save(run.io, *saved);
      // Drops anything before the gradient element, so the text can be placed inside the next
      // shape properties. Its own namespace declarations may stay there, since redeclaring a
      // prefix on a nested element is allowed.
      xml = xml.substr(xml.find("<a:gradFill"));
    }
    // Parse adds the namespaces to the start tag itself, and repeating an attribute on one tag is
    // malformed. So everything from the first xmlns to the end of the start tag is cut; other
    // attributes behind it go too, which the checks below do not need.
    auto g = dmltest::Parse<a::C_CT_GradientFillProperties>(run.io, xml.substr(0, xml.find(" xmlns")) + xml.substr(xml.find('>')));
    EXPECT_EQ(g->get_lin()->get_ang(), deg * 60000);
    EXPECT_EQ(Stops(g.get()), (std::vector<std::pair<double, std::uint32_t>>{{0, 0xFF}, {1, 0xFF0000}}));
    AttrSet last = Apply(xml);
    for (std::int32_t id : {pid::kFillColor, pid::kFillBackColor, pid::kFillAngle, pid::kFillType})
      EXPECT_EQ(P(last, id), P(first, id)) << id;
  }
}

// A small picture that does decode, 2 by 2 pixels of one grey.
std::vector<std::byte> Png() {
  std::vector<std::uint8_t> rgb(2 * 2 * 3, 0x80);
  return drawing::EncodePng(2, 2, rgb);
}

// Adds a package with one slide part to the fill tests. The slide is made the part of the run's
// scope, so the relationship ids in r:embed are looked up among the slide's relationships.
struct Pictures : Fills {
  std::filesystem::path dir = vltest::TempDir("dml_pictures");
  vlo::smart_pointer<opc::Package> pkg = opc::zip_package(dir / "p.pptx", opc::OpenMode::create);
  opc::Part* slide = pkg->create_part(u"/ppt/slides/slide1.xml", u"application/xml");
  Pictures() { run.scope->SetPart(slide); }
  // Stores the bytes as an image part and links it to the slide; the returned relationship id is
  // what the markup refers to.
  std::u16string AddImage(const std::u16string& name, const std::vector<std::byte>& bytes) {
    opc::Part* img = pkg->create_part(name, u"image/png");
    img->content()->write(bytes.data(), bytes.size());
    return slide->relationships().add(img, kImageRelationship)->id();
  }
  std::string Blip(const std::u16string& id, const char* mode) {
    // Copying the id character by character is enough because relationship ids here are plain
    // ASCII.
    return "<a:blipFill><a:blip r:embed=\"" + std::string(id.begin(), id.end()) + "\"/>" + mode + "</a:blipFill>";
  }
  // Importing a picture may pass through a temporary file; an empty folder afterwards shows that
  // none was left behind.
  static bool TempFolderEmpty() {
    auto& folder = base::PrivateTempFolder();
    return std::filesystem::is_empty(folder);
  }
};

TEST_F(Pictures, StretchedAndTiledPictureFillsImportOnce) {
  auto id = AddImage(u"/ppt/media/image1.png", Png());
  auto s = Apply(Blip(id, "<a:stretch><a:fillRect/></a:stretch>"));
  EXPECT_EQ(P(s, pid::kFillType), 3);
  EXPECT_EQ(P(s, pid::kFilled), 1);
  auto picture = P(s, pid::kFillBlip);
  ASSERT_TRUE(picture);
  // The same picture tiled: the type changes from 3 to 2, but the picture id must stay the same.
  auto t = Apply(Blip(id, "<a:tile/>"));
  EXPECT_EQ(P(t, pid::kFillType), 2);
  EXPECT_EQ(P(t, pid::kFillBlip), picture);  // the same part imports once
  EXPECT_TRUE(TempFolderEmpty());

  // No relationship, or none of that id: nothing at all.
  EXPECT_FALSE(P(Apply(Blip(u"rId99", "<a:tile/>")), pid::kFillType));
  EXPECT_FALSE(P(Apply("<a:blipFill/>"), pid::kFillType));
}

TEST_F(Pictures, AnUndecodablePictureGivesNoId) {
  // Sixteen equal bytes are no picture, whatever the part's name and content type say.
  std::vector<std::byte> junk(16, std::byte{0x41});
  auto s = Apply(Blip(AddImage(u"/ppt/media/bad.png", junk), "<a:stretch/>"));
  EXPECT_FALSE(P(s, pid::kFillBlip));
  // The fill type is still written, so a fill of this type may lack a picture id.
  EXPECT_EQ(P(s, pid::kFillType), 3);
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(Pictures, HostileFileNamesMakeSafeTemporaryFiles) {
  auto bytes = Png();
  // These names hold path separators, a character unusual in an extension, only dots, and an
  // overlong extension. They go to ImportPicture alone, while the part gets a plain name.
  for (const char16_t* name : {u"img.png/../../x", u"a.p$g", u"..", u"x.verylongextension"}) {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
    // The part name uses the length of the text, 15, 5, 2 and 19, which keeps the four parts
    // apart.
    opc::Part* img = pkg->create_part(u"/ppt/media/h" + dmltest::U16(std::char_traits<char16_t>::length(name)) + u".png", u"image/png");
    if (!img) img = pkg->part(u"/ppt/media/h" + dmltest::U16(std::char_traits<char16_t>::length(name)) + u".png");
    // Empties the part before writing, so that no older bytes remain behind the new ones.
    img->content()->set_size(0);
    img->content()->write(bytes.data(), bytes.size());
    std::optional<std::int32_t> id;
    run.images->ImportPicture(id, name, img->content());
    EXPECT_TRUE(id);
    EXPECT_TRUE(TempFolderEmpty());
    // The first name climbs two folders up and would leave a file called x outside its folder if
    // it were used as a path.
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "x"));
  }
}

TEST_F(Pictures, PictureFrameCropsBothWays) {
  auto id = AddImage(u"/ppt/media/image1.png", Png());
  auto* frame = run.scope->GetFactory()->CreatePictureFill(run.scope.get());
  frame->LoadXml(dmltest::Parse<a::C_CT_BlipFillProperties>(
                     run.io, "<a:blipFill><a:blip r:embed=\"" + std::string(id.begin(), id.end()) +
                                 "\"/><a:srcRect l=\"25000\" r=\"25000\"/><a:stretch/></a:blipFill>").get());
  frame->ApplyTo(&run.context, set, {});
  // A picture frame stores its picture under pib and leaves the fill type alone, unlike a picture
  // fill.
  EXPECT_TRUE(P(set, pid::kPib));
  // 25000 is a quarter, 0x4000 in 16.16 fixed point. A side the markup does not name is not
  // written at all, not even as 0.
  EXPECT_EQ(P(set, pid::kCropFromLeft), 0x4000);
  EXPECT_EQ(P(set, pid::kCropFromRight), 0x4000);
  EXPECT_FALSE(P(set, pid::kCropFromTop));
  EXPECT_FALSE(P(set, pid::kFillType));

  // A new set with only a top crop, so the left and right crops from above cannot leak into the
  // export.
  AttrSet out = run.NewSet();
  out.Set(pid::kPib, *P(set, pid::kPib));
  out.Set(pid::kCropFromTop, 0x8000);
  auto* back = run.scope->GetFactory()->CreatePictureFill(run.scope.get());
  back->ExtractFrom(&run.context, out);
  auto e = back->SaveXml();
  auto* b = sbind::cast<a::C_CT_BlipFillProperties>(e.get());
  // The frame is written as stretched over its whole rectangle, even though the set says nothing
  // about that.
  EXPECT_TRUE(b->get_stretch() && b->get_stretch()->get_fillRect());
  EXPECT_NEAR(*b->get_srcRect()->get_t(), 0.5, 1e-9);
  EXPECT_FALSE(b->get_srcRect()->has_l());
  EXPECT_FALSE(b->get_blip()->get_embed()->empty());
}

TEST_F(Pictures, ExportsShareOnePartAndPatternPartsStayDistinct) {
  std::int32_t picture = 0;
  auto bytes = Png();
  ASSERT_EQ(run.images->Store()->AddPictureData(bytes, 0, &picture), S_OK);
  // A second slide, to show that a picture is written once per package and not once per slide.
  opc::Part* other = pkg->create_part(u"/ppt/slides/slide2.xml", u"application/xml");
  auto* r1 = run.images->ExportPicture(picture, slide);
  auto* r2 = run.images->ExportPicture(picture, other);
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(r1->target_part(), r2->target_part());
  // The name is built from the prefix given to the picture table, the picture's id and an
  // extension for its format.
  EXPECT_EQ(r1->target_part()->uri().str(), u"/ppt/media/img" + dmltest::U16(picture) + u".png");

  // The same pattern with another foreground colour is another picture, so the two must not end up
  // in one part.
  auto* p1 = run.images->ExportPatternPicture(3, 0xFF, 0xFFFFFF, slide);
  auto* p2 = run.images->ExportPatternPicture(3, 0xFF00, 0xFFFFFF, slide);
  ASSERT_TRUE(p1 && p2);
  EXPECT_NE(p1->target_part(), p2->target_part());
  for (auto* r : {p1, p2}) {
    // The generated names must be valid part names, with an extension behind the last dot.
    EXPECT_EQ(opc::CheckPartName(r->target_part()->uri().str()), opc::NameError::none);
    EXPECT_NE(r->target_part()->uri().str().back(), u'.');
  }
  EXPECT_EQ(run.images->CreateImagePart(slide, 7, 2)->uri().str(), u"/ppt/media/img7.jpg");
  // A format number it does not know falls back to the png extension instead of leaving the name
  // without one.
  EXPECT_EQ(run.images->CreateImagePart(slide, 8, 99)->uri().str(), u"/ppt/media/img8.png");
  EXPECT_FALSE(run.images->ExportPicture(12345, slide));  // not in the store

  set.Set(pid::kFillType, 1);
  set.Set(pid::kFillBlip, 1000);  // a picture id, not one of the 48 pattern numbers
  auto e = Extract(set)->SaveXml();
  auto* blip = sbind::cast<a::C_CT_BlipFillProperties>(e.get());
  ASSERT_TRUE(blip);
  EXPECT_TRUE(blip->get_tile());
  // A pattern exported as a picture is tiled and carries the compression state "print".
  EXPECT_EQ(blip->get_blip()->get_cstate(), EnumToken(a::C_CT_Blip::kType, "cstate", "print"));
}

// Fills read from a file written by another program, applied, extracted and written again, apply to
// the same properties (colours within a step of 1/255 after the scRGB round trip).
TEST_F(Fills, CorpusFillsSurviveApplyExtractAndWrite) {
  VL_REQUIRE_SHARED(shared);
  auto pkg = opc::zip_package(shared / "corpus/powerpoint/python-pptx__dml-fill.pptx");
  ASSERT_TRUE(pkg->valid());
  int seen = 0;
  for (opc::Part* part : pkg->parts()) {
    // Only parts whose name begins with the slide prefix are read; the comparison with 0 rules out
    // a match further in.
    if (part->uri().str().find(u"/ppt/slides/slide") != 0) continue;
    auto data = part->content()->data();
    auto stream = vlo::smart_pointer<vlo::Stream>::adopt(
        vlo::create_Stream(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), "slide"));
    auto root = std::make_unique<msox::ooxml::pml::_2006::main::C_CT_Slide>();
    ASSERT_TRUE(sbind::sax::load_element_here(run.io, nullptr, stream.get(), root.get()));
    vlo::smart_pointer<CScope> scope;
    // Each slide gets its own scope below the run's, tied to its part, so references are resolved
    // against the right slide.
    CScope::Create(scope, run.scope.get(), part, nullptr);
    // Walks the whole tree with an explicit stack. The pointers stay valid because root owns the
    // elements and lives until the end of the loop body.
    std::vector<const sbind::Element*> todo{root.get()};
    while (!todo.empty()) {
      const sbind::Element* e = todo.back();
      todo.pop_back();
      for (std::size_t i = 0; i < e->node_count(); ++i) todo.push_back(e->node(i));
      auto* holder = scope->GetFactory()->CreateShapeFill(scope.get());
      // Elements that are not fills are refused and passed over. Picture fills are left out here.
      if (!holder->ReadFillElement(e) || dynamic_cast<BlipFill*>(holder->fill)) continue;
      ++seen;
      AttrSet first = run.NewSet();
      holder->ApplyTo(&run.context, first, {});
      auto* extracted = scope->GetFactory()->CreateShapeFill(scope.get());
      extracted->ExtractFrom(&run.context, first);
      auto saved = extracted->SaveXml();
      // A null here would mean that a fill was read but lost on the way out; the next step needs
      // the element.
      ASSERT_TRUE(saved) << e->local_name();
      auto* again = scope->GetFactory()->CreateShapeFill(scope.get());
      ASSERT_TRUE(again->ReadFillElement(saved.get()));
      AttrSet second = run.NewSet();
      again->ApplyTo(&run.context, second, {});
      // Runs over the properties of the first set, so it finds what got lost or changed, but not
      // properties that only the second set has.
      for (const auto& entry : drawing::AttributeSet::EntriesOf(first.get())) {
        if (entry.id == drawing::prop::kFillShadeColors) {  // the stops of a gradient of more than two
          std::u16string again;
          ASSERT_EQ(second->GetString(entry.id, 0, &again), S_OK);
          // The list is compared after decoding, since a position or colour may move by a rounding
          // step, which would make the raw texts differ.
          const auto a = drawing::prop::DecodeShadeStops(std::get<std::u16string>(entry.value));
          const auto b = drawing::prop::DecodeShadeStops(again);
          ASSERT_EQ(a.size(), b.size());
          for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_NEAR(a[k].position, b[k].position, 1e-4);
            for (int shift : {0, 8, 16})
              EXPECT_LE(std::abs(int((a[k].color >> shift) & 0xFF) - int((b[k].color >> shift) & 0xFF)), 1);
          }
          continue;
        }
        auto v = P(second, entry.id);
        ASSERT_TRUE(v) << entry.id;
        // std::get throws if the property is not a 32-bit integer, so another text property would
        // have to be handled like the one above.
        std::int32_t w = std::get<std::int32_t>(entry.value);
        if (entry.id == pid::kFillColor || entry.id == pid::kFillBackColor) {
          // Each channel is compared by itself: as one number, a single step in blue would look
          // like a difference of 65536.
          for (int shift : {0, 8, 16}) EXPECT_LE(std::abs(((w >> shift) & 0xFF) - ((*v >> shift) & 0xFF)), 1) << entry.id;
        } else {
          EXPECT_EQ(*v, w) << std::hex << entry.id;
        }
      }
    }
  }
  // Keeps the test from passing without having compared anything, for example if no fill were
  // recognised.
  EXPECT_GE(seen, 5);
}

}  // namespace
