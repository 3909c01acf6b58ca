// Lines, shadows and VML fills and strokes of the files of other producers: what the items read
// agrees with what xmllint reads from the same part, what they write gives back what they read, and
// what they write validates against the schemas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "drawingml/ShapeEffect.h"
#include "drawingml/ShapeOutline.h"
#include "drawingml/TokenMap.h"
#include "drawingml/colour/XmlColor.h"
#include "drawingml/tests/Support.h"
#include "platform/base/Utf.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/opc/Package.h"
#include "tests/support/TestPaths.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;
namespace fs = std::filesystem;
using namespace dgxio;

namespace {

using vltest::RunCommand;

std::vector<fs::path> Packages(const fs::path& shared) { return vltest::CorpusPackages(shared); }

// Copies the content into a string of its own, because the test keeps these bytes after the
// package has been closed and parses them a second time.
std::string Bytes(opc::Part* part) {
  auto data = part->content()->data();
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// The prefix has to match at position 0 and the name has to end in ".xml".
// "/ppt/slides/slide3.xml" passes, and so does "/ppt/theme/themeOverride1.xml", while
// "/ppt/slides/_rels/slide3.xml.rels" fails both tests.
bool IsDrawingPart(const std::u16string& name) {
  for (const char16_t* prefix : {u"/ppt/slides/slide", u"/ppt/slideLayouts/slideLayout", u"/ppt/slideMasters/slideMaster", u"/ppt/theme/theme"})
    if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == u".xml") return true;
  return false;
}

// Elements of a type in document order.
template <typename T>
void Collect(const sbind::Element* e, std::string_view local, std::vector<const T*>& out) {
  // Visits a node before its children and goes on below a match, so the result has the order in
  // which XPath counts elements. The line test pairs its list with xmllint's by index and depends
  // on this. A null element adds nothing.
  if (!e) return;
  // The type alone does not tell elements apart: table cell borders such as a:lnL share the type
  // of a:ln. A caller that wants one element passes its local name; an empty name accepts whatever
  // has the type.
  if (auto* t = sbind::cast<T>(e); t && (local.empty() || e->local_name() == local)) out.push_back(t);
  for (std::size_t i = 0; i < e->node_count(); ++i) Collect(e->node(i), local, out);
}

// The values tables of the line maps, as the schema and the drawing library name them.
const std::map<std::string, int> kCap = {{"rnd", 0}, {"sq", 1}, {"flat", 2}};
const std::map<std::string, int> kCompound = {{"sng", 0}, {"dbl", 1}, {"thickThin", 2}, {"thinThick", 3}, {"tri", 4}};
// The numbers are those expected in the attribute set, not positions in the schema's list. The
// value 5 for "dot" is also what the line test expects for a custom dash.
const std::map<std::string, int> kDash = {{"solid", 0}, {"sysDash", 1}, {"sysDot", 2}, {"sysDashDot", 3},
                                          {"sysDashDotDot", 4}, {"dot", 5}, {"dash", 6}, {"lgDash", 7},
                                          {"dashDot", 8}, {"lgDashDot", 9}, {"lgDashDotDot", 10}};
const std::map<std::string, int> kEndType = {{"none", 0}, {"triangle", 1}, {"stealth", 2}, {"diamond", 3}, {"oval", 4}, {"arrow", 5}};
const std::map<std::string, int> kEndSize = {{"sm", 0}, {"med", 1}, {"lg", 2}};

// One a:ln as xmllint reads it: attribute texts ("" when absent) and counts of children.
struct XmlLine {
  // The order of the fields is the order in which kLineQueries prints them, 7 + 6 + 3 = 16 values,
  // and XmllintLines fills them by position. A field added here needs its value at the same place
  // in a query. custDash, bevel, round and miter hold counts as text, so "0" and not "" means that
  // the child is absent.
  std::string w, cap, cmpd, prst, custDash, bevel, round, miter, lim, headType, headW, headLen, tailType, tailW, tailLen, fill;
};

// The shell reads lines of a limited length: three queries per a:ln, with the DrawingML prefix bound.
const char* kLineQueries[] = {
    "xpath concat(@w,'|',@cap,'|',@cmpd,'|',a:prstDash/@val,'|',count(a:custDash),'|',count(a:bevel),'|',count(a:round))",
    "xpath concat(count(a:miter),'|',a:miter/@lim,'|',a:headEnd/@type,'|',a:headEnd/@w,'|',a:headEnd/@len,'|',a:tailEnd/@type)",
    "xpath concat(a:tailEnd/@w,'|',a:tailEnd/@len,'|',local-name((a:noFill|a:solidFill|a:gradFill|a:pattFill)[1]))",
};
// Matches on local name and namespace rather than on a prefix, so it does not depend on what
// prefix a part binds.
const char* kLines = "//*[local-name()='ln' and namespace-uri()='http://schemas.openxmlformats.org/drawingml/2006/main']";

// One part's a:ln elements for xmllint: the file, how many the binding found, and xmllint's
// reading (nothing when some a:ln lies inside mc:AlternateContent, of which the binding reads one
// branch and xmllint both).
struct PartLines {
  fs::path file;
  std::size_t expected = 0;
  // Empty also when xmllint's output ends before this part's values. That differs from a vector
  // with no entries, which would mean that the part was read and gave no lines.
  std::optional<std::vector<XmlLine>> lines;
};

// xmllint's reading of the lines of every part, in one shell (starting a process costs more than
// reading a part).
void XmllintLines(std::vector<PartLines>& parts, const fs::path& dir) {
  // The script is built for all parts first. For each part it prints a marker, two counts and then
  // three values per expected line, and the parsing below relies on exactly that sequence.
  std::string script;
  for (const PartLines& p : parts) {
    script += "load " + p.file.string() + "\nsetns a=http://schemas.openxmlformats.org/drawingml/2006/main\n";
    // The marker starts a part's values. The parser looks for it before each part, so a part with
    // too many or too few values does not shift the reading of the next one.
    script += "xpath string('@@')\n";
    script += std::string("xpath count(") + kLines + "[ancestor::*[local-name()='AlternateContent']])\n";
    script += std::string("xpath count(") + kLines + ")\n";
    // The queries are relative to the current node, so the shell first moves to the first a:ln and
    // then from line to line in document order. The step after the last line has nothing left to
    // find.
    script += "cd (//a:ln)[1]\n";
    for (std::size_t i = 1; i <= p.expected; ++i) {
      for (const char* q : kLineQueries) script += std::string(q) + "\n";
      script += "cd following::a:ln[1]\n";
    }
  }
  const fs::path scriptFile = dir / "lines.cmd";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the shell reads it.
  std::ofstream(scriptFile) << script;
  // The shell needs a document to start with and gets the first part, so the list must not be
  // empty; the caller asserts that. Error output is merged in, and the pattern below picks out
  // just the result lines.
  std::string out = RunCommand("xmllint --shell '" + parts.front().file.string() + "' < '" + scriptFile.string() + "' 2>&1");
  std::vector<std::string> values;
  // The captured text may be empty. An empty string result therefore still takes its place in the
  // list, and the positions of the values after it hold.
  static const std::regex kValue("Object is a (?:string|number) : ([^\n]*)");
  for (std::sregex_iterator it(out.begin(), out.end(), kValue), end; it != end; ++it) values.push_back((*it)[1]);
  std::size_t at = 0;
  for (PartLines& p : parts) {
    while (at < values.size() && values[at] != "@@") ++at;
    // With the marker at `at`, the two counts are at `at + 1` and `at + 2`. If they are not there
    // the output was cut short, and this part and those after it keep no lines.
    if (at + 2 >= values.size()) break;
    const bool inAlternateContent = values[at + 1] != "0";
    const std::string count = values[at + 2];
    // Steps over the marker and the two counts to the first line's values. For a part with two
    // lines the values are "@@", "0", "2" and then six query results, three for each line.
    at += 3;
    // Leaves `lines` unset. The query results of this part remain in the list, and the search for
    // the next marker passes over them.
    if (inAlternateContent) continue;
    EXPECT_EQ(count, std::to_string(p.expected)) << p.file;
    std::vector<XmlLine> lines;
    for (std::size_t i = 0; i < p.expected && at + 2 < values.size(); ++i, at += 3) {
      std::vector<std::string> f;
      // The closing '|' keeps an empty last field. getline yields nothing after a final delimiter,
      // so a line without a fill child would otherwise split into 15 pieces instead of 16. Shorter
      // replies are padded afterwards, so that f[15] exists.
      std::stringstream ss(values[at] + "|" + values[at + 1] + "|" + values[at + 2] + "|");
      for (std::string item; std::getline(ss, item, '|');) f.push_back(item);
      while (f.size() < 16) f.emplace_back();
      lines.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14], f[15]});
    }
    p.lines = std::move(lines);
  }
}

