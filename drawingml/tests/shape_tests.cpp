// The shape tree: shapes reading their markup and applying it in order, exporting from an attribute
// set and writing their non-visual and shape properties; groups and their members; graphic frames
// and their data; and damaged input.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "drawingml/Group.h"
#include "drawingml/ShapeEffect.h"
#include "drawingml/ShapeOutline.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/Theme.h"
#include "drawingml/Transform.h"
#include "drawingml/fill/BlipFill.h"
#include "drawingml/fill/GradientFill.h"
#include "drawingml/tests/Support.h"
#include "geometry/PresetGeometry.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/opc/Package.h"
#include "platform/opc/PartStream.h"
#include "tests/support/TestPaths.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace fs = std::filesystem;
using namespace dgxio;

namespace {

// Fill styles red, green, blue; lines of 1, 2 and 3 points in phClr; accent2 C0504D.
constexpr const char* kTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
    "<a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
    "</a:clrScheme><a:fmtScheme name=\"f\"><a:fillStyleLst>"
    "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"25400\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
    "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill>"
    "<a:solidFill><a:srgbClr val=\"00FFFF\"/></a:solidFill></a:bgFillStyleLst>"
    "</a:fmtScheme></a:themeElements></a:theme>";

// Elements written without a prefix, for comparing texts.
std::string Plain(const std::string& xml) {
  // The prefix is dropped only straight after "<" or "</", so "</a:ln>" becomes "</ln>" while
  // prefixed attributes and namespace declarations such as xmlns:a stay as written. Expected texts
  // in the tests must therefore name elements without a prefix.
  static const std::regex kPrefix("(</?)[A-Za-z0-9]+:");
  return std::regex_replace(xml, kPrefix, "$1");
}

// Fixture with one run, its factory and an empty root group. Tests add shapes under the root, feed
// them parsed markup or an attribute set, and then look at the objects, the set or the saved text.
class ShapeTest : public ::testing::Test {
protected:
  // Must stay the first member: factory and root are initialised from run.scope in declaration
  // order, and members are destroyed in reverse, so the run outlives the parsed elements.
  dmltest::Run run;
  AFactory* factory = run.scope->GetFactory();
  Group* root = factory->CreateRootGroup(run.scope.get());
  // Owns the elements handed out by Parse. The load calls get plain pointers, so the markup stays
  // alive until the test ends, whether or not a shape holds on to it.
  std::vector<std::unique_ptr<sbind::Element>> keep;

  // Parses the text as the given element type and returns a borrowed pointer. The pointer is taken
  // before the move into keep, since the unique_ptr is empty afterwards; the element itself does
  // not move.
  template <typename T>
  const T* Parse(const std::string& xml) {
    auto e = dmltest::Parse<T>(run.io, xml);
    const T* p = e.get();
    keep.push_back(std::move(e));
    return p;
  }
  // A null element gives an empty text. A search for wanted text then fails, but a check that
  // something is absent passes, so an absence check says more when paired with a search for text
  // that must be there.
  std::string Xml(const sbind::Element* e) { return e ? Plain(dmltest::Save(run.io, *e)) : std::string(); }
  // Gives the raw 32-bit value, or nullopt when the set has no such property. Comparing the result
  // with a plain number therefore fails for a missing property and cannot mistake it for 0.
  static std::optional<std::int32_t> P(const AttrSet& s, std::int32_t id) { return s.Find(id, false); }
  // Floats are held in the set as the bit pattern of a 32-bit integer, so the value is turned back
  // here. FloatBits is the opposite step, used where a test sets a line width itself.
  static std::optional<float> F(const AttrSet& s, std::int32_t id) {
    auto v = s.Find(id, false);
    if (!v) return std::nullopt;
    return drawing::prop::BitsFloat(*v);
  }
};

// Adds a loaded theme for the tests in which style references must be looked up; the other tests
// apply with the run's context instead.
class ShapeThemeTest : public ShapeTest {
protected:
  // Declared before pkg because the package path is built from it.
  fs::path dir = vltest::TempDir("dml-shape");
  vlo::smart_pointer<opc::Package> pkg = opc::zip_package(dir / "s.pptx", opc::OpenMode::create);
  Theme* theme = nullptr;

