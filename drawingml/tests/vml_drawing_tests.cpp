// The legacy VML drawing part: reading a part's shapes into buddies found by shape id, and writing
// the buddies back as one shape layout, the shape types in ascending order and the shapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "drawingml/Group.h"
#include "drawingml/Shape.h"
#include "drawingml/VmlDrawing.h"
#include "drawingml/tests/Support.h"
#include "geometry/PresetGeometry.h"
#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/opc/PartStream.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace dgxio;

namespace {

const std::string kHead =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">";

struct Parts : ::testing::Test, ADrawingInitializer {
  dmltest::Run run;
  fs::path dir = vltest::TempDir("vml-drawing");
  vlo::smart_pointer<opc::Package> pkg = opc::zip_package(dir / "p.pptx", opc::OpenMode::create);
  int made = 0;

  opc::Part* CreateDrawingPart(DrawingPart*) override {
    ++made;
    return pkg->create_part(opc::URI(u"/ppt/drawings/vmlDrawing" + dmltest::U16(made) + u".vml"),
                            opc::URI(u"application/vnd.openxmlformats-officedocument.vmlDrawing"));
  }
  opc::Part* PartWith(const std::string& xml) {
    opc::Part* p = pkg->create_part(opc::URI(u"/ppt/drawings/in" + dmltest::U16(++made) + u".vml"),
                                    opc::URI(u"application/vnd.openxmlformats-officedocument.vmlDrawing"));
    auto s = vlo::smart_pointer<opc::Stream>(p->content());
    s->write(xml.data(), xml.size());
    return p;
  }
  DrawingPart* Loaded(const std::string& body) {
    DrawingPart* part = CreateDrawingPartForPart(run.scope.get(), PartWith(kHead + body + "</xml>"));
    part->LoadVml();
    return part;
  }
  static std::string Content(opc::Part* p) {
    auto data = p->content()->data();
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
  }
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(Parts, ShapeIdsAndTheExportFormsPartMadeOnce) {
  EXPECT_EQ(VmlShapeId(1025), u"_x0000_s1025");
  EXPECT_EQ(VmlShapeId(0), u"_x0000_s0");
  // Without an initializer and a part nothing is made.
  DrawingPart* bare = dgxio::CreateDrawingPart(run.scope.get(), nullptr);
  EXPECT_EQ(bare->AddDrawingBuddy(1025), nullptr);
  bare->SaveVml();

  DrawingPart* part = dgxio::CreateDrawingPart(run.scope.get(), this);
  DrawingBuddy* a = part->AddDrawingBuddy(1029);
  DrawingBuddy* b = part->AddDrawingBuddy(1029);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(part->GetDrawings()->buddies.size(), 1u);
  EXPECT_EQ(part->FindDrawingBuddy(u"_x0000_s1029"), a);
  EXPECT_EQ(a->shape->GetId(), 1029);
}

TEST_F(Parts, ShapeTypesInAscendingOrderThenTheShapesInCreationOrder) {
  DrawingPart* part = dgxio::CreateDrawingPart(run.scope.get(), this);
  for (auto [number, type] : {std::pair{1025, 201}, {1026, 75}, {1027, 75}}) {
    DrawingBuddy* b = part->AddDrawingBuddy(number);
    ASSERT_TRUE(b);
    dgxio::AttrSet set = run.NewSet();
    b->shape->GetPresetGeometry()->ExtractFrom(type, set.get());
    b->SetTransform(RectD{10, 20, 110, 70}, 0.5235988f);
  }
  part->SaveVml();
  const std::string xml = Content(part->GetPart());
  // One shape layout with idmap data 1, two shape types (75, then the generic frame for 201), three
  // shapes in the order they were made.
  EXPECT_EQ(Count(xml, "<o:shapelayout"), 1u) << xml;
  EXPECT_NE(xml.find("data=\"1\""), std::string::npos) << xml;
  const std::size_t layout = xml.find("<o:shapelayout"), t75 = xml.find("id=\"_x0000_t75\""),
                    t201 = xml.find("id=\"_x0000_t201\""), s1 = xml.find("_x0000_s1025"), s2 = xml.find("_x0000_s1026"),
                    s3 = xml.find("_x0000_s1027");
  ASSERT_NE(t75, std::string::npos) << xml;
  ASSERT_NE(t201, std::string::npos) << xml;
  EXPECT_LT(layout, t75);
  EXPECT_LT(t75, t201);
  EXPECT_LT(t201, s1);
  EXPECT_LT(s1, s2);
  EXPECT_LT(s2, s3);
  EXPECT_EQ(Count(xml, "<v:shapetype"), 2u);
  EXPECT_EQ(Count(xml, "<v:shape "), 3u);
  // The catalogue's picture frame type has its formulas; the generic frame type is the picture
  // frame's definition under the number 201.
  EXPECT_NE(xml.find("o:spt=\"201\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("rotation:30.00"), std::string::npos) << xml;
  EXPECT_NE(xml.find("left:10.00pt"), std::string::npos) << xml;
}

TEST_F(Parts, ShapesAreFoundByTheirSpidElseTheirIdAndKeepTheLastClientData) {
  DrawingPart* part = Loaded(
      "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
      "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"2\"/></o:shapelayout>"
      "<v:shape id=\"one\" o:spid=\"_x0000_s1025\" style=\"position:absolute;left:1pt;top:2pt;width:3pt;height:4pt\">"
      "<x:ClientData ObjectType=\"Pict\"><x:Anchor>first</x:Anchor></x:ClientData>"
      "<x:ClientData ObjectType=\"Pict\"><x:Anchor>last</x:Anchor></x:ClientData></v:shape>"
      "<v:shape id=\"_x0000_s1026\"/>"
      "<v:shape style=\"width:1pt\"/>");
  EXPECT_EQ(part->GetDrawings()->buddies.size(), 2u);
  DrawingBuddy* one = part->FindDrawingBuddy(u"_x0000_s1025");
  ASSERT_TRUE(one);
  EXPECT_EQ(part->FindDrawingBuddy(u"one"), nullptr);
  EXPECT_TRUE(part->FindDrawingBuddy(u"_x0000_s1026"));
  EXPECT_EQ(part->FindDrawingBuddy(u"_x0000_s9"), nullptr);
  ASSERT_TRUE(one->clientData);
  EXPECT_NE(dmltest::Save(run.io, *one->clientData).find("last"), std::string::npos);

  // Written back, the kept client data goes with its shape.
  VML* root = part->GetDrawings()->BuildVml();
  ASSERT_EQ(root->shapes.size(), 2u);
  EXPECT_NE(dmltest::Save(run.io, *root->shapes[0]).find("last"), std::string::npos);
}

TEST_F(Parts, AShapeTypeWithoutFillOrLineSwitchesThemOffWhereTheShapeSaysNothing) {
  DrawingPart* part = Loaded(
      "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" filled=\"f\" stroked=\"f\"/>"
      "<v:shapetype id=\"lined\" filled=\"f\"><v:stroke on=\"f\"/></v:shapetype>"
      "<v:shape id=\"_x0000_s1\" type=\"#_x0000_t75\"><v:imagedata o:title=\"\"/></v:shape>"
      "<v:shape id=\"_x0000_s2\" type=\"#_x0000_t75\" filled=\"t\"><v:stroke on=\"t\"/></v:shape>"
      "<v:shape id=\"_x0000_s3\" type=\"#lined\"/>"
      "<v:shape id=\"_x0000_s4\" type=\"#nothing\"/>"
      "<v:shape id=\"_x0000_s5\" type=\"_x0000_t75\"/>");
  auto switches = [&](const char16_t* id) {
    DrawingBuddy* b = part->FindDrawingBuddy(id);
    EXPECT_TRUE(b) << base::Utf16ToUtf8(id);
    return b ? std::pair(b->typeUnfilled, b->typeUnstroked) : std::pair(false, false);
  };
  EXPECT_EQ(switches(u"_x0000_s1"), std::pair(true, true));
  EXPECT_EQ(switches(u"_x0000_s2"), std::pair(false, false));  // the shape's own switches win
  EXPECT_EQ(switches(u"_x0000_s3"), std::pair(true, true));    // the type's v:stroke counts
  EXPECT_EQ(switches(u"_x0000_s4"), std::pair(false, false));  // an unknown type says nothing
  EXPECT_EQ(switches(u"_x0000_s5"), std::pair(false, false));  // a type that is no reference
  // Applied, the switches come after the shape's own properties.
  AttrSet set = run.NewSet();
  set.Set(pid::kFilled, 1);
  set.Set(pid::kLine, 1);
  part->FindDrawingBuddy(u"_x0000_s1")->ApplyTo(nullptr, set);
  std::int32_t filled = 1, lined = 1;
  EXPECT_TRUE(set.Get(pid::kFilled, false, filled));
  EXPECT_TRUE(set.Get(pid::kLine, false, lined));
  EXPECT_EQ(filled, 0);
  EXPECT_EQ(lined, 0);
}

TEST_F(Parts, OnlyTopLevelShapesAreRead) {
  // A group at the top: its shapes are not read.
  DrawingPart* grouped = Loaded("<v:group id=\"g\"><v:shape o:spid=\"_x0000_s1\"/><v:shape o:spid=\"_x0000_s2\"/></v:group>");
  EXPECT_TRUE(grouped->GetDrawings()->buddies.empty());
  // Two shape layouts and three shapes.
  auto& vml = *new VML(run.scope.get());  // items belong to their scope
  auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(
      kHead + "<o:shapelayout v:ext=\"edit\"/><o:shapelayout v:ext=\"edit\"/><v:shapetype id=\"t\"/>"
              "<v:shape id=\"a\"/><v:shape id=\"b\"/><v:shape id=\"c\"/></xml>",
      "d.vml"));
  ASSERT_TRUE(vml.Load(s.get()));
  EXPECT_EQ(vml.shapes.size(), 3u);
  EXPECT_EQ(vml.shapeTypes.size(), 1u);
  EXPECT_TRUE(vml.shapeLayouts.empty());
  // An unreadable part gives no shapes and no crash.
  auto& bad = *new VML(run.scope.get());
  auto junk = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(std::string("\x01\x02 not xml <<<"), "x.vml"));
  EXPECT_FALSE(bad.Load(junk.get()));
  EXPECT_TRUE(bad.shapes.empty());
  // Saving a root without shape types and shapes writes the root with the one shape layout.
  auto& empty = *new VML(run.scope.get());
  empty.AddShapeLayout();
  auto out = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
  ASSERT_TRUE(empty.Save(out.get()));
  const std::string xml(vlo::MemoryBytes(out.get()));
  EXPECT_EQ(xml.rfind("<xml", 0), 0u) << xml;
  EXPECT_EQ(Count(xml, "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"), 1u) << xml;
}

TEST_F(Parts, HostilePartsLoadInTimeAndWithoutCrashing) {
  // Unclosed tags, duplicate ids (the later one is found) and many shapes.
  DrawingPart* open = Loaded("<v:shape o:spid=\"_x0000_s1\" style=\"width:1pt\"><v:imagedata o:relid=\"rId9\">"
                             "<v:shape o:spid=\"_x0000_s1\" id=\"second\"><br></xml>");
  (void)open;
  std::string many;
  many.reserve(100000 * 40);
  for (int i = 0; i < 100000; ++i) many += "<v:shape o:spid=\"_x0000_s" + std::to_string(i % 50000) + "\"/>";
  DrawingPart* big = Loaded(many);
  EXPECT_EQ(big->GetDrawings()->buddies.size(), 100000u);
  EXPECT_EQ(big->GetDrawings()->index.size(), 50000u);
  EXPECT_EQ(big->FindDrawingBuddy(u"_x0000_s7"), big->GetDrawings()->buddies[50007]);
}
