// Embedded and linked objects of graphic frames: the corpus's objects come back byte for byte with
// their companions, small decks show the export's names and sizes, and damaged objects open.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>
#include <array>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPOleObject.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "pptx/PackageIO.h"
#include "pptx/ole/OleObject.h"
#include "pptx/tests/Fixtures.h"
#include "pptx/tests/StandInPages.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using namespace pptxtest;

// Single quotes make the shell pass spaces, dollar signs and double quotes through unchanged. The
// text itself must hold no single quote.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Gives the member's bytes as unzip prints them. Error output is dropped, so a member that is not
// in the package comes back as an empty string, not as a failure. unzip reads the name as a
// pattern, in which brackets, ? and * have a meaning of their own.
std::string Member(const fs::path& package, const std::string& name) {
  return vltest::RunCommand("unzip -p " + Quoted(package.string()) + " " + Quoted(name) + " 2>/dev/null");
}

// unzip -Z1 prints bare member names, one to a line, in the archive's order; an unreadable package
// gives an empty list.
std::vector<std::string> Names(const fs::path& package) {
  std::vector<std::string> out;
  std::istringstream in(vltest::RunCommand("unzip -Z1 " + Quoted(package.string()) + " 2>/dev/null"));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

/// The folder part of a part name, and a relative target resolved against it.
std::string Resolve(const std::string& part, const std::string& target) {
  // For part "ppt/slides/slide1.xml" and target "../media/a.png" the segments start as ppt,
  // slides; the ".." takes slides away, and the result is "ppt/media/a.png", without a leading
  // slash, as unzip names its members.
  std::vector<std::string> segments;
  std::string base = part.substr(0, part.rfind('/'));
  std::istringstream b(base);
  for (std::string s; std::getline(b, s, '/');)
    if (!s.empty()) segments.push_back(s);
  // A target that begins with a slash counts from the package root, so the part's own folder is
  // dropped.
  if (!target.empty() && target[0] == '/') segments.clear();
  std::istringstream t(target);
  for (std::string s; std::getline(t, s, '/');) {
    if (s.empty() || s == ".") continue;
    if (s == "..") {
      // A ".." above the root is ignored, so a damaged target still gives a name that can be
      // looked up.
      if (!segments.empty()) segments.pop_back();
    } else {
      segments.push_back(s);
    }
  }
  std::string out;
  for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

// Hides the fixtures' type of the same name inside this namespace, which is why Deck below writes
// pptxtest::Rel in full.
struct Rel {
  std::string type, target;
  bool external = false;
};

// The relationships of "ppt/slides/slide1.xml" are in "ppt/slides/_rels/slide1.xml.rels". The part
// name must contain a slash. A part without a relationships member gives an empty map, because
// Member returns an empty string for it.
std::map<std::string, Rel> Rels(const fs::path& package, const std::string& part) {
  const std::string name = part.substr(0, part.rfind('/')) + "/_rels/" + part.substr(part.rfind('/') + 1) + ".rels";
  const std::string xml = Member(package, name);
  std::map<std::string, Rel> out;
  // The space after the element name keeps the root element Relationships from matching.
  static const std::regex rel("<Relationship ([^>]*)/?>");
  static const std::regex attr("(\\w+)=\"([^\"]*)\"");
  for (std::sregex_iterator m(xml.begin(), xml.end(), rel), end; m != end; ++m) {
    const std::string attrs = (*m)[1];
    std::map<std::string, std::string> a;
    // Attributes are gathered by name first, since their order in the element is free.
    for (std::sregex_iterator k(attrs.begin(), attrs.end(), attr), e2; k != e2; ++k) a[(*k)[1]] = (*k)[2];
    // An absent attribute reads as an empty string, so a relationship is external only when
    // TargetMode says so exactly. A repeated Id keeps the last entry.
    out[a["Id"]] = {a["Type"], a["Target"], a["TargetMode"] == "External"};
  }
  return out;
}

/// What the slides' embedded objects hold: the bytes of each embedded part, each link's target, and
/// the companions' shape ids that are missing from the slide's VML part.
struct Objects {
  // Multisets, so that two objects with equal bytes count as two and the loss of one of them shows
  // in the comparison.
  std::multiset<std::string> payloads;
  std::multiset<std::string> links;
  // Each entry is the slide's part name, a space and the spid that no shape of its VML parts
  // carries.
  std::vector<std::string> missingCompanions;
  /// The slides' VML parts as written.
  std::vector<std::string> vmlParts;
  // Counts an object even when its r:id leads nowhere, so it can be larger than payloads and links
  // together.
  std::size_t count = 0;
};

// For each slide part, first gathers the shape ids of its VML drawings and then walks the p:oleObj
// start tags, following each r:id through the slide's relationships to a link target or to the
// embedded part's bytes. Layouts and masters are not read. Comparing the result before and after
// saving shows what a round trip lost.
Objects Collect(const fs::path& package) {
  Objects o;
  // Captures the attributes of the start tag only, which works for an empty element and for one
  // with children alike.
  static const std::regex ole("<p:oleObj\\b([^>]*)>");
  static const std::regex rid("\\br:id=\"([^\"]*)\"");
  static const std::regex spid("\\bspid=\"([^\"]*)\"");
  // Takes both o:spid and a plain id, since a shape may carry its name in either. The word
  // boundary keeps the end of o:relid from being read as an id.
  static const std::regex vmlId("(?:o:spid|\\bid)=\"([^\"]*)\"");
  for (const std::string& part : Names(package)) {
    if (part.rfind("ppt/slides/slide", 0) != 0 || part.find("/_rels/") != std::string::npos) continue;
    const std::string xml = Member(package, part);
    const auto rels = Rels(package, part);
    std::set<std::string> vmlIds;
    // The type is compared by its last ten characters, the length of "vmlDrawing", so the
    // namespace in front of it does not matter.
    for (const auto& [id, r] : rels)
      if (r.type.size() > 10 && r.type.substr(r.type.size() - 10) == "vmlDrawing") {
        const std::string vml = Member(package, Resolve(part, r.target));
        o.vmlParts.push_back(vml);
        for (std::sregex_iterator m(vml.begin(), vml.end(), vmlId), end; m != end; ++m) vmlIds.insert((*m)[1]);
      }
    std::set<std::string> seen;  // an object in markup compatibility's two branches counts once
    for (std::sregex_iterator m(xml.begin(), xml.end(), ole), end; m != end; ++m) {
      const std::string attrs = (*m)[1];
      std::smatch r, s;
      // Without an r:id there is nothing to follow, and the element is not counted.
      if (!std::regex_search(attrs, r, rid)) continue;
      // The key is the r:id, so two frames of one slide that share a relationship also count as
      // one object.
      if (!seen.insert(r[1]).second) continue;
      ++o.count;
      const auto it = rels.find(r[1]);
      // The object stays counted, but a dangling r:id adds neither a payload nor a link.
      if (it == rels.end()) continue;
      if (it->second.external) o.links.insert(it->second.target);
      else o.payloads.insert(Member(package, Resolve(part, it->second.target)));
      if (std::regex_search(attrs, s, spid) && !vmlIds.count(s[1])) o.missingCompanions.push_back(part + " " + s[1].str());
    }
  }
  return o;
}

/// The written VML parts validated with xmllint: the root's children against vml-main.xsd,
/// vml-officeDrawing.xsd and vml-spreadsheetDrawing.xsd through a wrapper for the root "xml".
struct VmlValidator {
  fs::path xsd;
  std::vector<fs::path> files;
  // VML's root element "xml" is in no namespace, so a small schema has to declare it and import
  // the schemas for its children. The imports are written with the paths under the shared folder,
  // because the wrapper itself lies in the test's directory.
  VmlValidator(const fs::path& shared, const fs::path& dir) : xsd(dir / "vml-wrapper.xsd") {
    const fs::path s = shared / "schemas" / "ecma376-transitional";
    // The stream is a temporary that closes at the end of this statement, so the schema is
    // complete on disk before xmllint reads it. In the wrapper, strict processing makes every
    // child of the root need a declaration in one of the imported schemas; lax processing would
    // let unknown elements pass.
    std::ofstream(xsd) << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                       << "<xsd:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\""
                       << (s / "xml.xsd").string() << "\"/>\n"
                       << "<xsd:import namespace=\"urn:schemas-microsoft-com:vml\" schemaLocation=\""
                       << (s / "vml-main.xsd").string() << "\"/>\n"
                       << "<xsd:import namespace=\"urn:schemas-microsoft-com:office:office\" schemaLocation=\""
                       << (s / "vml-officeDrawing.xsd").string() << "\"/>\n"
                       << "<xsd:import namespace=\"urn:schemas-microsoft-com:office:excel\" schemaLocation=\""
                       << (s / "vml-spreadsheetDrawing.xsd").string() << "\"/>\n"
                       << "<xsd:element name=\"xml\"><xsd:complexType><xsd:sequence><xsd:any namespace=\"##other\" "
                          "processContents=\"strict\" minOccurs=\"0\" maxOccurs=\"unbounded\"/></xsd:sequence>"
                          "</xsd:complexType></xsd:element>\n</xsd:schema>\n";
  }
  void Add(const std::string& xml) {
    // The name is built before the vector grows, so the files are vml0.xml, vml1.xml and so on,
    // beside the schema.
    files.push_back(xsd.parent_path() / ("vml" + std::to_string(files.size()) + ".xml"));
    std::ofstream(files.back(), std::ios::binary) << xml;
  }
  // Runs xmllint once over all the gathered files and then looks for each file's own "validates"
  // line, so one bad part does not hide the result of the others.
  void Check() {
    // With no files there is nothing to prove, and xmllint would be called without an input.
    if (files.empty()) return;
    std::string cmd = "xmllint --noout --schema " + Quoted(xsd.string());
    for (const fs::path& f : files) cmd += " " + Quoted(f.string());
    // xmllint reports on standard error, which has to be joined to the captured output for the
    // search below to find anything.
    const std::string out = vltest::RunCommand(cmd + " 2>&1");
    for (const fs::path& f : files)
      EXPECT_NE(out.find(f.string() + " validates"), std::string::npos) << out.substr(0, 3000);
  }
};

// Each test writes a package to in, opens it into the fixture's document, saves that document to
// out and reads out again with unzip. The package is thus checked with a tool that shares no code
// with the writer.
struct OleFrames : ::testing::Test, DocFixture {
  // Must stay ahead of in and out, which are initialised from it in the order of declaration.
  fs::path dir = vltest::TempDir("ole-frames");
  fs::path in = dir / "in.pptx", out = dir / "out.pptx";
  msoxie::RunReport report;

  // A skip here keeps the test body from running; without unzip each helper above would return
  // empty strings and the comparisons would mean nothing.
  void SetUp() override {
    if (!vltest::HaveProgram("unzip")) GTEST_SKIP() << "unzip missing";
  }
  bool Open(const fs::path& file) {
    // Cleared first, so that a message printed by a failing assertion belongs to this load and not
    // to an earlier run.
    report = {};
    return msoxie::LoadPresentation(&site, file, &report);
  }
  // ASSERT_TRUE needs a function that returns void, and when it fails it leaves only this
  // function; the calling test goes on with its next statement.
  void Save() {
    com::IoStatus status;
    ASSERT_TRUE(msoxie::SavePresentation(&site, out, &status, &report)) << report.error;
  }
  // The objects of the first slide in the drawing iterator's order, which the tests rely on to
  // match the frames as written. A document without slides gives an empty vector, so callers
  // assert the size before they index.
  std::vector<CPSlideObject*> TopLevel() {
    std::vector<CPSlideObject*> objects;
    auto slides = Slides();
    if (slides.empty()) return objects;
    CPDrawingGroupIterator it;
    slides.front()->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next()) objects.push_back(it.GetCurrentObject());
    return objects;
  }
};

const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
// Leaves the root element open; whoever uses it appends the shapes and the closing tag.
const std::string kVmlHead =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">";

// Serves for slide, layout and master alike, with root as the element's local name. Only the
// master gets a colour map and a layout list. Its layout entry refers to rId1, which has to be the
// layout's relationship in Deck, and its id is one above the master id that Deck writes, so the
// two differ. Shape id 1 is taken by the tree itself.
std::string Page(const std::string& root, const std::string& shapes) {
  return "<p:" + root + " xmlns:p=\"" + kPmlNs + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + kRelNs +
         "\"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr/>" + shapes + "</p:spTree></p:cSld>" +
         (root == "sldMaster" ? "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                                "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                                "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/><p:sldLayoutIdLst>"
                                "<p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
                              : "") +
         "</p:" + root + ">";
}

/// A frame at 72, 72 points, 3 inches by 1 inch, holding `ole` in its a:graphicData.
std::string OleFrame(int id, const std::string& ole) {
  // One point is 12700 EMU, so the offset 914400 is 72 points, the width 2743200 is 216 points and
  // the height 914400 is 72 points. Ids start at 2 in the tests because the shape tree has 1.
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"o\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" "
         "y=\"914400\"/><a:ext cx=\"2743200\" cy=\"914400\"/></p:xfrm><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">" + ole +
         "</a:graphicData></a:graphic></p:graphicFrame>";
}

/// A one-slide deck whose slide holds `shapes`, with further slide relationships and parts.
PackageSpec Deck(const std::string& shapes, std::vector<pptxtest::Rel> slideRels = {},
                 std::map<std::string, PartSpec> parts = {}) {
  // The smallest chain that a slide needs: presentation to master and slide, slide to layout, and
  // layout and master to each other. The ids in the markup and in the relationship lists have to
  // agree by hand.
  PackageSpec s;
  s.presentation = "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                   "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
                   "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>";
  s.presentationRels = {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "slide", "slides/slide1.xml"}};
  s.parts["ppt/slideMasters/slideMaster1.xml"] = {Page("sldMaster", ""),
                                                  {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}}};
  s.parts["ppt/slideLayouts/slideLayout1.xml"] = {Page("sldLayout", ""),
                                                  {{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}};
  // rId1 of the slide belongs to its layout, so the relationships a test passes in must use other
  // ids.
  std::vector<pptxtest::Rel> rels = {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}};
  rels.insert(rels.end(), slideRels.begin(), slideRels.end());
  s.parts["ppt/slides/slide1.xml"] = {Page("sld", shapes), rels};
  // Added last, so a part passed in under the name of a standard one replaces it.
  for (auto& [name, part] : parts) s.parts[name] = part;
  return s;
}

}  // namespace