  // The order matters: the part gets its content first, then the theme part is made over it, and
  // Load comes last, so that there is markup to read when the theme is loaded.
  void SetUp() override {
    opc::Part* part = pkg->create_part(u"/ppt/theme/theme1.xml", u"application/xml");
    auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(std::string(kTheme), "theme.xml"));
    opc::ReplaceContent(part, *s);
    theme = factory->CreateThemePart(run.scope.get(), part)->GetTheme();
    theme->Load();
  }
};

TEST_F(ShapeThemeTest, ApplyToTakesTheStyleFirstAndTheShapesOwnPartsOverIt) {
  // A line reference in accent2 and the shape's own 2-point line: the theme line's colour with
  // accent2 in place of phClr, and the shape's width.
  Shape* shape = root->AddShape();
  // Line index 1 counts from one and picks the 12700 EMU line, which is 1 point. Fill index 3
  // picks the third fill, the one in phClr, so accent2 has to be put in for both references.
  shape->LoadStyle(Parse<a::C_CT_ShapeStyle>("<a:style><a:lnRef idx=\"1\"><a:schemeClr val=\"accent2\"/></a:lnRef>"
                                             "<a:fillRef idx=\"3\"><a:schemeClr val=\"accent2\"/></a:fillRef></a:style>"));
  shape->LoadShapeProperties(Parse<a::C_CT_ShapeProperties>(
      "<a:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:ln w=\"25400\"/></a:spPr>"));
  AttrSet set = run.NewSet();
  shape->ApplyTo(theme, set);
  // The shape's w="25400" divided by 12700 EMU per point gives 2, where the theme line alone would
  // give 1.
  EXPECT_EQ(F(set, pid::kLineWidth), 2.0f);
  // Colours in the set have red in the lowest byte, so C0504D in markup reads as 0x4D50C0. The
  // shape's a:ln names no colour, which is why the one from the style stays.
  EXPECT_EQ(P(set, pid::kLineColor), 0x4D50C0);
  EXPECT_EQ(P(set, pid::kFillColor), 0x4D50C0);  // fill style 3 is phClr
  ASSERT_TRUE(shape->fill);                       // made even without a fill element
  // The outer object is the shape's fill item, the inner one the fill read from markup. With the
  // inner one null, applying the item leaves the style's fill colour in place.
  EXPECT_FALSE(shape->fill->fill);

  // The shape's own fill replaces the style's.
  Shape* own = root->AddShape();
  own->LoadStyle(Parse<a::C_CT_ShapeStyle>("<a:style><a:fillRef idx=\"1\"/></a:style>"));
  own->LoadShapeProperties(Parse<a::C_CT_ShapeProperties>(
      "<a:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:spPr>"));
  AttrSet set2 = run.NewSet();
  own->ApplyTo(theme, set2);
  // This is blue, the shape's 0000FF with its bytes turned round. The style's red FF0000 would
  // appear as 0x0000FF, so the two cannot be confused. The reference has no colour child, and fill
  // style 1 needs none as it does not use phClr.
  EXPECT_EQ(P(set2, pid::kFillColor), 0xFF0000);

  // A style without references, and a fill reference at the largest index (the last background
  // fill style), read and apply without trouble.
  for (const char* xml : {"<a:style/>", "<a:style><a:fillRef idx=\"4294967295\"/></a:style>"}) {
    // Names the markup in a failure message, as both cases share the same checks.
    SCOPED_TRACE(xml);
    Shape* s = root->AddShape();
    s->LoadStyle(Parse<a::C_CT_ShapeStyle>(xml));
    AttrSet out = run.NewSet();
    s->ApplyTo(theme, out);
    // 4294967295 is the largest unsigned 32-bit value, so an index held as signed or increased by
    // one would go wrong. The last background fill is 00FFFF, which reads as 0xFFFF00; the first
    // one, FFFF00, would read as 0x00FFFF.
    if (std::string(xml).find("4294967295") != std::string::npos) EXPECT_EQ(P(out, pid::kFillColor), 0xFFFF00);
    else EXPECT_FALSE(P(out, pid::kFillColor));
  }
}