// The value a table gives a word; nothing for an absent word.
std::optional<std::int32_t> Word(const std::map<std::string, int>& table, const std::string& word) {
  // An absent attribute is no failure and gives no value, which matches a property that was not
  // set. A word missing from the table fails the test and then also gives no value. For example,
  // "sq" in kCap gives 1.
  if (word.empty()) return std::nullopt;
  auto it = table.find(word);
  EXPECT_NE(it, table.end()) << word;
  return it == table.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
}

std::string WordOf(const sbind::TypeInfo& type, const char* attr, std::optional<int> token) {
  // The way back from a token to its schema word, using the binding's own type information. No
  // token gives "", the same form in which XmlLine holds an absent attribute, so the two compare
  // directly.
  return token ? std::string(EnumWord(type, attr, *token)) : std::string();
}

// Validation of written elements with xmllint against a wrapper schema.
struct Validator {
  // Must stay ahead of the other members: they are initialised in the order of declaration, and
  // the paths of both wrapper schemas are built from it.
  fs::path dir = vltest::TempDir("dml-validate");
  fs::path dml = dir / "dml.xsd", vml = dir / "vml.xsd";
  std::vector<std::pair<fs::path, bool>> files;  // the file, whether it is DrawingML

  explicit Validator(const fs::path& shared) {
    const fs::path xsd = shared / "schemas" / "ecma376-transitional";
    // a:ln and a:effectLst are not global elements of dml-main.xsd: the wrapper declares them.
    std::ofstream(dml) << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                          "targetNamespace=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                          "xmlns=\"http://schemas.openxmlformats.org/drawingml/2006/main\" elementFormDefault=\"qualified\">\n"
                       << "<xsd:include schemaLocation=\"" << (xsd / "dml-main.xsd").string() << "\"/>\n"
                       << "<xsd:element name=\"ln\" type=\"CT_LineProperties\"/>\n"
                       << "<xsd:element name=\"effectLst\" type=\"CT_EffectList\"/>\n</xsd:schema>\n";
    // This wrapper declares no elements itself. It joins the three namespaces in one file, because
    // xmllint is given a single schema per run.
    std::ofstream(vml) << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                       << "<xsd:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\""
                       << (xsd / "xml.xsd").string() << "\"/>\n"
                       << "<xsd:import namespace=\"urn:schemas-microsoft-com:vml\" schemaLocation=\"" << (xsd / "vml-main.xsd").string() << "\"/>\n"
                       << "<xsd:import namespace=\"urn:schemas-microsoft-com:office:office\" schemaLocation=\""
                       << (xsd / "vml-officeDrawing.xsd").string() << "\"/>\n</xsd:schema>\n";
  }
  // Only writes the element to a file; nothing is validated until Check runs. The number of files
  // so far serves as the name, so names do not repeat within one validator.
  void Add(sbind::impl::IOSCOPE* io, const sbind::Element& e, bool drawingml) {
    fs::path f = dir / (std::to_string(files.size()) + ".xml");
    std::ofstream(f, std::ios::binary) << dmltest::Save(io, e);
    files.emplace_back(f, drawingml);
  }
  // Every file validates; xmllint runs once per schema and batch.
  void Check() {
    // The two kinds need different schemas, so each gets its own pass over the files.
    for (bool drawingml : {true, false}) {
      std::vector<fs::path> batch;
      auto run = [&] {
        // Without this, a kind with no files, or a count that is a multiple of 200, would start
        // xmllint with no file to validate.
        if (batch.empty()) return;
        std::string cmd = "xmllint --noout --schema '" + (drawingml ? dml : vml).string() + "'";
        for (const auto& f : batch) cmd += " '" + f.string() + "'";
        std::string out = RunCommand(cmd + " 2>&1");
        // xmllint reports each valid file as "<path> validates" on its error stream, hence the
        // 2>&1. The search uses the full path, so the report for "11.xml" cannot pass for the one
        // for "1.xml".
        for (const auto& f : batch)
          EXPECT_NE(out.find(f.string() + " validates"), std::string::npos)
              << out.substr(0, 2000) << "\n" << std::ifstream(f).rdbuf();
        batch.clear();
      };
      for (const auto& [f, d] : files)
        if (d == drawingml) {
          // Batches of 200 keep the command line bounded. With 450 files of a kind there are runs
          // of 200, 200 and 50, the last one from the call after the loop.
          batch.push_back(f);
          if (batch.size() == 200) run();
        }
      run();
    }
  }
};