// Saves every corpus package that has embedded objects and compares what Collect finds before and
// after. In between, it walks the loaded document for pictures, fills and lines, and after the
// save it checks the order inside the VML parts.
TEST_F(OleFrames, CorpusObjectsComeBackByteForByteWithTheirCompanions) {
  VL_REQUIRE_SHARED(shared);
  std::optional<VmlValidator> validator;
  // Without xmllint only the schema check falls away; the other comparisons still run.
  if (vltest::HaveProgram("xmllint")) validator.emplace(shared, dir);
  std::size_t packages = 0, objects = 0, shown = 0, pictured = 0, plain = 0;
  for (const fs::path& file : vltest::CorpusPackages(shared)) {
    // One look at the slides first: most packages hold no embedded object.
    if (vltest::RunCommand("unzip -p " + Quoted(file.string()) + " 'ppt/slides/slide*.xml' 2>/dev/null | grep -c '<p:oleObj'")
            .rfind("0", 0) == 0)
      continue;
    const Objects before = Collect(file);
    // The quick search looks for the element's name alone. Collect also wants an r:id, so a
    // package can pass the first test and still have nothing to compare.
    if (before.count == 0) continue;
    SCOPED_TRACE(file.filename().string());
    ++packages;
    objects += before.count;
    // A new document for each package, so that nothing of the previous one can reach this save.
    auto fresh = CPRef<CPDoc>::Adopt(new CPDoc);
    fresh->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    DocIOSite freshSite(fresh.get());
    msoxie::RunReport r;
    ASSERT_TRUE(msoxie::LoadPresentation(&freshSite, file, &r)) << r.error;
    // Every object read shows a picture (the companion's or the fallback's), without fill or line
    // where the companion says none.
    for (CPSlideIterator* it : {fresh->GetSlideIterator(), fresh->GetMasterIterator()}) {
      for (; !it->IsDone(); it->Next()) {
        CPDrawingGroupIterator d;
        it->Current()->GetDrawingIterator(d);
        for (; !d.IsDone(); d.Next()) {
          CPSlideObject* o = d.GetCurrentObject();
          if (!o->GetOleItem() || o->GetOleItem()->IsChart()) continue;  // charts are no payload
          // Masters are walked too, while Collect reads slides only, so this number need not equal
          // the count of objects.
          ++shown;
          IAttributeSet* own = o->GetProperties();
          // The start values are the failing ones: when a lookup finds nothing, the object counts
          // as having no picture, or as still having fill and line.
          std::int32_t picture = 0, filled = 1, lined = 1;
          ASSERT_TRUE(own);
          if (own->Lookup(260, 0, &picture) == S_OK && picture) ++pictured;
          own->Lookup(443, 0, &filled);
          own->Lookup(508, 0, &lined);
          plain += filled == 0 && lined == 0;
          // The property set comes with a reference that is given back here, once for each object.
          own->Release();
        }
      }
      it->Release();
    }
    com::IoStatus status;
    // Each package overwrites the same file, so Collect has to read it before the loop goes on.
    ASSERT_TRUE(msoxie::SavePresentation(&freshSite, out, &status, &r)) << r.error;
    const Objects after = Collect(out);
    EXPECT_EQ(after.count, before.count);
    // Compared inside EXPECT_TRUE so that a failure prints this short text and not the binary
    // contents of both sets.
    EXPECT_TRUE(after.payloads == before.payloads) << "embedded parts differ";
    EXPECT_EQ(after.links, before.links);
    // The message is evaluated only when the check fails, and then the vector has a first element.
    EXPECT_TRUE(after.missingCompanions.empty()) << after.missingCompanions.front();
    for (const std::string& vml : after.vmlParts) {
      // One shape layout (idmap data 1), then the shape types, then the shapes.
      const std::size_t layout = vml.find("<o:shapelayout"), type = vml.find("<v:shapetype"), shape = vml.find("<v:shape ");
      // Searching from one past the first match finds a second layout. If there is none at all,
      // the position is npos, the largest value, and the order check below fails.
      EXPECT_EQ(vml.find("<o:shapelayout", layout + 1), std::string::npos) << vml;
      EXPECT_NE(vml.find("<o:idmap v:ext=\"edit\" data=\"1\"/>"), std::string::npos) << vml;
      EXPECT_LT(layout, type);
      EXPECT_LT(type, shape);
      // The search string "<v:shape " ends in a space so that it does not match a shape type; from
      // the first real shape onwards no further type may follow.
      EXPECT_EQ(vml.find("<v:shapetype", shape), std::string::npos) << vml;
      if (validator) validator->Add(vml);
    }
  }
  if (validator) validator->Check();
  // Lower bounds keep the test from passing when the corpus yields few packages or none, since
  // then the loop would check nothing.
  EXPECT_GE(packages, 6u);
  EXPECT_GE(objects, 15u);
  std::cout << "[ole] " << shown << " objects read, " << pictured << " with a picture, " << plain
            << " without fill and line\n";
  // Two objects of the corpus (shapecrawler__009_table) have their picture only in the p:pic of an
  // mc:Fallback whose mc:Choice (Requires "v") the reading keeps, and no VML companion.
  EXPECT_EQ(pictured, shown);
  EXPECT_GE(pictured, 16u);
  EXPECT_EQ(plain, shown);
}