TEST_F(ShapeTest, ShapePropertiesReadInOrderAndWrittenBack) {
  Shape* shape = root->AddShape();
  // Both geometries (not valid markup, but readable): only the preset is made.
  shape->LoadShapeProperties(Parse<a::C_CT_ShapeProperties>(
      "<a:spPr><a:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"12700\" y=\"25400\"/><a:ext cx=\"127000\" cy=\"63500\"/></a:xfrm>"
      "<a:custGeom><a:pathLst><a:path w=\"1\" h=\"1\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo></a:path></a:pathLst></a:custGeom>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
      "<a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill><a:ln w=\"12700\"><a:prstDash val=\"dash\"/></a:ln>"
      "<a:effectLst><a:outerShdw dist=\"38100\" dir=\"2700000\"><a:srgbClr val=\"000000\"/></a:outerShdw></a:effectLst>"
      "</a:spPr>"));
  ASSERT_TRUE(shape->GetTransform());
  // The sides are left, top, right, bottom in points. The offset gives 1 and 2, the size 10 by 5,
  // so the plain frame is {1, 2, 11, 7}; flipH is expressed by swapping left and right. The
  // quarter turn (5400000 sixty-thousandths of a degree) does not alter the rectangle and is read
  // separately.
  EXPECT_EQ(shape->GetTransform()->GetRect(), (RectD{11, 2, 1, 7}));
  ASSERT_TRUE(shape->presetGeometry);
  EXPECT_FALSE(shape->GetCustomGeometry());
  ASSERT_TRUE(shape->fill && shape->fill->fill && shape->outline && shape->effect);

  AttrSet set = run.NewSet();
  shape->ApplyTo(&run.context, set);
  // 112233 with red in the lowest byte.
  EXPECT_EQ(P(set, pid::kFillColor), 0x332211);
  EXPECT_EQ(F(set, pid::kLineWidth), 1.0f);
  // The set had no shadow property before; reading a:outerShdw is what switches it on.
  EXPECT_EQ(P(set, pid::kShadow), 1);

  // Export from the set, with the frame and geometry the writer sets.
  Shape* out = root->AddShape();
  // A second shape is used so that what it writes can come only from the set and from the calls
  // below, not from markup kept by the first shape.
  out->ExtractFrom(&run.context, set);
  // The swapped left and right sides carry the flip, so flipH="1" comes back in the output without
  // being passed on its own. Both values are dereferenced, which needs a transform that was read
  // with a frame and a rotation.
  out->CreateTransform()->SetFrame(*shape->GetTransform()->GetRect(), *shape->GetTransform()->GetRotation());
  // Type 1 is the rectangle, written as prst="rect" below.
  out->GetPresetGeometry()->ExtractFrom(1, set.get());
  std::string xml = Xml(out->SaveShapeProperties().get());
  EXPECT_NE(xml.find("<xfrm rot=\"5400000\" flipH=\"1\" flipV=\"0\"><off x=\"12700\" y=\"25400\"/><ext cx=\"127000\" cy=\"63500\"/></xfrm>"
                     "<prstGeom prst=\"rect\">"),
            std::string::npos)
      << xml;
  // The colour was read as a:srgbClr but an exported one is written as a:scrgbClr, so the text is
  // not expected to match the input here.
  EXPECT_NE(xml.find("<solidFill><scrgbClr"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<ln w=\"12700\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<prstDash val=\"dash\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<effectLst><outerShdw"), std::string::npos) << xml;
  // Works only after ExtractFrom, which creates the style; a shape that was neither exported nor
  // given a style returns null from SaveStyle.
  EXPECT_NE(Xml(out->SaveStyle().get()).find("<lnRef idx=\"1\">"), std::string::npos);

  // A custom geometry is written in place of a preset one.
  out->GetOrCreateCustomGeometry();
  // The same shape is saved again after the preset was already filled in, so the writer has to
  // choose. Its choice is the reverse of the one made on reading, where the preset won over the
  // custom geometry.
  xml = Xml(out->SaveShapeProperties().get());
  EXPECT_NE(xml.find("<custGeom"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<prstGeom"), std::string::npos) << xml;

  // spPr without a fill: the fill item exists and writes nothing.
  Shape* bare = root->AddShape();
  bare->LoadShapeProperties(Parse<a::C_CT_ShapeProperties>("<a:spPr/>"));
  ASSERT_TRUE(bare->fill);
  AttrSet none = run.NewSet();
  bare->ApplyTo(&run.context, none);
  EXPECT_FALSE(P(none, pid::kFillType));
  EXPECT_FALSE(P(none, pid::kFillColor));
  xml = Xml(bare->SaveShapeProperties().get());
  EXPECT_NE(xml.find("<spPr"), std::string::npos) << xml;
  // The capital F makes one search cover solidFill, gradFill, noFill and the other fill elements
  // of the schema.
  EXPECT_EQ(xml.find("Fill"), std::string::npos) << xml;
}

TEST_F(ShapeTest, NonVisualPropertiesAndConnections) {
  Shape* shape = root->AddShape();
  // Only the id survives reading: the name "Rectangle 6" is written back as an empty name below.
  shape->ReadId(Parse<a::C_CT_NonVisualDrawingProps>("<a:cNvPr id=\"7\" name=\"Rectangle 6\"/>"));
  EXPECT_EQ(shape->GetId(), 7);
  std::string xml = Xml(shape->WriteId().get());
  EXPECT_NE(xml.find("<cNvPr"), std::string::npos) << xml;
  EXPECT_NE(xml.find("id=\"7\" name=\"\""), std::string::npos) << xml;
  // Without an id only the empty name.
  EXPECT_EQ(Xml(root->AddShape()->WriteId().get()).find("id="), std::string::npos);

  // A connector with only an end connection writes only that.
  Shape* connector = root->AddShape();
  connector->LoadConnections(Parse<a::C_CT_NonVisualConnectorProperties>(
      "<a:cNvCxnSpPr><a:endCxn id=\"4\" idx=\"2\"/></a:cNvCxnSpPr>"));
  // Index 0 is the start connection and index 1 the end connection. Reading just an end must not
  // create a start, or the writer would put out a stCxn that was never in the markup.
  EXPECT_FALSE(connector->GetConnection(0));
  ASSERT_TRUE(connector->GetConnection(1));
  EXPECT_EQ(connector->GetConnection(1)->GetShapeId(), 4);
  xml = Xml(connector->SaveConnections().get());
  EXPECT_NE(xml.find("<endCxn id=\"4\" idx=\"2\"/>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("stCxn"), std::string::npos) << xml;
  // Both ends, in schema order.
  connector->CreateConnection(0)->Set(3, 0);
  // The start was created after the end was read, so the output order comes from the index and not
  // from the order of creation.
  xml = Xml(connector->SaveConnections().get());
  EXPECT_NE(xml.find("<stCxn id=\"3\" idx=\"0\"/><endCxn id=\"4\" idx=\"2\"/>"), std::string::npos) << xml;

  EXPECT_NE(Xml(shape->CreateShapeNonVisual().get()).find("<cNvSpPr"), std::string::npos);
  EXPECT_NE(Xml(shape->CreatePictureNonVisual().get()).find("<cNvPicPr"), std::string::npos);
  // The shape has had only its id read so far, so there is no picture fill to write.
  EXPECT_FALSE(shape->SavePictureFill());
  EXPECT_FALSE(shape->SaveStyle());  // no style before an export
  shape->LoadTextBody(Parse<a::C_CT_TextBody>("<a:txBody><a:bodyPr/><a:p/></a:txBody>"));
  EXPECT_TRUE(shape->textBody);

  // Null elements are ignored by every load operation.
  Shape* empty = root->AddShape();
  empty->ReadId(nullptr);
  empty->LoadShapeProperties(nullptr);
  empty->LoadStyle(nullptr);
  empty->LoadTextBody(nullptr);
  empty->LoadPictureFill(nullptr);
  empty->LoadConnections(nullptr);
  empty->LoadVml(nullptr);
  empty->LoadVmlParts(nullptr);
  // Null differs from an empty element here: loading an empty a:spPr creates a fill item, while
  // null leaves the shape as it was.
  EXPECT_FALSE(empty->GetId() || empty->fill || empty->style || empty->pictureFill || empty->GetTransform());
}

TEST_F(ShapeTest, ExportTakesWhatTheSetHolds) {
  // In each case, props go into the set, and picture and lock are what the shape must hold after
  // the export. The lock 7 stands for an untouched field, as it is neither of the values 0 and 1
  // the property takes here.
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> props;
    bool picture;
    std::uint8_t lock;
  } cases[] = {
      {"empty", {}, false, 7},
      {"own shadow off", {{pid::kShadow, 0}}, false, 7},
      {"picture and aspect lock", {{pid::kPib, 1}, {drawing::prop::kLockAspectRatio, 1}}, true, 1},
      {"aspect unlocked", {{drawing::prop::kLockAspectRatio, 0}}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttrSet set = run.NewSet();
    for (auto [id, value] : c.props) set.Set(id, value);
    Shape* shape = root->AddShape();
    shape->aspectLock = 7;  // unchanged without the property
    shape->ExtractFrom(&run.context, set);
    // These four items are made even from an empty set, so later code may use them after an export
    // without a null check. The picture fill is different and appears only in the case with kPib.
    EXPECT_TRUE(shape->style && shape->fill && shape->outline && shape->effect);
    EXPECT_EQ(shape->pictureFill != nullptr, c.picture);
    EXPECT_FALSE(shape->vmlShadow);
    EXPECT_EQ(shape->aspectLock, c.lock);

    // The lighter export takes the style and leaves the fill, outline, effect and picture items
    // null, even when the set holds a picture.
    Shape* light = root->AddShape();
    light->ExtractStyleAndLock(&run.context, set);
    EXPECT_TRUE(light->style);
    EXPECT_FALSE(light->fill || light->outline || light->effect || light->pictureFill);
  }
}

TEST_F(ShapeTest, VmlElementsFollowTheGeometry) {
  // Types with an element of their own need no type reference. Type 5 has none, so it becomes a
  // general shape whose reference is built from its number. The space after each element name
  // keeps a longer name from matching.
  struct Case {
    std::int32_t type;
    const char* element;
    const char* attributes;
  } cases[] = {{1, "<rect ", ""},
               {2, "<roundrect ", ""},
               {3, "<oval ", ""},
               {19, "<arc ", ""},
               {20, "<line ", ""},
               {5, "<shape ", " type=\"#_x0000_t5\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    AttrSet set = run.NewSet();
    set.Set(pid::kFillColor, 0x0000FF);
    // The width has to go in as float bits; a plain integer 2 would be read back as a tiny
    // fraction.
    set.Set(pid::kLineWidth, drawing::prop::FloatBits(2.0f));
    Shape* shape = root->AddShape();
    shape->SetId(9);
    shape->ExtractFrom(&run.context, set);
    // The geometry comes after the general export and is given its type separately, since the set
    // made here does not hold one. SaveVml picks the element from it.
    shape->GetPresetGeometry()->ExtractFrom(c.type, set.get());
    std::string xml = Xml(shape->SaveVml().get());
    EXPECT_NE(xml.find(c.element), std::string::npos) << xml;
    // The id 9 set above becomes "_x0000_s9". The attributes are joined to it in one search, so
    // for type 5 the type reference must follow the id directly.
    EXPECT_NE(xml.find(std::string(" id=\"_x0000_s9\"") + c.attributes), std::string::npos) << xml;
    // The fill before the stroke.
    EXPECT_NE(xml.find("<fill"), std::string::npos) << xml;
    EXPECT_LT(xml.find("<fill"), xml.find("<stroke")) << xml;
  }
  // Neither a preset nor a VML geometry: nothing.
  EXPECT_FALSE(root->AddShape()->SaveVml());
  // The drawing part's form always names a shape type.
  std::string xml = Xml(root->AddShape()->SaveVmlForDrawing().get());
  EXPECT_NE(xml.find("<shape "), std::string::npos) << xml;
  // With no id and no geometry set, the id falls back to 0 and the type to 1.
  EXPECT_NE(xml.find("id=\"_x0000_s0\" type=\"#_x0000_t1\""), std::string::npos) << xml;
}

TEST_F(ShapeTest, GroupsKeepTheirMembersInOrder) {
  Shape* first = root->AddShape();
  Group* nested = root->AddGroup();
  Shape* second = root->AddShape();
  Graphic* frame = nested->AddGraphic();
  // The graphic frame belongs to the nested group, so it does not count among the root's three
  // direct children.
  ASSERT_EQ(root->GetChildCount(), 3u);
  EXPECT_EQ(root->GetChild(0), static_cast<AShape*>(first));
  EXPECT_EQ(root->GetChild(1), static_cast<AShape*>(nested));
  EXPECT_EQ(root->GetChild(2), static_cast<AShape*>(second));
  EXPECT_EQ(nested->GetParent(), root);
  EXPECT_EQ(frame->GetParent(), nested);
  EXPECT_EQ(frame->GetScope(), run.scope.get());
  EXPECT_EQ(root->GetParent(), nullptr);

  // Records one letter for each call, so the text shows both which kind was reported and in what
  // order.
  struct Kinds : AShapeVisitor {
    std::string seen;
    void VisitGroup(Group&) override { seen += 'g'; }
    void VisitShape(Shape&) override { seen += 's'; }
    void VisitGraphic(Graphic&) override { seen += 'f'; }
  } kinds;
  // Accept on a group reports the group itself and does not go into its members: the loop gives
  // "sgs", and the "f" comes only from the separate call on the nested group's child.
  for (std::size_t i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->Accept(kinds);
  nested->GetChild(0)->Accept(kinds);
  EXPECT_EQ(kinds.seen, "sgsf");

  // Group properties: the frame with its child frame; fill and effects read but not written.
  nested->LoadGroupProperties(Parse<a::C_CT_GroupShapeProperties>(
      "<a:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
      "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1270000\" cy=\"635000\"/></a:xfrm>"
      "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:effectLst/></a:grpSpPr>"));
  ASSERT_TRUE(nested->GetTransform());
  // 1270000 / 12700 is 100 and 635000 / 12700 is 50, in points.
  EXPECT_EQ(nested->GetTransform()->GetChildRect(), (RectD{0, 0, 100, 50}));
  ASSERT_TRUE(nested->fill && nested->fill->fill);
  EXPECT_TRUE(nested->effect);
  std::string xml = Xml(nested->SaveGroupProperties().get());
  // The end tags stand directly after the child size, so nothing may be written behind the
  // transform, neither the fill nor the effects.
  EXPECT_NE(xml.find("<chExt cx=\"1270000\" cy=\"635000\"/></xfrm></grpSpPr>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("solidFill"), std::string::npos) << xml;

  // Without a:xfrm: no transform and an empty grpSpPr.
  Group* plain = root->AddGroup();
  plain->LoadGroupProperties(Parse<a::C_CT_GroupShapeProperties>("<a:grpSpPr/>"));
  // Unlike a shape, a group makes no fill item from empty properties.
  EXPECT_FALSE(plain->GetTransform() || plain->fill || plain->effect);
  xml = Xml(plain->SaveGroupProperties().get());
  EXPECT_NE(xml.find("<grpSpPr"), std::string::npos);
  EXPECT_NE(xml.find("/>"), std::string::npos);
  EXPECT_EQ(xml.find("xfrm"), std::string::npos) << xml;
  plain->SetId(12);
  EXPECT_NE(Xml(plain->WriteId().get()).find("id=\"12\" name=\"\""), std::string::npos);
  EXPECT_NE(Xml(plain->CreateGroupElement().get()).find("<cNvGrpSpPr"), std::string::npos);
}

TEST_F(ShapeTest, DeeplyNestedGroupsAreBuiltAndFreedWithoutTrouble) {
  Group* g = root;
  // Each round adds a shape beside the next group, so there are 200000 items, with groups 100000
  // levels deep. Building or freeing by recursion would take stack for each level, which is what
  // this depth puts to the test.
  for (int i = 0; i < 100000; ++i) {
    g->AddShape();
    g = g->AddGroup();
  }
  std::size_t depth = 0;
  // Follows the parent links upwards in a loop and stops at the root, whose parent is null, so the
  // count equals the number of groups added.
  for (const AShape* at = g; at->GetParent(); at = at->GetParent()) ++depth;
  EXPECT_EQ(depth, 100000u);
  // The scope's collector frees every item when the run ends.
}

TEST_F(ShapeTest, GraphicFramesKeepTheirDataAndLock) {
  Graphic* frame = root->AddGraphic();
  frame->LoadTransform(Parse<a::C_CT_Transform2D>("<a:xfrm><a:off x=\"12700\" y=\"0\"/><a:ext cx=\"12700\" cy=\"12700\"/></a:xfrm>"));
  ASSERT_TRUE(frame->GetTransform());
  frame->LoadGraphicData(Parse<a::C_CT_GraphicalObject>(
      "<a:graphic><a:graphicData uri=\"urn:x\"><a:tbl/><a:tbl><a:tblPr/></a:tbl></a:graphicData></a:graphic>"));
  // Both a:tbl elements are kept, in document order; the second is the one with an a:tblPr, which
  // tells them apart below.
  ASSERT_EQ(frame->GetDataElementCount(), 2u);
  EXPECT_EQ(frame->GetDataElement(0)->local_name(), "tbl");
  EXPECT_TRUE(frame->uri.empty());  // the uri read is not kept

  // The element passed in is one the frame already holds, so replacing the data must not lose it.
  // The result has this one table only, the first having been dropped.
  frame->SetGraphicData(u"http://schemas.openxmlformats.org/drawingml/2006/table", frame->GetDataElement(1));
  std::string xml = Xml(frame->SaveGraphicData().get());
  EXPECT_NE(xml.find("<graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><tbl><tblPr/></tbl></graphicData>"),
            std::string::npos)
      << xml;
  EXPECT_NE(Xml(frame->SaveTransform().get()).find("<off x=\"12700\" y=\"0\"/>"), std::string::npos);
  // A frame that never had a transform returns null and not an empty element.
  EXPECT_FALSE(root->AddGraphic()->SaveTransform());

  // No element: an a:graphic without a:graphicData.
  frame->SetGraphicData(u"urn:y", static_cast<const sbind::Element*>(nullptr));
  // Setting null clears the table held before.
  EXPECT_EQ(frame->GetDataElementCount(), 0u);
  EXPECT_EQ(Xml(frame->SaveGraphicData().get()).find("graphicData"), std::string::npos);
  // Absent graphic data reads nothing.
  frame->LoadGraphicData(Parse<a::C_CT_GraphicalObject>("<a:graphic/>"));
  frame->LoadGraphicData(nullptr);
  EXPECT_EQ(frame->GetDataElementCount(), 0u);

  // The aspect lock is always written, false too.
  struct Case {
    std::optional<std::int32_t> lock;
    const char* written;
  } cases[] = {{std::nullopt, "noChangeAspect=\"0\""}, {0, "noChangeAspect=\"0\""}, {1, "noChangeAspect=\"1\""}};
  for (const Case& c : cases) {
    Graphic* g = root->AddGraphic();
    AttrSet set = run.NewSet();
    // Without a lock the set stays empty, and the output must be the same as for an explicit 0.
    if (c.lock) set.Set(drawing::prop::kLockAspectRatio, *c.lock);
    g->ExtractLockFrom(&run.context, set);
    xml = Xml(g->SaveFrameProperties().get());
    EXPECT_NE(xml.find(c.written), std::string::npos) << xml;
    EXPECT_NE(xml.find("graphicFrameLocks"), std::string::npos) << xml;
  }
}

TEST_F(ShapeTest, PathGradientKindsGoIntoTheSetAndBack) {
  // kind is what must be in the set after applying, written what must come back out. The last case
  // has no path attribute: nothing goes into the set, yet the export writes "rect" as its
  // fallback, so that case does not return to its input.
  struct Case {
    const char* path;
    std::optional<std::int32_t> kind;
    const char* written;
  } cases[] = {{"circle", drawing::prop::kShadePathCircle, "path=\"circle\""},
               {"rect", drawing::prop::kShadePathRect, "path=\"rect\""},
               {"shape", drawing::prop::kShadePathShape, "path=\"shape\""},
               {nullptr, std::nullopt, "path=\"rect\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "none");
    std::string xml = "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
                      "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:path";
    if (c.path) xml += std::string(" path=\"") + c.path + "\"";
    xml += "/></a:gradFill>";
    ShapeFill* fill = factory->CreateShapeFill(run.scope.get());
    ASSERT_TRUE(fill->ReadFillElement(Parse<a::C_CT_GradientFillProperties>(xml)));
    AttrSet set = run.NewSet();
    fill->ApplyTo(&run.context, set, {});
    // Both sides are optional, so for the case without a path this checks that the property is
    // missing from the set.
    EXPECT_EQ(P(set, drawing::prop::kFillShadePath), c.kind);
    // A new fill item is used so that the path written can come only from the set, not from the
    // element read above.
    ShapeFill* back = factory->CreateShapeFill(run.scope.get());
    back->ExtractFrom(&run.context, set);
    std::string out = Xml(back->SaveXml().get());
    EXPECT_NE(out.find(c.written), std::string::npos) << out;
  }
}

}  // namespace
