// VML path geometry on a shape: the path kept as read and written only once exported, and a VML
// shape holding only a path, which reads as its frame's rectangle.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>

#include "drawingml/Group.h"
#include "drawingml/VmlItems.h"
#include "drawingml/tests/Support.h"
#include "geometry/PresetGeometry.h"
#include "platform/base/Utf.h"
#include "platform/com/Unknown.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/PropertyIds.h"
#include "tests/support/TestPaths.h"

using namespace dgxio;

namespace {

// One point of the path. As the export test shows, flags 0 start a figure, 1 draws a line to the
// point, and 0x10 added to it closes the figure there.
struct PathRecord {
  double x, y;
  std::uint32_t flags;
};

// A drawing that answers its bounds and its path data, and nothing else.
class BlockDrawing final : public com::Object<IDrawing, IDrawingPathData> {
public:
  // Left, top, right, bottom. The test fills them directly, and they have to fit the records,
  // because exported points are taken relative to the left top corner.
  float bounds[4] = {0, 0, 0, 0};
  std::vector<std::uint8_t> block;

  // Builds the block that GetPathData hands out: a head of 40 bytes that starts with the record
  // count, then 24 bytes for each record. Three records make 40 + 3 * 24 = 112 bytes. Bytes not
  // written below stay zero.
  void SetRecords(const std::vector<PathRecord>& records) {
    block.assign(40 + 24 * records.size(), 0);
    std::int32_t n = static_cast<std::int32_t>(records.size());
    std::memcpy(block.data(), &n, 4);
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Within a record x is at 0, y at 8 and flags at 16, so the record with i = 2 has them at
      // 88, 96 and 104. The fields are copied singly, so the layout does not depend on the padding
      // of PathRecord.
      std::memcpy(block.data() + 40 + 24 * i, &records[i].x, 8);
      std::memcpy(block.data() + 48 + 24 * i, &records[i].y, 8);
      std::memcpy(block.data() + 56 + 24 * i, &records[i].flags, 4);
    }
  }
  HRESULT GetBounds(float* l, float* t, float* r, float* b) override {
    *l = bounds[0], *t = bounds[1], *r = bounds[2], *b = bounds[3];
    return S_OK;
  }
  HRESULT GetPathData(std::vector<std::uint8_t>* out) override {
    *out = block;
    return S_OK;
  }
  // The remaining calls refuse and leave their out parameters untouched, so an export that came to
  // need one of them would get E_NOTIMPL here.
  HRESULT Draw(IDrawingsDrawContext*) override { return E_NOTIMPL; }
  HRESULT DrawFeedback(IDrawingsDrawContext*) override { return E_NOTIMPL; }
  HRESULT GetId(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT SetId(std::int32_t) override { return E_NOTIMPL; }
  HRESULT GetAttributes(IAttributeSet**) override { return E_NOTIMPL; }
  HRESULT IsShape(BOOL*) override { return E_NOTIMPL; }
  HRESULT GetOuterBounds(float*, float*, float*, float*) override { return E_NOTIMPL; }
  HRESULT GetHandles(IDrawingHandles**) override { return E_NOTIMPL; }
  HRESULT SetBounds(float, float, float, float) override { return E_NOTIMPL; }
  HRESULT HitTest(float, float, float, std::int32_t*) override { return E_NOTIMPL; }
  HRESULT SetRotation(float) override { return E_NOTIMPL; }
  HRESULT GetRotation(float*) override { return E_NOTIMPL; }
  HRESULT SetSink(IClientObjectSink*) override { return E_NOTIMPL; }
  HRESULT GetZIndex(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT ChangeZOrder(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Update(std::int32_t, std::int32_t) override { return E_NOTIMPL; }
  HRESULT GetShapeType(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT SetShapeType(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Clone(IDrawing**) override { return E_NOTIMPL; }
  HRESULT AttributeState(std::int32_t, IAttributeSet**) override { return E_NOTIMPL; }
  HRESULT WriteAttributesOut(IAttributeSet**) override { return E_NOTIMPL; }
  HRESULT ReadAttributesIn(IAttributeSet*) override { return E_NOTIMPL; }
};

}  // namespace

TEST(VmlPathShape, CustomGeometryWritesOnlyAnExportedPath) {
  dmltest::Run run;
  Group* root = run.scope->GetFactory()->CreateRootGroup(run.scope.get());
  auto shape = dmltest::Parse<msox::vml::C_CT_Shape>(run.io, "<v:shape path=\"m0,0l5,5xe\"/>");
  VmlCustomGeometry* g = run.scope->GetFactory()->CreateVmlCustomGeometry(run.scope.get());
  g->LoadVml(shape.get());
  ASSERT_EQ(g->items.size(), 1u);
  EXPECT_EQ(g->items[0]->name, u"path");
  EXPECT_EQ(g->items[0]->text, u"m0,0l5,5xe");
  // The same element is saved into twice. It must still be empty after the first save, or the
  // later checks could not tell exported content from the text that was read.
  auto out = run.io->Create<msox::vml::C_CT_Shape>();
  g->SaveVml(out.get());
  EXPECT_FALSE(out->get_path_attr());  // only read: nothing to write
  EXPECT_EQ(out->node_count(), 0u);

  auto* d = com::MakeObject<BlockDrawing>();
  // Keeps the drawing alive to the end of the test. The plain pointer d is the same object under
  // its own type, needed for the bounds and records that IDrawing does not offer.
  vlo::T_com_ptr_0<IDrawing> held(d);
  std::array<float, 4> bounds{10, 10, 110, 60};
  std::copy(bounds.begin(), bounds.end(), d->bounds);
  d->SetRecords({{10, 10, 0}, {110, 10, 1}, {10, 60, 1 | 0x10}});
  g->ExportFrom(nullptr, d);
  g->SaveVml(out.get());
  // Points are written relative to the bounds: (110,10) less (10,10) is 100,0 and (10,60) is 0,50.
  // The closing flag adds the x. The text "m0,0l5,5xe" that was loaded earlier is gone.
  EXPECT_EQ(out->get_path_attr(), u"m0,0l100,0l0,50x");
  ASSERT_EQ(out->count_path(), 1u);
  // Only the first two of the three points become connection sites, each with an angle of 0; the
  // point that closes the figure gives none.
  EXPECT_EQ(out->item_path(0)->get_connectlocs(), u"0,0;100,0");
  EXPECT_EQ(out->item_path(0)->get_connectangles(), u"0,0");
  EXPECT_EQ(out->item_path(0)->get_arrowok(), 1);
  (void)root;
}

// A v:shape with only a path and a style frame: the editor rectangle of that frame with the
// shape's fill; written back (without the path it was only read with) it validates and reads back
// with the same frame.
TEST(VmlPathShape, ReadsAsItsFramesRectangle) {
  dmltest::Run run;
  Group* root = run.scope->GetFactory()->CreateRootGroup(run.scope.get());
  auto element = dmltest::Parse<msox::vml::C_CT_Shape>(
      run.io,
      "<v:shape id=\"_x0000_s5\" style=\"position:absolute;left:10pt;top:20pt;width:100pt;height:50pt\" "
      "path=\"m0,0l100,0l0,50xe\" fillcolor=\"#ff0000\"/>");
  Shape* shape = root->AddShape();
  shape->SetId(5);
  shape->LoadVml(element.get());
  ASSERT_TRUE(shape->vmlGeometry);
  // A path without a type reference fills vmlGeometry and leaves the shape without a preset
  // geometry.
  EXPECT_FALSE(shape->FindPresetGeometry());
  ASSERT_TRUE(shape->GetVmlStyle());
  RectD frame;
  ASSERT_TRUE(shape->GetVmlStyle()->GetFrame(frame));
  // GetFrame gives corners and not sizes: right is 10 + 100 = 110 and bottom 20 + 50 = 70.
  EXPECT_EQ(frame, (RectD{10, 20, 110, 70}));

  // The editor object: the frame's rectangle (the shape type of a shape without type reference).
  drawing::RegisterClasses();
  vlo::T_com_ptr_0<IDrawing> drawing;
  ASSERT_EQ(drawing.CreateInstance(drawing::CLSID_LineDrawing), S_OK);
  CGScope geometryScope;
  // Owned by geometryScope, so it is not deleted here. No type is ever set on it, and it reports
  // 1, the rectangle.
  PresetGeometry* rectangle = geometryScope.New<PresetGeometry>();
  EXPECT_EQ(rectangle->GetShapeType(), 1);
  ASSERT_TRUE(rectangle->Build(drawing.get(), frame));
  float l = 0, t = 0, r = 0, b = 0;
  drawing->GetBounds(&l, &t, &r, &b);
  EXPECT_FLOAT_EQ(l, 10);
  EXPECT_FLOAT_EQ(t, 20);
  EXPECT_FLOAT_EQ(r, 110);
  EXPECT_FLOAT_EQ(b, 70);
  AttrSet set = run.NewSet();
  shape->ApplyTo(&run.context, set);
  // The fill #ff0000 is stored with red in the low byte.
  EXPECT_EQ(set.Find(pid::kFillColor, false), 0x0000FF);

  // Written back as an export does: the parts from the editor's attributes.
  Shape* out = root->AddShape();
  out->ExtractFrom(&run.context, set);
  out->SetId(5);
  // Style and geometry are assigned from the shape that was read, not extracted from the set, so
  // the frame written below is the one that was loaded.
  out->vmlStyle = shape->vmlStyle;
  out->vmlGeometry = shape->vmlGeometry;
  auto written = out->SaveVml();
  ASSERT_TRUE(written);
  auto* vs = sbind::cast<msox::vml::C_CT_Shape>(written.get());
  ASSERT_TRUE(vs);
  // The path was only read and never exported, so it is not written, and no type reference takes
  // its place.
  EXPECT_FALSE(vs->get_path_attr());
  EXPECT_FALSE(vs->get_type());
  const std::string xml = dmltest::Save(run.io, *written);
  EXPECT_NE(xml.find("<v:fill"), std::string::npos) << xml;

  Shape* back = root->AddShape();
  // Reads the element tree in memory; the text form is only checked against the schema below.
  back->LoadVml(written.get());
  RectD again;
  ASSERT_TRUE(back->GetVmlStyle()->GetFrame(again));
  EXPECT_EQ(again, frame);

  auto shared = vltest::SharedDir();
  // The skip ends the test, so it comes after the checks that need no outside program. Without
  // schemas or xmllint only the validation is lost.
  if (!shared || !vltest::HaveProgram("xmllint")) GTEST_SKIP() << "no schemas or no xmllint to validate with";
  const auto dir = vltest::TempDir("vml-path-shape");
  const auto xsd = *shared / "schemas" / "ecma376-transitional";
  // xmllint takes a single schema file, so this wrapper imports the three needed namespaces. The
  // stream is a temporary that is closed at the end of the statement, so the file is complete
  // before xmllint runs.
  std::ofstream(dir / "vml.xsd") << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                                 << "<xsd:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\""
                                 << (xsd / "xml.xsd").string() << "\"/>\n"
                                 << "<xsd:import namespace=\"urn:schemas-microsoft-com:vml\" schemaLocation=\""
                                 << (xsd / "vml-main.xsd").string() << "\"/>\n"
                                 << "<xsd:import namespace=\"urn:schemas-microsoft-com:office:office\" schemaLocation=\""
                                 << (xsd / "vml-officeDrawing.xsd").string() << "\"/>\n</xsd:schema>\n";
  std::ofstream(dir / "shape.xml", std::ios::binary) << xml;
  // xmllint reports its verdict on standard error, hence the redirection into the captured output.
  // The quotes keep paths with spaces whole.
  const std::string lint = vltest::RunCommand("xmllint --noout --schema '" + (dir / "vml.xsd").string() + "' '" +
                                             (dir / "shape.xml").string() + "' 2>&1");
  EXPECT_NE(lint.find("validates"), std::string::npos) << lint << xml;
}

// A path text of 1 MB is kept as read, in time linear in its length.
TEST(VmlPathShape, LongPathTextLoads) {
  dmltest::Run run;
  Group* root = run.scope->GetFactory()->CreateRootGroup(run.scope.get());
  std::string path = "m0,0";
  while (path.size() < 1000000) path += "l12345,67890";
  // The loop adds 12 characters at a time to the first 4 and stops at 4 + 83333 * 12 = 1000000, so
  // the full text has 1000002 characters.
  path += "xe";
  auto element = dmltest::Parse<msox::vml::C_CT_Shape>(run.io, "<v:shape style=\"width:10pt\" path=\"" + path + "\"/>");
  Shape* shape = root->AddShape();
  shape->LoadVml(element.get());
  ASSERT_TRUE(shape->vmlGeometry);
  // The text stays one item and is not split into its commands, however long it is.
  ASSERT_EQ(shape->vmlGeometry->items.size(), 1u);
  // The text is plain ASCII, so its length in UTF-16 units equals the number of bytes in path.
  EXPECT_EQ(shape->vmlGeometry->items[0]->text.size(), path.size());
  EXPECT_TRUE(shape->SaveVml());
}