TEST_F(OleFrames, ExportNamesTheCompanionByTheEditorIdAndSizesInEmu) {
  const std::string payload = "any bytes: this object is not a compound file";
  // The spid in this markup names a companion that the deck does not have, as there is no VML
  // part. The save therefore has to make one, and under a new number.
  PackageSpec deck = Deck(OleFrame(2, "<p:oleObj spid=\"_x0000_s9\" name=\"Thing\" r:id=\"rId5\" progId=\"Anything.Ever.1\">"
                                      "<p:embed/></p:oleObj>"),
                          {{"rId5", "oleObject", "../embeddings/blob.bin"}},
                          {{"ppt/embeddings/blob.bin", {payload, {}}}});
  ASSERT_TRUE(WritePackage(in, deck));
  ASSERT_TRUE(Open(in)) << report.error;
  auto top = TopLevel();
  ASSERT_EQ(top.size(), 1u);
  CPCntrItem* item = top[0]->GetOleItem();
  ASSERT_TRUE(item);
  // The payload lacks a compound file's structure; it is kept as plain bytes, and the class name
  // comes from the progId attribute alone.
  EXPECT_FALSE(item->GetObject()->Object().compoundFile);
  EXPECT_EQ(item->GetObject()->GetProgId(), u"Anything.Ever.1");
  const CPRectF b = top[0]->GetBounds();
  // 914400 EMU divided by 12700 is 72 points, and the width 2743200 is 216 points.
  EXPECT_FLOAT_EQ(b.left, 72);
  EXPECT_FLOAT_EQ(b.right - b.left, 216);
  Save();
  // The editor id of the slide's first object names the part and the companion.
  const std::int32_t id = top[0]->GetClientId();
  std::string slide;
  for (const auto& n : Names(out))
    if (n.rfind("ppt/slides/slide", 0) == 0 && n.find("_rels") == std::string::npos) slide = Member(out, n);
  // The low 16 bits of the editor id plus 1024: an id of 5 gives _x0000_s1029, and so would
  // 0x10005.
  const std::string number = std::to_string((id & 0xFFFF) + 1024);
  EXPECT_NE(slide.find("spid=\"_x0000_s" + number + "\""), std::string::npos) << slide;
  // The frame's 216 points times 12700, back in EMU as it was read.
  EXPECT_NE(slide.find("imgW=\"2743200\""), std::string::npos) << slide;
  EXPECT_NE(slide.find("progId=\"Anything.Ever.1\""), std::string::npos) << slide;
  EXPECT_NE(slide.find("name=\"Thing\""), std::string::npos) << slide;
  // The part's name uses the whole editor id, without the mask and offset of the shape number. The
  // source's name blob.bin is not kept.
  EXPECT_EQ(Member(out, "ppt/embeddings/oleObject" + std::to_string(id) + ".bin"), payload);
  const Objects saved = Collect(out);
  // The new spid must also stand in the saved VML part, not only in the slide.
  EXPECT_TRUE(saved.missingCompanions.empty());
}