class OutlineCorpus : public ::testing::Test {
protected:
  // GoogleTest makes a new fixture for each test, so the two tests do not share this state.
  dmltest::Run run;
};

// Works in two passes so that xmllint starts once for all parts. The first pass checks the shadows
// and writes out each part that has lines; the second parses the kept bytes again and compares.
// Keeping bytes instead of trees means that neither packages nor node trees of the whole corpus
// stay open between the passes.
TEST_F(OutlineCorpus, LinesAgreeWithXmllintAndComeBackAndShadowsComeBack) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const fs::path tmp = vltest::TempDir("dml-lines");
  Validator validator(shared);
  std::size_t lines = 0, shadows = 0;
  // Pass 1: the shadows, and the parts with lines written out for xmllint.
  struct Held {
    std::string where, bytes;
  };
  // Runs parallel to forXmllint: both grow together at the end of the part loop, and entry n of
  // one belongs to entry n of the other.
  std::vector<Held> held;
  std::vector<PartLines> forXmllint;
  for (const fs::path& file : Packages(shared)) {
    auto pkg = opc::zip_package(file);
    // A package that cannot be opened, or a part that gives no tree, is passed over and not
    // counted as a failure. The minimum counts at the end of the test keep this from hiding a
    // corpus that is hardly read.
    if (!pkg || !pkg->valid()) continue;
    for (opc::Part* part : pkg->parts()) {
      if (!IsDrawingPart(part->uri().str())) continue;
      std::string bytes = Bytes(part);
      auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(bytes, "part"));
      auto root = sbind::sax::load_node_tree(run.io, nullptr, stream.get());
      if (!root) continue;
      std::vector<const a::C_CT_LineProperties*> ours;
      std::vector<const a::C_CT_OuterShadowEffect*> shadowElements;
      Collect(root.get(), "ln", ours);
      Collect(root.get(), "", shadowElements);
      const std::string where = file.filename().string() + base::Utf16ToUtf8(part->uri().str());
      vlo::smart_pointer<CScope> scope;
      CScope::Create(scope, run.scope.get(), part, nullptr);

      for (const auto* original : shadowElements) {
        SCOPED_TRACE(where + " a:outerShdw");
        ++shadows;
        auto* effect = scope->GetFactory()->CreateShapeEffect(scope.get());
        auto* shadow = new OuterShadow(scope.get());
        shadow->LoadShadow(original);
        effect->effects.push_back(shadow);
        // The attribute set is the only link between the shadow that was read and the one that is
        // written, since a second effect object does the extracting. A property lost in either
        // direction therefore shows up below.
        AttrSet set = run.NewSet();
        effect->ApplyTo(&run.context, set, {});
        auto* back = scope->GetFactory()->CreateShapeEffect(scope.get());
        back->ExtractFrom(&run.context, set);
        auto list = back->SaveXml();
        ASSERT_TRUE(list);
        // Validates one shadow in five, starting with the first (1, 6, 11 and so on), to limit the
        // number of files.
        if (shadows % 5 == 1) validator.Add(run.io, *list, true);
        auto* written = sbind::cast<a::C_CT_EffectList>(list.get())->get_outerShdw();
        ASSERT_TRUE(written);
        // A shadow without dist is expected to come back with 127000, which is 10 points at 12700
        // EMU per point.
        const double dist = static_cast<double>(original->get_dist().value_or(127000));
        EXPECT_NEAR(static_cast<double>(*written->get_dist()), dist, 2);
        if (dist > 0) {
          // The direction counts 60000 to a degree, so 21600000 is a full turn. Adding a turn
          // before the second remainder brings negative angles into range: -5400000 becomes
          // 16200000. With no distance the direction has no visible meaning, and it is not
          // compared.
          const std::int64_t dir = ((std::int64_t{original->get_dir().value_or(0)} % 21600000) + 21600000) % 21600000;
          // The difference is taken the short way round the circle. A written 21599999 against an
          // expected 0 differs by 21599999 one way and by 1 the other, and 1 is what counts.
          std::int64_t diff = std::llabs(*written->get_dir() - dir);
          EXPECT_LE(std::min(diff, 21600000 - diff), 2);
        }
        // Presence has to agree as well as the value: an attribute that the source left out must
        // not appear in what is written.
        auto near = [](std::optional<double> got, std::optional<double> want, double tolerance) {
          EXPECT_EQ(got.has_value(), want.has_value());
          if (got && want) {
            EXPECT_NEAR(*got, *want, tolerance);
          }
        };
        auto asDouble = [](std::optional<std::int32_t> v) { return v ? std::optional<double>(*v) : std::nullopt; };
        near(written->get_sx(), original->get_sx(), 1e-3);
        near(written->get_sy(), original->get_sy(), 1e-3);
        near(asDouble(written->get_kx()), asDouble(original->get_kx()), 60);  // 1/1000 degree
        near(asDouble(written->get_ky()), asDouble(original->get_ky()), 60);
        // Both elements go through the same reader and are compared as resolved colours, so a
        // colour may come back in another form of markup as long as it means the same. The
        // tolerance is one step of an 8-bit channel, and alpha is compared too.
        color::Value want, got;
        vlo::smart_pointer<color::Manager> manager;
        scope->GetColorManager(manager);
        XML_color reader(manager);
        reader.LoadChoice(want, original);
        reader.LoadChoice(got, written);
        ASSERT_EQ(!!want, !!got);
        if (want) {
          color::RGBA w, g;
          want->Resolve(w, nullptr);
          got->Resolve(g, nullptr);
          for (auto [x, y] : {std::pair{w.r, g.r}, {w.g, g.g}, {w.b, g.b}, {w.a, g.a}}) EXPECT_NEAR(x, y, 1.0 / 255 + 1e-6);
        }
      }
      if (ours.empty()) continue;
      const fs::path partFile = tmp / (std::to_string(held.size()) + ".xml");
      // Has to come before the bytes are moved into `held` below. The file name is the index that
      // the entry is about to get there.
      std::ofstream(partFile, std::ios::binary) << bytes;
      forXmllint.push_back({partFile, ours.size(), std::nullopt});
      held.push_back({where, std::move(bytes)});
    }
  }
  ASSERT_FALSE(forXmllint.empty());
  XmllintLines(forXmllint, tmp);

  // Pass 2: every line against xmllint's reading of it.
  std::size_t parts = 0, skippedParts = 0;
  for (std::size_t n = 0; n < held.size(); ++n) {
    const std::string& where = held[n].where;
    const auto& theirs = forXmllint[n].lines;
    if (!theirs) {
      // Also counts parts whose values were missing from xmllint's output, so the upper limit at
      // the end of the test catches a broken run of the shell too.
      ++skippedParts;
      continue;
    }
    ++parts;
    auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(held[n].bytes, "part"));
    auto root = sbind::sax::load_node_tree(run.io, nullptr, stream.get());
    ASSERT_TRUE(root);
    std::vector<const a::C_CT_LineProperties*> ours;
    Collect(root.get(), "ln", ours);
    // Makes the pairing by index below valid and keeps it within range.
    ASSERT_EQ(theirs->size(), ours.size()) << where;
    vlo::smart_pointer<CScope> scope;
    // The packages of the first pass are closed by now, so this scope is created without a part.
    CScope::Create(scope, run.scope.get(), nullptr, nullptr);
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const XmlLine& x = (*theirs)[i];
      SCOPED_TRACE(where + " a:ln " + std::to_string(i + 1));
      ++lines;
      auto* outline = scope->GetFactory()->CreateShapeOutline(scope.get());
      outline->LoadLine(ours[i]);
      AttrSet set = run.NewSet();
      outline->ApplyTo(&run.context, set, {});
      // Reads one property, with no value when it is not set. The width is compared as the bit
      // pattern of a float in points: w="9525" is 9525 / 12700 = 0.75, and the property must hold
      // the bits of 0.75f.
      auto P = [&](std::int32_t id) { return set.Find(id, false); };
      // What ApplyTo puts into the set, against xmllint's reading mapped through the tables.
      if (x.w.empty()) EXPECT_FALSE(P(pid::kLineWidth));
      else EXPECT_EQ(P(pid::kLineWidth), drawing::prop::FloatBits(static_cast<float>(std::stod(x.w) / 12700.0)));
      EXPECT_EQ(P(pid::kLineEndCapStyle), Word(kCap, x.cap));
      EXPECT_EQ(P(pid::kLineStyle), Word(kCompound, x.cmpd));
      // A preset dash goes first. A custom dash is expected as 5, the value of "dot" in kDash, and
      // a line with neither must leave the property unset.
      auto dash = !x.prst.empty() ? Word(kDash, x.prst) : x.custDash != "0" ? std::optional<std::int32_t>(5) : std::nullopt;
      EXPECT_EQ(P(pid::kLineDashing), dash);
      // The property's values are 0 for bevel, 1 for miter and 2 for round. No join child means
      // that no value is set.
      auto join = x.bevel != "0" ? std::optional<std::int32_t>(0) : x.round != "0" ? std::optional<std::int32_t>(2)
                  : x.miter != "0" ? std::optional<std::int32_t>(1) : std::nullopt;
      EXPECT_EQ(P(pid::kLineJoinStyle), join);
      // The limit is in thousandths of a percent in the markup and a fixed-point ratio in the set:
      // lim="800000" is 8.0 before ToFixed.
      if (x.lim.empty()) EXPECT_FALSE(P(pid::kLineMiterLimit));
      else EXPECT_EQ(P(pid::kLineMiterLimit), ToFixed(std::stod(x.lim) / 100000.0));
      EXPECT_EQ(P(pid::kLineStartArrowhead), Word(kEndType, x.headType));
      EXPECT_EQ(P(pid::kLineStartArrowWidth), Word(kEndSize, x.headW));
      EXPECT_EQ(P(pid::kLineStartArrowLength), Word(kEndSize, x.headLen));
      EXPECT_EQ(P(pid::kLineEndArrowhead), Word(kEndType, x.tailType));
      EXPECT_EQ(P(pid::kLineEndArrowWidth), Word(kEndSize, x.tailW));
      EXPECT_EQ(P(pid::kLineEndArrowLength), Word(kEndSize, x.tailLen));
      // The property is only a switch: 0 for a:noFill, 1 for a solid, gradient or pattern fill,
      // and unset when the line names no fill and leaves that to inheritance.
      if (x.fill.empty()) EXPECT_FALSE(P(pid::kLine));
      else EXPECT_EQ(P(pid::kLine), x.fill == "noFill" ? 0 : 1);

      // Read, apply, extract and save. A line switched off writes a:noFill with its own properties,
      // a line with no property of its own writes nothing; a:custDash comes back as dot, algn is not kept, and
      // gradient and pattern lines come back solid without their colours (not compared here).
      auto* back = scope->GetFactory()->CreateShapeOutline(scope.get());
      back->ExtractFrom(&run.context, set);
      auto saved = back->SaveLine();
      auto* ln = sbind::cast<a::C_CT_LineProperties>(saved.get());
      if (x.fill == "noFill") {
        // Switched off: a:noFill, and the line's own width, cap, compound type, joins and ends.
        ASSERT_TRUE(ln);
        EXPECT_TRUE(ln->get_noFill());
        // Compared as text and without tolerance: the width passes through a float in points and
        // must still return to the same whole number of EMU.
        EXPECT_EQ(ln->get_w() ? std::to_string(*ln->get_w()) : "", x.w);
        EXPECT_EQ(WordOf(a::C_CT_LineProperties::kType, "cap", ln->get_cap()), x.cap);
        EXPECT_EQ(WordOf(a::C_CT_LineProperties::kType, "cmpd", ln->get_cmpd()), x.cmpd);
        EXPECT_EQ(!!ln->get_bevel(), x.bevel != "0");
        EXPECT_EQ(!!ln->get_round(), x.round != "0");
        EXPECT_EQ(!!ln->get_miter(), x.miter != "0");
        // An end is expected back when at least one of its three attributes was given. An
        // a:headEnd without attributes sets no property and so is not written again.
        EXPECT_EQ(!!ln->get_headEnd(), !x.headType.empty() || !x.headW.empty() || !x.headLen.empty());
        EXPECT_EQ(!!ln->get_tailEnd(), !x.tailType.empty() || !x.tailW.empty() || !x.tailLen.empty());
      } else if (!ln) {
        EXPECT_TRUE(x.w.empty() && x.cap.empty() && x.cmpd.empty() && x.prst.empty() && x.custDash == "0" &&
                    x.fill.empty() && join == std::nullopt && x.headType.empty() && x.tailType.empty());
      } else {
        EXPECT_EQ(ln->get_w() ? std::to_string(*ln->get_w()) : "", x.w);
        EXPECT_EQ(WordOf(a::C_CT_LineProperties::kType, "cap", ln->get_cap()), x.cap);
        EXPECT_EQ(WordOf(a::C_CT_LineProperties::kType, "cmpd", ln->get_cmpd()), x.cmpd);
        auto* prst = ln->get_prstDash();
        // A written line is expected to carry a:prstDash even if the source had no dash. Its val
        // is then absent, which WordOf turns into the "" expected below.
        ASSERT_TRUE(prst);
        EXPECT_EQ(WordOf(a::C_CT_PresetLineDashProperties::kType, "val", prst->get_val()),
                  !x.prst.empty() ? x.prst : x.custDash != "0" ? "dot" : "");
        EXPECT_EQ(!!ln->get_bevel(), x.bevel != "0");
        EXPECT_EQ(!!ln->get_round(), x.round != "0");
        EXPECT_EQ(!!ln->get_miter(), x.miter != "0");
        if (!x.lim.empty()) {
          EXPECT_NEAR(ln->get_miter()->get_lim().value_or(-1), std::stod(x.lim) / 100000.0, 1e-4);
        }
        // Gives "" both for a missing end element and for an end without the attribute, because
        // xmllint's reading does not tell these two cases apart either.
        auto end = [](const a::C_CT_LineEndProperties* e, const char* attr, std::optional<int> (a::C_CT_LineEndProperties::*get)() const) {
          return e ? WordOf(a::C_CT_LineEndProperties::kType, attr, (e->*get)()) : std::string();
        };
        EXPECT_EQ(end(ln->get_headEnd(), "type", &a::C_CT_LineEndProperties::get_type), x.headType);
        EXPECT_EQ(end(ln->get_headEnd(), "w", &a::C_CT_LineEndProperties::get_w), x.headW);
        EXPECT_EQ(end(ln->get_headEnd(), "len", &a::C_CT_LineEndProperties::get_len), x.headLen);
        EXPECT_EQ(end(ln->get_tailEnd(), "type", &a::C_CT_LineEndProperties::get_type), x.tailType);
        EXPECT_EQ(end(ln->get_tailEnd(), "w", &a::C_CT_LineEndProperties::get_w), x.tailW);
        EXPECT_EQ(end(ln->get_tailEnd(), "len", &a::C_CT_LineEndProperties::get_len), x.tailLen);
      }
      // Validates one line in seven (1, 8, 15 and so on), and only where something was written.
      if (ln && lines % 7 == 1) validator.Add(run.io, *ln, true);
    }
  }
  // Minimum counts, so that the test cannot pass on a corpus that is missing or mostly unread.
  EXPECT_GE(lines, 5000u);
  EXPECT_GE(parts, 1000u);
  EXPECT_LE(skippedParts, 5u);
  std::printf("%zu lines of %zu parts, %zu parts left out (mc:AlternateContent), %zu shadows\n", lines, parts, skippedParts, shadows);
  EXPECT_GE(shadows, 100u);
  validator.Check();
}

