// The VML shapes of the legacy drawing parts of other producers' files: what LoadVml reads agrees
// with what the markup says, and what SaveVml and SaveVmlForDrawing write validates against the
// schemas and reads back to the same items.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "drawingml/Group.h"
#include "drawingml/ShapeOutline.h"
#include "drawingml/VmlItems.h"
#include "drawingml/fill/BlipFill.h"
#include "drawingml/tests/Support.h"
#include "geometry/PresetGeometry.h"
#include "geometry/vml/VmlParsers.h"
#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "tests/support/TestPaths.h"
#include "vmlshapes/VmlShapetypeIds.h"

namespace v = msox::vml;
namespace fs = std::filesystem;
using namespace dgxio;

namespace {

// The length is passed explicitly, so zero bytes inside the part survive the copy.
std::string Bytes(opc::Part* part) {
  auto data = part->content()->data();
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// An absent attribute and an empty one both come out as an empty string.
std::string Text(const std::optional<std::u16string>& s) { return base::Utf16ToUtf8(s.value_or(u"")); }

// A null element gives an empty string, so two writers that both produce nothing compare equal in
// the fill and outline checks below.
std::string Written(sbind::impl::IOSCOPE* io, const std::unique_ptr<sbind::Element>& e) {
  return e ? dmltest::Save(io, *e) : std::string();
}

// Written elements validated in batches with xmllint against vml-main.xsd and vml-officeDrawing.xsd.
struct Validator {
  // Declared before xsd, whose initializer uses it; members are initialized in declaration order.
  fs::path dir = vltest::TempDir("vml-corpus");
  fs::path xsd = dir / "vml.xsd";
  std::vector<fs::path> files;
  // Writes a small wrapper schema that imports the three namespaces, because xmllint takes one
  // schema file while a written shape can mix v:, o: and xml: names.
  explicit Validator(const fs::path& shared) {
    const fs::path s = shared / "schemas" / "ecma376-transitional";
    std::ofstream(xsd) << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                       << "<xsd:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\""
                       << (s / "xml.xsd").string() << "\"/>\n"
                       << "<xsd:import namespace=\"urn:schemas-microsoft-com:vml\" schemaLocation=\""
                       << (s / "vml-main.xsd").string() << "\"/>\n"
                       << "<xsd:import namespace=\"urn:schemas-microsoft-com:office:office\" schemaLocation=\""
                       << (s / "vml-officeDrawing.xsd").string() << "\"/>\n</xsd:schema>\n";
  }
  // The running index names the file, so names do not collide inside dir and files[i] is always
  // i.xml.
  void Add(const std::string& xml) {
    fs::path f = dir / (std::to_string(files.size()) + ".xml");
    std::ofstream(f, std::ios::binary) << xml;
    files.push_back(f);
  }
  // Runs xmllint on at most 100 files at a time to bound the length of the command line: 250 files
  // become the ranges 0-99, 100-199 and 200-249. xmllint reports its verdicts on stderr, hence the
  // redirection, and prints "<path> validates" for each good file. A missing line fails that file
  // alone, with the start of the output and the file's text as the message.
  void Check() {
    for (std::size_t from = 0; from < files.size(); from += 100) {
      std::string cmd = "xmllint --noout --schema '" + xsd.string() + "'";
      const std::size_t to = std::min(files.size(), from + 100);
      for (std::size_t i = from; i < to; ++i) cmd += " '" + files[i].string() + "'";
      const std::string out = vltest::RunCommand(cmd + " 2>&1");
      for (std::size_t i = from; i < to; ++i)
        EXPECT_NE(out.find(files[i].string() + " validates"), std::string::npos)
            << out.substr(0, 2000) << "\n" << std::ifstream(files[i]).rdbuf();
    }
  }
};

// Any name other than the first three yields height, so callers must pass one of the four names
// that the declaration pattern accepts.
const std::optional<VmlMeasure>* Field(const VmlStyle& s, const std::string& name) {
  if (name == "left") return &s.left;
  if (name == "top") return &s.top;
  if (name == "width") return &s.width;
  return &s.height;
}

}  // namespace

// Each shape goes through three stages: its loaded items are compared with the raw markup, then
// passed through an attribute set into a second shape, which is written by both writers and loaded
// again. The written texts are only collected on the way and validated together at the end.
TEST(VmlCorpus, ShapesLoadAgreeWithTheirMarkupAndComeBack) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  dmltest::Run run;
  Validator validator(shared);
  // The keys must cover each unit in the pattern below, since at() throws on an unknown one. The
  // empty key stands for a number without a unit.
  const std::map<std::string, VmlUnit> units = {{"", VmlUnit::none}, {"cm", VmlUnit::cm}, {"mm", VmlUnit::mm},
                                                {"in", VmlUnit::in},  {"pt", VmlUnit::pt}, {"pc", VmlUnit::pc},
                                                {"px", VmlUnit::px},  {"em", VmlUnit::em}, {"ex", VmlUnit::ex},
                                                {"%", VmlUnit::percent}};
  // A property counts only at the start of the text or after a semicolon, so
  // "margin-left:5pt;left:10.5pt" yields just left, 10.5 and pt. The number may match as empty, as
  // in "width:auto".
  const std::regex declaration(R"((?:^|;)\s*(left|top|width|height)\s*:\s*(-?[0-9]*\.?[0-9]*)(cm|mm|in|pt|pc|px|em|ex|%)?)");
  std::size_t parts = 0, shapes = 0, typed = 0, pictures = 0;
  for (const fs::path& file : vltest::CorpusPackages(shared)) {
    auto pkg = opc::zip_package(file);
    if (!pkg || !pkg->valid()) continue;
    // The export of pictures adds parts to the package: walk the parts it had.
    const auto& listed = pkg->parts();
    const std::vector<opc::Part*> read(listed.begin(), listed.end());
    for (opc::Part* part : read) {
      const std::u16string name = part->uri().str();
      // The size test comes first because substr throws when size() - 4 wraps around on a shorter
      // name.
      if (name.size() < 4 || name.substr(name.size() - 4) != u".vml") continue;
      ++parts;
      SCOPED_TRACE(file.filename().string() + base::Utf16ToUtf8(name));
      auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(Bytes(part), "vml"));
      auto root = sbind::sax::vml_load_node_tree(run.io, nullptr, stream.get());
      ASSERT_TRUE(root);
      vlo::smart_pointer<CScope> scope;
      CScope::Create(scope, run.scope.get(), part, nullptr);
      Group* group = scope->GetFactory()->CreateRootGroup(scope.get());
      // The part's own shape types: id -> o:spt.
      std::map<std::u16string, int> spt;
      // A separate pass over the whole part, so a shape finds its type even if the type stands
      // after it. Where an id repeats, the last type wins.
      for (std::size_t i = 0; i < root->node_count(); ++i)
        if (auto* t = sbind::cast<v::C_CT_Shapetype>(root->node(i)))
          if (t->get_id() && t->get_spt()) spt[*t->get_id()] = static_cast<int>(*t->get_spt());

      for (std::size_t i = 0; i < root->node_count(); ++i) {
        const auto* element = sbind::cast<v::C_CT_Shape>(root->node(i));
        if (!element || root->node(i)->local_name() != "shape") continue;
        ++shapes;
        const std::string id = Text(element->get_id());
        SCOPED_TRACE(id);
        Shape* shape = group->AddShape();
        shape->LoadVml(element);
        ASSERT_TRUE(shape->GetVmlStyle() && shape->fill && shape->outline && shape->pictureFill);

        // Placement: the numbers and units of the style text.
        const std::string style = Text(element->get_style());
        for (std::sregex_iterator m(style.begin(), style.end(), declaration), end; m != end; ++m) {
          const std::string prop = (*m)[1], number = (*m)[2], unit = (*m)[3];
          // No usable number was matched, and std::stod would throw on such text.
          if (number.empty() || number == "." || number == "-") continue;
          const auto* got = Field(*shape->GetVmlStyle(), prop);
          ASSERT_TRUE(got->has_value()) << prop << " in " << style;
          EXPECT_DOUBLE_EQ((*got)->value, std::stod(number)) << prop;
          EXPECT_EQ((*got)->unit, units.at(unit)) << prop;
        }
        // The type reference gives the part's own shape type of that id, for the catalogue's types.
        if (auto type = element->get_type(); type && type->size() > 1) {
          // For type "#_x0000_t75" the leading # is dropped, the map gives for example 75, and the
          // catalogue is asked for "#_x0000_t75". Only the lookup's success matters here; types
          // the catalogue does not know are left unchecked.
          int catalogued = 0;
          auto own = spt.find(type->substr(1));
          if (own != spt.end() &&
              LookupVmlShapetypeId(u"#_x0000_t" + base::Utf8ToUtf16(std::to_string(own->second)), catalogued)) {
            ++typed;
            ASSERT_TRUE(shape->FindPresetGeometry());
            EXPECT_EQ(shape->FindPresetGeometry()->GetShapeType(), own->second);
          }
        }
        // Picture, fill and stroke: those of the item model's own VML readers.
        std::u16string relId;
        // The first image data child decides, with relid taken before rel_id; without either the
        // expected id is empty.
        for (std::size_t k = 0; k < element->node_count(); ++k)
          if (auto* data = sbind::cast<v::C_CT_ImageData>(element->node(k))) {
            relId = data->get_relid().value_or(data->get_rel_id().value_or(u""));
            break;
          }
        EXPECT_EQ(shape->pictureFill->relId, relId);
        if (!relId.empty()) ++pictures;
        // A fresh fill and outline read the same element on their own, and the comparison is made
        // on their written text.
        ShapeFill* fill = scope->GetFactory()->CreateShapeFill(scope.get());
        fill->LoadVmlAttributes(element);
        fill->LoadVmlChildren(element);
        ShapeOutline* outline = scope->GetFactory()->CreateShapeOutline(scope.get());
        outline->LoadVmlAttributes(element);
        outline->LoadVmlChildren(element);
        EXPECT_EQ(Written(run.io, shape->fill->SaveVml()), Written(run.io, fill->SaveVml()));
        EXPECT_EQ(Written(run.io, shape->outline->SaveVml()), Written(run.io, outline->SaveVml()));

        // Into the editor's attributes and out again, as an import and an export would.
        AttrSet set = run.NewSet();
        shape->ApplyTo(&run.context, set);
        Shape* out = group->AddShape();
        out->ExtractFrom(&run.context, set);
        // These items are copied directly rather than taken from the attribute set. A shape
        // without an id gets its node index, which is unique within the part.
        out->id = shape->id ? shape->id : std::optional<std::int32_t>(static_cast<std::int32_t>(i));
        out->vmlStyle = shape->vmlStyle;
        out->vmlTextbox = shape->vmlTextbox;
        out->presetGeometry = shape->presetGeometry;
        for (bool forDrawing : {false, true}) {
          SCOPED_TRACE(forDrawing ? "SaveVmlForDrawing" : "SaveVml");
          auto written = forDrawing ? out->SaveVmlForDrawing() : out->SaveVml();
          ASSERT_TRUE(written);
          validator.Add(dmltest::Save(run.io, *written));
          Shape* back = group->AddShape();
          // Loads the element tree just built, not its text; the text is covered by the schema
          // check.
          back->LoadVml(written.get());
          EXPECT_EQ(back->GetVmlStyle()->GetText(), shape->GetVmlStyle()->GetText());
          if (shape->FindPresetGeometry()) {
            ASSERT_TRUE(back->FindPresetGeometry());
            EXPECT_EQ(back->FindPresetGeometry()->GetShapeType(), shape->FindPresetGeometry()->GetShapeType());
            EXPECT_EQ(WriteVmlAdjList(*back->FindPresetGeometry()), WriteVmlAdjList(*shape->FindPresetGeometry()));
          }
          // Only the presence of a picture is compared, not the id itself.
          EXPECT_EQ(back->pictureFill->relId.empty(), relId.empty());
          // The same fill and line in the editor's attributes.
          AttrSet again = run.NewSet();
          back->ApplyTo(&run.context, again);
          // An absent switch counts as on, so unset and 1 agree. Details of a switched-off fill
          // are not compared; the line below follows the same rule.
          const std::int32_t filled = set.Find(pid::kFilled, false).value_or(1);
          EXPECT_EQ(again.Find(pid::kFilled, false).value_or(1), filled);
          if (filled) {
            for (std::int32_t id : {pid::kFillType, pid::kFillColor, pid::kFillOpacity, pid::kFillBlip})
              EXPECT_EQ(again.Find(id, false), set.Find(id, false)) << "fill property " << id;
          }
          const std::int32_t line = set.Find(pid::kLine, false).value_or(1);
          EXPECT_EQ(again.Find(pid::kLine, false).value_or(1), line);
          if (line) {
            for (std::int32_t id : {pid::kLineColor, pid::kLineWidth, pid::kLineDashing, pid::kLineOpacity})
              EXPECT_EQ(again.Find(id, false), set.Find(id, false)) << "line property " << id;
          }
        }
      }
    }
  }
  // Guards against passing with nothing tested, such as a corpus without typed shapes or pictures.
  EXPECT_GE(parts, 26u);
  EXPECT_GT(shapes, 0u);
  EXPECT_GT(typed, 0u);
  EXPECT_GT(pictures, 0u);
  validator.Check();
}