namespace {

// Low byte first, whatever the machine's own order: 0x0B41 becomes the bytes 41 0B.
void Le16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
// Low word first, so 0x00CC0020 becomes 20 00 CC 00.
void Le32(std::string& s, std::uint32_t v) {
  Le16(s, static_cast<std::uint16_t>(v & 0xFFFF));
  Le16(s, static_cast<std::uint16_t>(v >> 16));
}

/// A metafile without a placeable header or window: one stretched 2 x 1 bitmap drawn at 192 x 96.
std::string WindowlessWmf() {
  std::string dib;
  Le32(dib, 40);  // BITMAPINFOHEADER
  Le32(dib, 2);
  Le32(dib, 1);
  Le16(dib, 1);
  Le16(dib, 24);
  // Six zero fields complete the header: 12 bytes for the first three, 4 for the next two and 24
  // here make the 40 that its first field states.
  for (int i = 0; i < 6; ++i) Le32(dib, 0);
  // Pixels are stored blue, green, red. Two of them take 6 bytes, and a row is padded to a
  // multiple of 4, hence 8. The length is passed explicitly because the literal begins with a zero
  // byte.
  dib += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // red, blue, row padding
  std::string blit;
  Le32(blit, 0x00CC0020);  // SRCCOPY
  for (std::uint16_t v : {1, 2, 0, 0, 96, 192, 0, 0}) Le16(blit, v);  // source h, w, y, x; destination h, w, y, x
  blit += dib;
  std::string records;
  // Record sizes count 16-bit words, with 3 for the size and function fields. Here the data is 4 +
  // 16 + 48 = 68 bytes, so the size is 3 + 34 = 37.
  Le32(records, static_cast<std::uint32_t>(3 + blit.size() / 2));
  Le16(records, 0x0B41);
  records += blit;
  Le32(records, 3);  // the end record
  Le16(records, 0);
  std::string wmf;
  Le16(wmf, 1);
  Le16(wmf, 9);
  Le16(wmf, 0x0300);
  // The whole file in words: an 18-byte header and 80 bytes of records make 49.
  Le32(wmf, static_cast<std::uint32_t>((18 + records.size()) / 2));
  Le16(wmf, 0);
  // The largest record, again in words, is the bitmap's with 37; the end record has only 3.
  Le32(wmf, static_cast<std::uint32_t>(3 + blit.size() / 2));
  Le16(wmf, 0);
  return wmf + records;
}

}  // namespace