// A VML colour text as the writer gives it back: lower-case "#rrggbb", "#rgb" expanded, the names of
// the colour table as their hexadecimal values, scheme colours and unknown names as "#000000".
std::string NormalisedVmlColour(std::string t) {
  static const std::map<std::string, std::string> kNames = {
      {"aqua", "#00ffff"}, {"teal", "#008080"}, {"blue", "#0000ff"}, {"navy", "#000080"}, {"yellow", "#ffff00"},
      {"olive", "#808000"}, {"lime", "#00ff00"}, {"green", "#008000"}, {"fuchsia", "#ff00ff"}, {"purple", "#800080"},
      {"red", "#ff0000"}, {"maroon", "#800000"}, {"white", "#ffffff"}, {"gray", "#808080"}, {"silver", "#c0c0c0"},
      {"black", "#000000"}};
  // "#aBc" becomes "#aaBBcc" by doubling each digit, and then "#aabbcc". Longer forms are only put
  // in lower case.
  if (!t.empty() && t[0] == '#') {
    if (t.size() == 4) t = std::string{'#', t[1], t[1], t[2], t[2], t[3], t[3]};
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  }
  // The lookup is by exact spelling. "navy" gives "#000080", while "black [3213]", "[5]" and a
  // capitalised name such as "Red" are not in the table and give "#000000".
  auto it = kNames.find(t);
  return it == kNames.end() ? "#000000" : it->second;
}