TEST_F(OleFrames, TheFallbackBranchGivesThePictureAndAWindowlessWmfItsBitmapsSize) {
  // The branch the reading keeps (Requires "v") has no picture and there is no companion; the
  // fallback's p:pic names the preview, a metafile whose only size is its stretched bitmap's.
  const std::string ole = "<p:oleObj name=\"Doc\" r:id=\"rId5\" progId=\"Word.Document.12\"><p:embed/>";
  const std::string pic =
      "<p:pic><p:nvPicPr><p:cNvPr id=\"9\" name=\"Object 2\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
      "<a:blip r:embed=\"rId6\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"914400\" "
      "y=\"914400\"/><a:ext cx=\"2743200\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
      "</p:spPr></p:pic>";
  // Both branches repeat the same p:oleObj with the same r:id. Its start is kept without the end
  // tag so that the fallback can put the p:pic inside it before closing.
  const std::string alternate =
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice xmlns:v=\"urn:schemas-microsoft-com:vml\" Requires=\"v\">" + ole + "</p:oleObj></mc:Choice>"
      "<mc:Fallback>" + ole + pic + "</p:oleObj></mc:Fallback></mc:AlternateContent>";
  const std::string wmf = WindowlessWmf();
  PackageSpec deck = Deck(OleFrame(2, alternate),
                          {{"rId5", "oleObject", "../embeddings/doc.docx"}, {"rId6", "image", "../media/image1.wmf"}},
                          {{"ppt/embeddings/doc.docx", {"PK not really a package", {}}},
                           {"ppt/media/image1.wmf", {wmf, {}}}});
  ASSERT_TRUE(WritePackage(in, deck));
  ASSERT_TRUE(Open(in)) << report.error;
  auto top = TopLevel();
  ASSERT_EQ(top.size(), 1u);
  ASSERT_TRUE(top[0]->GetOleItem());
  ComRef<IAttributeSet> own(top[0]->GetProperties());
  std::int32_t picture = 0;
  ASSERT_EQ(own->Lookup(260, 0, &picture), S_OK);
  ComRef<IImageSource> store(doc->GetImageSource());
  std::int32_t format = 0, count = 0;
  std::vector<std::byte> bytes;
  ASSERT_TRUE(SUCCEEDED(store->GetPictureData(picture, 1, &format, &count, &bytes)));
  // The stored picture must be the metafile's own bytes, not a version converted on reading.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), wmf);
  PictureInfo info;
  ASSERT_TRUE(SUCCEEDED(store->GetInfo(picture, &info)));
  // The bitmap is drawn at 192 by 96 units; three quarters of that, as 96 pixels to the inch
  // become 72 points, is 144 by 72.
  EXPECT_EQ(info.width, 144u);
  EXPECT_EQ(info.height, 72u);
  // Saved, the companion carries the same preview.
  Save();
  // The saved part's name is not fixed here, so any media part with exactly these bytes will do.
  bool found = false;
  for (const auto& n : Names(out))
    if (n.rfind("ppt/media/", 0) == 0) found = found || Member(out, n) == wmf;
  EXPECT_TRUE(found) << "the preview is saved with the object";
}

TEST_F(OleFrames, DamagedObjectsOpenAsPictureFrames) {
  // An r:id naming nothing, a relationship whose part is missing, a companion id that names no VML
  // shape, and a VML part with unclosed tags and duplicate ids.
  const std::string vml = kVmlHead + "<v:shape o:spid=\"_x0000_s1\"><v:imagedata o:relid=\"rId7\">"
                          "<v:shape o:spid=\"_x0000_s1\"></xml>";
  PackageSpec deck =
      Deck(OleFrame(2, "<p:oleObj spid=\"_x0000_s1\" r:id=\"rId99\" progId=\"P\"><p:embed/></p:oleObj>") +
               OleFrame(3, "<p:oleObj spid=\"_x0000_s1\" r:id=\"rId5\" progId=\"P\"><p:embed/></p:oleObj>") +
               OleFrame(4, "<p:oleObj spid=\"_x0000_s404\" r:id=\"rId6\" progId=\"P\"><p:embed/></p:oleObj>"),
           {{"rId5", "oleObject", "../embeddings/missing.bin"},
            {"rId6", "oleObject", "../embeddings/there.bin"},
            {"rId4", "vmlDrawing", "../drawings/vmlDrawing1.vml"}},
           {{"ppt/embeddings/there.bin", {"x", {}}}, {"ppt/drawings/vmlDrawing1.vml", {vml, {}}}});
  ASSERT_TRUE(WritePackage(in, deck));
  ASSERT_TRUE(Open(in)) << report.error;
  auto top = TopLevel();
  ASSERT_EQ(top.size(), 3u);
  // The first frame's r:id is unknown and the second's part is absent, so both stay on the slide
  // without an object. The third has its bytes, and a companion that cannot be found does not take
  // the object away from it.
  EXPECT_FALSE(top[0]->GetOleItem());
  EXPECT_FALSE(top[1]->GetOleItem());
  ASSERT_TRUE(top[2]->GetOleItem());
  Save();
  // Only the third frame brings a payload. A frame saved with a reference to an absent part would
  // add an empty string to this set.
  EXPECT_EQ(Collect(out).payloads, (std::multiset<std::string>{"x"}));
}