double VmlNumber(const std::optional<std::u16string>& text, double fallback) {
  // A missing, an empty and an unreadable text all give the fallback.
  if (!text || text->empty()) return fallback;
  return sbind::utils::ParseVmlNumber(base::Utf16ToUtf8(*text)).value_or(fallback);
}

// Compares local names only, so a prefixed attribute matches too, and the first match wins. An
// attribute that is present but empty gives "", which differs from no value.
std::optional<std::string> Attribute(const sbind::Element* e, std::string_view local) {
  for (std::size_t i = 0; i < e->attribute_count(); ++i)
    if (e->attribute(i).local == local) return std::string(e->attribute(i).value);
  return std::nullopt;
}

TEST_F(OutlineCorpus, VmlFillsAndStrokesComeBack) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  Validator validator(shared);
  std::size_t drawings = 0, shapes = 0, fills = 0, strokes = 0;
  // One VML shape: read, apply, extract and write, against what its markup says.
  auto check = [&](const sbind::Element* shape, CScope* scope, const std::string& where) {
    const v::C_CT_Fill* vfill = nullptr;
    const v::C_CT_Stroke* vstroke = nullptr;
    // Looks at direct children only, so the fill of a shape nested in a group is not taken for the
    // group's own. If there are several, the last one counts.
    for (std::size_t i = 0; i < shape->node_count(); ++i) {
      if (auto* f = sbind::cast<v::C_CT_Fill>(shape->node(i)); f && shape->node(i)->local_name() == "fill") vfill = f;
      if (auto* s = sbind::cast<v::C_CT_Stroke>(shape->node(i)); s && shape->node(i)->local_name() == "stroke") vstroke = s;
    }
    const auto fillcolor = Attribute(shape, "fillcolor"), filled = Attribute(shape, "filled");
    const auto strokecolor = Attribute(shape, "strokecolor"), stroked = Attribute(shape, "stroked"),
               strokeweight = Attribute(shape, "strokeweight");
    // The caller passes in every element of the tree, and this is what picks out the shapes:
    // elements the binding has no type for, or with no fill or stroke markup, are neither compared
    // nor counted.
    if (!shape->type() || (!vfill && !vstroke && !fillcolor && !filled && !strokecolor && !stroked && !strokeweight)) return;
    ++shapes;
    SCOPED_TRACE(where);

    auto* fill = scope->GetFactory()->CreateShapeFill(scope);
    // Attributes are loaded before children, here and for the outline, because a child element
    // replaces what the shape's attributes say.
    fill->LoadVmlAttributes(shape);
    fill->LoadVmlChildren(shape);
    auto* outline = scope->GetFactory()->CreateShapeOutline(scope);
    outline->LoadVmlAttributes(shape);
    outline->LoadVmlChildren(shape);
    AttrSet set = run.NewSet();
    fill->ApplyTo(&run.context, set, {});
    outline->ApplyTo(&run.context, set, {});
    auto* fillBack = scope->GetFactory()->CreateShapeFill(scope);
    fillBack->ExtractFrom(&run.context, set);
    auto* outlineBack = scope->GetFactory()->CreateShapeOutline(scope);
    outlineBack->ExtractFrom(&run.context, set);
    auto writtenFill = fillBack->SaveVml();
    auto writtenStroke = outlineBack->SaveVml();
    if (writtenFill) validator.Add(run.io, *writtenFill, false);
    // A stroke is expected for each shape, even one without stroke markup, whereas a fill may have
    // nothing to write. A failed ASSERT in this lambda ends only the current shape; the loops that
    // call it go on.
    ASSERT_TRUE(writtenStroke);
    validator.Add(run.io, *writtenStroke, false);
    auto* wf = sbind::cast<v::C_CT_Fill>(writtenFill.get());
    auto* ws = sbind::cast<v::C_CT_Stroke>(writtenStroke.get());

    // The fill: a v:fill is applied after the shape's attributes, and its `on` (true when absent)
    // replaces "filled". A fill switched off is written as v:fill on="f" without colour.
    bool on = vfill ? vfill->get_on().value_or(1) != 0 : !filled || sbind::utils::ParseBool(*filled).value_or(true);
    std::optional<std::string> colour = fillcolor;
    if (vfill && vfill->get_color()) colour = base::Utf16ToUtf8(*vfill->get_color());
    const double opacity = vfill ? VmlNumber(vfill->get_opacity(), 1.0) : 1.0;
    if (!on) {
      ASSERT_TRUE(wf);
      EXPECT_EQ(wf->get_on(), 0);
      EXPECT_FALSE(wf->get_color());
      ++fills;
    } else if (colour) {
      ASSERT_TRUE(wf);
      EXPECT_EQ(base::Utf16ToUtf8(wf->get_color().value_or(u"")), NormalisedVmlColour(*colour));
      EXPECT_NEAR(VmlNumber(wf->get_opacity(), 1.0), opacity, 1e-3);
      EXPECT_EQ(WordOf(v::C_CT_Fill::kType, "type", wf->get_type()),
                vfill && vfill->get_type() ? WordOf(v::C_CT_Fill::kType, "type", vfill->get_type()) : "solid");
      ++fills;
    } else if (opacity == 1.0) {
      EXPECT_FALSE(wf);  // nothing of its own to write
    }

    // The stroke: v:stroke after the attributes; with the line on, its colour, weight, dash and
    // arrows come back.
    std::optional<bool> lineOn;
    if (stroked) lineOn = sbind::utils::ParseBool(*stroked);
    // Replaces "stroked" only when v:stroke states `on` itself. The fill differs: there a v:fill
    // without `on` already counts as switched on.
    if (vstroke && vstroke->get_on()) lineOn = *vstroke->get_on() != 0;
    ++strokes;
    EXPECT_EQ(ws->get_on(), lineOn.value_or(true) ? 1 : 0);
    // For a line switched off only `on` is compared; its colour, weight and arrows need not come
    // back.
    if (!lineOn.value_or(true)) return;
    std::optional<std::string> lineColour = strokecolor;
    if (vstroke && vstroke->get_color()) lineColour = base::Utf16ToUtf8(*vstroke->get_color());
    if (lineColour) {
      EXPECT_EQ(base::Utf16ToUtf8(ws->get_color().value_or(u"")), NormalisedVmlColour(*lineColour));
    }
    std::optional<std::string> weight = strokeweight;
    if (vstroke && vstroke->get_weight()) weight = base::Utf16ToUtf8(*vstroke->get_weight());
    if (weight) {
      ASSERT_TRUE(ws->get_weight());
      // Compared as parsed lengths, not as text, because the written weight may use another unit
      // than a source such as "1mm".
      EXPECT_NEAR(static_cast<double>(*sbind::utils::ParseVmlLength(base::Utf16ToUtf8(*ws->get_weight()))),
                  static_cast<double>(sbind::utils::ParseVmlLength(*weight).value_or(0)), 2);
    }
    if (!vstroke) return;
    if (auto d = vstroke->get_dashstyle()) {
      std::string lower = base::Utf16ToUtf8(*d);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      static const std::set<std::string> kNames = {"solid", "shortdash", "3 1", "shortdashdot", "shortdashdotdot", "1 1",
                                                   "dash", "longdash", "dashdot", "longdashdot", "longdashdotdot"};
      // Names are compared in lower case, and a name outside the list is expected as "solid":
      // "LongDashDot" comes back as "longdashdot", "dotted" as "solid".
      EXPECT_EQ(base::Utf16ToUtf8(ws->get_dashstyle().value_or(u"")), kNames.count(lower) ? lower : "solid");
    }
    const char* arrows[] = {"startarrow", "startarrowwidth", "startarrowlength", "endarrow", "endarrowwidth", "endarrowlength"};
    for (const char* attr : arrows) {
      auto want = Attribute(vstroke, attr), got = Attribute(ws, attr);
      // Absent and empty count as equal here, so an arrow attribute that the source lacks must not
      // be written with a value.
      EXPECT_EQ(got.value_or(""), want.value_or("")) << attr;
    }
  };
  for (const fs::path& file : Packages(shared)) {
    auto pkg = opc::zip_package(file);
    if (!pkg || !pkg->valid()) continue;
    for (opc::Part* part : pkg->parts()) {
      const std::u16string name = part->uri().str();
      // The length test comes first because size() - 4 would wrap round for a shorter name, and
      // substr would then throw.
      if (name.size() < 4 || name.substr(name.size() - 4) != u".vml") continue;
      ++drawings;
      auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(Bytes(part), "vml"));
      auto root = sbind::sax::vml_load_node_tree(run.io, nullptr, stream.get());
      ASSERT_TRUE(root) << base::Utf16ToUtf8(name);
      vlo::smart_pointer<CScope> scope;
      CScope::Create(scope, run.scope.get(), part, nullptr);
      // An explicit stack in place of recursion. The order of the visits does not matter, since
      // each shape is compared with its own markup alone.
      std::vector<const sbind::Element*> todo{root.get()};
      while (!todo.empty()) {
        const sbind::Element* shape = todo.back();
        todo.pop_back();
        for (std::size_t i = 0; i < shape->node_count(); ++i) todo.push_back(shape->node(i));
        check(shape, scope.get(), file.filename().string() + base::Utf16ToUtf8(name) + " " + std::string(shape->local_name()));
      }
    }
  }
  // An exact count, unlike the minimums elsewhere: adding or removing a package with VML drawings
  // in the corpus means changing it.
  EXPECT_EQ(drawings, 27u);
  const std::size_t fromCorpus = shapes;
  EXPECT_GE(fromCorpus, 27u);
  // The corpus's VML shapes are plain (lines and fills switched off): shapes written by hand add
  // colour names and forms, opacities, weights, dash names and arrows.
  const char* byHand[] = {
      "<v:shape fillcolor=\"#abc\" strokecolor=\"navy\" strokeweight=\"2.5pt\"><v:fill color=\"Red\" opacity=\"0.5\"/>"
      "<v:stroke dashstyle=\"LongDashDot\" startarrow=\"block\" startarrowwidth=\"wide\" endarrow=\"oval\" "
      "endarrowlength=\"short\" opacity=\"0.25\"/></v:shape>",
      "<v:shape fillcolor=\"#4F81BD\" stroked=\"t\" strokecolor=\"black [3213]\"><v:stroke weight=\"1mm\" dashstyle=\"3 1\"/></v:shape>",
      "<v:shape filled=\"t\" fillcolor=\"[5]\"><v:stroke dashstyle=\"dotted\" endarrow=\"classic\" endarrowwidth=\"narrow\"/></v:shape>",
      "<v:shape><v:fill type=\"gradient\" color=\"#ff0000\" color2=\"blue\" angle=\"-45\" o:opacity2=\"0.5\"/></v:shape>",
      "<v:shape><v:fill type=\"gradientRadial\" color=\"lime\" color2=\"#123\"/><v:stroke on=\"f\" color=\"red\"/></v:shape>",
      "<v:shape fillcolor=\"silver\" filled=\"f\" strokecolor=\"#ABCDEF\"/>",
  };
  for (const char* xml : byHand) {
    auto shape = dmltest::Parse<v::C_CT_Shape>(run.io, xml);
    check(shape.get(), run.scope.get(), xml);
  }
  // Each shape written by hand must get past the filter at the top of `check`. Otherwise it would
  // be skipped without a sign and its cases would go untested.
  EXPECT_EQ(shapes, fromCorpus + std::size(byHand));
  std::printf("%zu VML drawings, %zu shapes, %zu fills and %zu strokes compared\n", drawings, shapes, fills, strokes);
  validator.Check();
}

}  // namespace