TEST_F(OleFrames, LinksKeepTheirWholeTargetAndAreNeverOpened) {
  // A named pipe as the link's target: opening it would block, and the test's time-out would tell.
  const fs::path pipe = dir / "pipe.xls";
  // Opening a pipe for reading waits until something opens it for writing, and nothing here does.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string target = "file://" + pipe.string();
  const std::string other = "file:///C:/data/My%20Book.xls";
  // rId5 and rId6 have no relationships yet; they are added to the unpacked package below. The
  // second object also lacks a spid.
  PackageSpec deck =
      Deck(OleFrame(2, "<p:oleObj spid=\"_x0000_s1\" r:id=\"rId5\" progId=\"Excel.Sheet.8\"><p:link/></p:oleObj>") +
           OleFrame(3, "<p:oleObj r:id=\"rId6\" progId=\"Excel.Sheet.8\"><p:link updateAutomatic=\"1\"/></p:oleObj>"));
  ASSERT_TRUE(WritePackage(in, deck));
  // The writer of the test package has no external relationships: add them to the slide's part.
  const std::string rels = RelsXml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}});
  // Cuts off the closing tag, which is 16 characters long, and writes it again after the two added
  // entries. This needs the text to end exactly with that tag.
  const std::string linked = rels.substr(0, rels.size() - 16) +
                             "<Relationship Id=\"rId5\" Type=\"" + kRelNs + "/oleObject\" Target=\"" + target +
                             "\" TargetMode=\"External\"/><Relationship Id=\"rId6\" Type=\"" + kRelNs +
                             "/oleObject\" Target=\"" + other + "\" TargetMode=\"External\"/></Relationships>";
  const fs::path work = dir / "unpacked";
  vltest::RunCommand("mkdir -p " + Quoted(work.string()) + " && cd " + Quoted(work.string()) + " && unzip -qq -o " +
                     Quoted(in.string()));
  std::ofstream(work / "ppt/slides/_rels/slide1.xml.rels", std::ios::binary) << linked;
  // zip would update an existing archive. Removing it makes the package new and lets the check
  // below tell whether zip ran at all.
  fs::remove(in);
  // The content types name is quoted because the shell would otherwise read its brackets as a
  // pattern.
  vltest::RunCommand("cd " + Quoted(work.string()) + " && zip -qq -r -X " + Quoted(in.string()) + " '[Content_Types].xml' _rels ppt");
  if (!fs::exists(in)) GTEST_SKIP() << "zip is not installed";
  ASSERT_TRUE(Open(in)) << report.error;
  auto top = TopLevel();
  ASSERT_EQ(top.size(), 2u);
  ASSERT_TRUE(top[0]->GetOleItem());
  // The scheme is part of the name that is kept, so the target is not reduced to a path or a file
  // name.
  EXPECT_EQ(top[0]->GetOleItem()->GetObject()->GetSourceDisplayName(), std::u16string(target.begin(), target.end()));
  Save();
  // The %20 in the second target has to survive as written, neither decoded nor escaped again.
  EXPECT_EQ(Collect(out).links, (std::multiset<std::string>{target, other}));
}

TEST(OleLinkTargets, PathsBecomeFileUrisAndUrisStayAsTheyAre) {
  // Already a URI: escaping it once more would turn %20 into %2520.
  EXPECT_EQ(msoxie::LinkTargetUri(u"file:///home/u/My%20Book.xls"), u"file:///home/u/My%20Book.xls");
  EXPECT_EQ(msoxie::LinkTargetUri(u"/home/u/My Book.xls"), u"file:///home/u/My%20Book.xls");
  // Backslashes become slashes and the drive letter gets a slash before it. The # is escaped, as
  // it would otherwise start a fragment and cut the file name short.
  EXPECT_EQ(msoxie::LinkTargetUri(u"C:\\data\\book#1.xls"), u"file:///C:/data/book%231.xls");
  // U+00E9 is escaped by its UTF-8 bytes, C3 and A9.
  EXPECT_EQ(msoxie::LinkTargetUri(u"/tmp/\u00e9.xls"), u"file:///tmp/%C3%A9.xls");
  EXPECT_EQ(msoxie::LinkTargetUri(u""), u"");
}

// ---- LibreOffice inside the objects' frames ----------------------------------------------------------

namespace {

/// A deck whose objects' frames may differ more than the shape threshold, and why. Remove an entry
/// when what it names is mended; a deck within the threshold needs none.
struct FrameException {
  // The package's file name with its extension, compared exactly.
  const char* deck;
  double allowed;
  const char* reason;
};
// The array's size is part of its type, so it has to be raised with each entry added.
constexpr std::array<FrameException, 0> kFrameExceptions{};  // no deck needs one at present

// Null means that the general threshold applies. The result points into the constant table and
// stays valid.
const FrameException* FindFrameException(const std::string& deck) {
  for (const FrameException& e : kFrameExceptions)
    if (deck == e.deck) return &e;
  return nullptr;
}

}  // namespace

// First loads and saves every package with objects and notes their frames, then converts all
// originals and copies in a single LibreOffice run, and last compares page by page, only inside
// the noted frames.
TEST_F(OleFrames, LibreOfficeDrawsOurSavedObjectsAsTheOriginals) {
  // LibreOffice renders the original and our saved copy; inside each embedded object's frame the two
  // pages differ within the shape threshold (after the harness's blur), and the page counts agree.
  VL_REQUIRE_SHARED(shared);
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  // Hides the function Deck for the rest of this test.
  struct Deck {
    fs::path original, saved;
    std::string name;
    float slideWidth = 0;
    /// Per slide, the frames of its embedded objects in points.
    std::vector<std::vector<CPRectF>> frames;
  };
  std::vector<Deck> decks;
  for (const fs::path& file : vltest::CorpusPackages(shared)) {
    // grep -c prints a count without leading zeros, so output that begins with "0" means no
    // matching line; 10 or 20 begin with another digit.
    if (vltest::RunCommand("unzip -p " + Quoted(file.string()) + " 'ppt/slides/slide*.xml' 2>/dev/null | grep -c '<p:oleObj'")
            .rfind("0", 0) == 0)
      continue;
    auto fresh = CPRef<CPDoc>::Adopt(new CPDoc);
    fresh->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    DocIOSite freshSite(fresh.get());
    msoxie::RunReport r;
    if (!msoxie::LoadPresentation(&freshSite, file, &r)) continue;  // the encrypted and Strict packages
    Deck d;
    d.original = file;
    d.name = file.filename().string();
    // Each copy needs a name of its own, because all of them are kept until the joint conversion.
    d.saved = dir / ("saved-" + file.stem().string() + ".pptx");
    CPSlideIterator* it = fresh->GetSlideIterator();
    bool any = false;
    for (; !it->IsDone(); it->Next()) {
      float h = 0;
      it->Current()->GetSlideSize(d.slideWidth, h);
      // Added for slides without objects too, so that the index into frames is the slide's
      // position.
      std::vector<CPRectF>& frames = d.frames.emplace_back();
      CPDrawingGroupIterator g;
      it->Current()->GetDrawingIterator(g);
      for (; !g.IsDone(); g.Next())
        if (CPCntrItem* item = g.GetCurrentObject()->GetOleItem(); item && !item->IsChart())
          frames.push_back(g.GetCurrentObject()->GetBounds());
      any = any || !frames.empty();
    }
    it->Release();
    if (!any) continue;
    com::IoStatus status;
    ASSERT_TRUE(msoxie::SavePresentation(&freshSite, d.saved, &status, &r)) << r.error;
    decks.push_back(std::move(d));
  }
  ASSERT_GE(decks.size(), 5u);
  std::vector<fs::path> inputs;
  // Original and copy go in as neighbours: deck i has its results at 2i and 2i + 1, and the loop
  // below depends on it.
  for (const Deck& d : decks) inputs.insert(inputs.end(), {d.original, d.saved});
  const oracles::Conversion pdfs = oracles::Convert(inputs, "pdf");
  std::cout << "[ole] LibreOffice took " << pdfs.seconds << " s\n";
  int compared = 0;
  for (std::size_t i = 0; i < decks.size(); ++i) {
    const Deck& d = decks[i];
    SCOPED_TRACE(d.name);
    const oracles::Converted& a = pdfs[2 * i];
    const oracles::Converted& b = pdfs[2 * i + 1];
    if (a.status == oracles::Converted::Status::kLeftOut || b.status == oracles::Converted::Status::kLeftOut) continue;
    if (!a.ok()) continue;  // LibreOffice cannot open the original either
    // When LibreOffice can open the original, it must open our copy as well.
    ASSERT_TRUE(b.ok()) << b.message;
    // The page counts from small renderings; the pages with objects at full size.
    const std::size_t pages = oracles::RenderPdf(a.output, 32).size();
    ASSERT_EQ(oracles::RenderPdf(b.output, 32).size(), pages) << "the page count";
    // Pages follow the slides when LibreOffice shows every slide (no hidden ones).
    if (pages != d.frames.size() || d.slideWidth <= 0) continue;
    const FrameException* exception = FindFrameException(d.name);
    constexpr int kWidth = 1280;
    for (std::size_t page = 0; page < pages; ++page) {
      if (d.frames[page].empty()) continue;
      const int number = static_cast<int>(page + 1);
      // First and last page are the same number, counted from 1, so exactly one image is expected.
      const std::vector<QImage> expected = oracles::RenderPdf(a.output, kWidth, 0, number, number);
      const std::vector<QImage> actual = oracles::RenderPdf(b.output, kWidth, 0, number, number);
      ASSERT_EQ(expected.size(), 1u);
      ASSERT_EQ(actual.size(), 1u);
      // Pixels for each point. At 1280 pixels for 720 points, a left edge at 100 points falls on
      // 177.8, is cut to 177 and becomes 175 with the margin; a right edge at 200 points becomes
      // 357.
      const double scale = expected[0].width() / static_cast<double>(d.slideWidth);
      for (const CPRectF& f : d.frames[page]) {
        const QRect r = QRect(QPoint(static_cast<int>(f.left * scale) - 2, static_cast<int>(f.top * scale) - 2),
                              QPoint(static_cast<int>(f.right * scale) + 2, static_cast<int>(f.bottom * scale) + 2))
                            .intersected(expected[0].rect());
        // A frame that lies off the page, or nearly so, leaves too little after the intersection
        // to be compared.
        if (r.width() < 4 || r.height() < 4) continue;
        const double threshold = exception ? exception->allowed : oracles::kShapeThreshold;
        // An empty result means similar; other text says what differs and appears in the failure.
        EXPECT_EQ(oracles::ExpectSimilar(oracles::OnWhite(actual[0].copy(r)), oracles::OnWhite(expected[0].copy(r)),
                                         threshold, "ole-frame-" + d.name + "-" + std::to_string(number)),
                  "")
            << (exception ? exception->reason : "");
        ++compared;
      }
    }
  }
  std::cout << "[ole] " << compared << " object frames compared in LibreOffice's pages\n";
  // The lower bound holds only for a complete conversion, since decks that were left out reduce
  // the number compared.
  if (pdfs.leftOut.empty()) {
    EXPECT_GE(compared, 10);
  }
}
