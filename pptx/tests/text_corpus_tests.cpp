// The text items against an independent reader (xmllint) over the shared corpus: every shape's text
// body of the slides and notes pages flattened into the editor's text, the attributes that runs and
// paragraphs state, and the masters' title and body styles merged into editor text styles.
#include <regex>
#include <sstream>

#include "pptx/tests/TextFixture.h"
#include "pptx/text/TextBody.h"
#include "pptx/text/TextParaProperties.h"
#include "pptx/text/TextStyles.h"

namespace fs = std::filesystem;
using namespace texttest;
using namespace textattr;

namespace {

// Load binds these URIs to the prefixes a and p in the xmllint shell. The XPath queries below
// depend on that binding, because an expression with an unbound prefix fails instead of matching
// nothing.
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string kP = "http://schemas.openxmlformats.org/presentationml/2006/main";

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, not an error, so the failure first shows when the text is parsed.
std::string ReadFile(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t c = s[i];
    // A high surrogate is joined with the low one after it, and ++i consumes that second unit:
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner
    // falls through to the three-byte form below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    else
      out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

/// The answers of an xmllint shell script, one group per "@@" marker.
std::vector<std::vector<std::string>> Xmllint(const std::string& script, const fs::path& dir, const fs::path& first) {
  const fs::path file = dir / "script.cmd";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before the command below reads it.
  std::ofstream(file) << script;
  const std::string out = vltest::RunCommand("xmllint --shell '" + first.string() + "' < '" + file.string() + "' 2>&1");
  std::vector<std::vector<std::string>> groups;
  // Prompts and error messages don't match this pattern. A query that fails therefore adds no
  // value and leaves its group short, which the size checks in the tests detect.
  static const std::regex kValue("Object is a (?:string|number) : ([^\n]*)");
  for (std::sregex_iterator it(out.begin(), out.end(), kValue), end; it != end; ++it) {
    const std::string v = (*it)[1];
    // The marker opens a group and is not stored itself. Values printed before the first marker
    // belong to no group and are dropped.
    if (v == "@@") groups.emplace_back();
    else if (!groups.empty()) groups.back().push_back(v);
  }
  return groups;
}

/// The shell's text with its "#XX" escapes of bytes outside ASCII turned back into bytes.
std::string Shown(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Two hex digits must follow the '#', and their value must be 0x80 or more. So "#C3#A9"
    // becomes the two bytes of one accented letter, while a literal "#12" in the text stays three
    // characters.
    if (s[i] == '#' && i + 2 < s.size() + 0 && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2])) && std::stoi(s.substr(i + 1, 2), nullptr, 16) >= 0x80) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

/// Our text against what the shell shows of it: all of it, or its first bytes and "...".
void ExpectShown(const std::string& ours, const std::string& shown) {
  // A long value arrives cut, so just its visible prefix can be compared. The comparison works on
  // bytes, so a cut in the middle of a multi-byte character does no harm.
  if (shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "...") == 0) {
    std::string raw = shown.substr(0, shown.size() - 3);
    // An escape cut by the shell is left out.
    const std::size_t hash = raw.rfind('#');
    // An escape needs three characters. In "ab#C" the hash is at 2 and 2 + 3 > 4, so the tail is
    // removed; in "ab#C3" 5 > 5 is false and the escape stays.
    if (hash != std::string::npos && hash + 3 > raw.size()) raw.resize(hash);
    const std::string value = Shown(raw);
    // If our text is shorter than the shown prefix, substr returns the whole of it and the
    // comparison fails, so missing text is still noticed.
    EXPECT_EQ(ours.substr(0, value.size()), value);
  } else {
    EXPECT_EQ(ours, Shown(shown));
  }
}

/// The first UTF-16 unit of a UTF-8 text, U+FFFD for a character beyond the 16-bit plane.
std::uint16_t FirstUnit(const std::string& s) {
  if (s.empty()) return 0;
  // Gives the six payload bits of a continuation byte, or 0 past the end, so a truncated sequence
  // never reads outside the string.
  const auto b = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) & 0x3F : 0; };
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return c;
  if (c < 0xE0) return static_cast<std::uint16_t>(((c & 0x1F) << 6) | b(1));
  // Example: the bullet E2 80 A2 gives (0x2 << 12) | (0x00 << 6) | 0x22 = 0x2022.
  if (c < 0xF0) return static_cast<std::uint16_t>(((c & 0x0F) << 12) | (b(1) << 6) | b(2));
  return 0xFFFD;
}

// Splits at the bars that the XPath concat calls insert. The result has at least n entries, the
// missing ones empty, so callers may index up to n - 1 without checking. A value that itself holds
// a bar would give more entries than n.
std::vector<std::string> Fields(const std::string& s, std::size_t n) {
  std::vector<std::string> f;
  std::stringstream ss(s + "|");
  for (std::string item; std::getline(ss, item, '|');) f.push_back(item);
  f.resize(std::max(f.size(), n));
  return f;
}

// The script head for one part: load it, register the prefixes for it, then print the marker, so
// that the answers that follow form a group of their own.
std::string Load(const fs::path& f) {
  return "load " + f.string() + "\nsetns a=" + kA + "\nsetns p=" + kP +
         "\nsetns mc=http://schemas.openxmlformats.org/markup-compatibility/2006\nxpath string('@@')\n";
}

// No value means that the attribute is absent or not numeric, which callers must tell apart from a
// stated 0. Numbers too large for a long end up here too, through the exception of std::stol.
std::optional<long> Number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  try {
    return std::stol(s);
  } catch (...) {
    return std::nullopt;
  }
}

/// The editor's alignment of an algn token.
int Alignment(const std::string& algn) {
  // Tokens other than these three, such as "just" and "dist", share the value 3. An empty string
  // would give 3 as well, so callers test for an absent attribute first.
  if (algn == "l") return 0;
  if (algn == "ctr") return 1;
  if (algn == "r") return 2;
  return 3;
}

// An index without an entry in the font table gives an empty name, which then fails the comparison
// with the face that the file states.
std::u16string FaceOf(CPFontTable* table, std::uint16_t index) {
  CHARFORMAT2W cf{};
  if (!table->FillCharFormatFace(index, cf)) return {};
  return std::u16string(cf.szFaceName);
}

template <typename T>
std::unique_ptr<T> ReadPart(TextRun& run, const fs::path& file) {
  // Creates the root element for the part's type and lets the SAX loader fill it from the file's
  // bytes. The caller owns the result; null means that the part did not load.
  auto e = run.Io()->Create<T>();
  const std::string text = ReadFile(file);
  auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(text, file.filename().string()));
  if (!sbind::sax::load_element_here(run.Io(), nullptr, s.get(), e.get())) return nullptr;
  return e;
}

// Walks depth first, a shape before its children, so the bodies come out in document order. That
// order lets bodies[i] be compared with (//p:txBody)[i + 1]. The pointers lead into the tree,
// whose root must outlive them.
void CollectBodies(const sbind::Element* e, std::vector<const mdml::C_CT_TextBody*>& out) {
  if (!e) return;
  if (const auto* sp = sbind::cast<pml::C_CT_Shape>(e))
    if (sp->get_txBody()) out.push_back(sp->get_txBody());
  for (std::size_t i = 0; i < e->node_count(); ++i) CollectBodies(e->node(i), out);
}

// For each package the test binds the parts and writes one query script for them, runs xmllint
// once, and then walks the answers in the order in which the queries were written. Adding,
// removing or moving a query means changing the indexes and the group size used in the comparison.
TEST(TextCorpus, BodiesRunsAndParagraphsAgreeWithXmllint) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  std::size_t bodies = 0, runsChecked = 0, parasChecked = 0;
  for (const fs::path& pkg : vltest::CorpusPackages(shared)) {
    SCOPED_TRACE(pkg.filename().string());
    const fs::path dir = vltest::TempDir("text-corpus") / pkg.stem();
    // Parts left from an earlier run would otherwise be listed below and counted as parts of this
    // package.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The quotes keep the wildcards away from the command shell, so that unzip matches them
    // against the names inside the archive.
    vltest::RunCommand("unzip -qq -o '" + pkg.string() + "' 'ppt/slides/*.xml' 'ppt/notesSlides/*.xml' -d '" + dir.string() + "' 2>&1");
    std::vector<fs::path> parts;
    for (const char* sub : {"ppt/slides", "ppt/notesSlides"})
      if (fs::exists(dir / sub))
        for (const auto& f : fs::directory_iterator(dir / sub))
          if (f.path().extension() == ".xml") parts.push_back(f.path());
    // Directory iteration has no defined order; sorting makes the script and the failure messages
    // the same from run to run.
    std::sort(parts.begin(), parts.end());
    if (parts.empty()) continue;

    TextRun run;
    struct Part {
      fs::path file;
      std::vector<const mdml::C_CT_TextBody*> bodies;
    };
    std::vector<Part> read;
    // Owns the roots of the parts until the comparison is over, since Part::bodies holds plain
    // pointers into these trees.
    std::vector<std::unique_ptr<sbind::Element>> keep;
    std::string script;
    for (const fs::path& f : parts) {
      std::unique_ptr<sbind::Element> root;
      // The folder decides the root type, because slides and notes pages have different root
      // elements.
      if (f.parent_path().filename() == "slides") root = ReadPart<pml::C_CT_Slide>(run, f);
      else root = ReadPart<pml::C_CT_NotesSlide>(run, f);
      if (!root) continue;
      Part part{f, {}};
      CollectBodies(root.get(), part.bodies);
      keep.push_back(std::move(root));
      // The part's first group gets two answers: the number of bodies inside mc:AlternateContent
      // and the number of bodies altogether.
      script += Load(f) + "xpath count(//mc:AlternateContent//p:txBody)\nxpath count(//p:txBody)\n";
      for (std::size_t i = 1; i <= part.bodies.size(); ++i) {
        const std::string b = "(//p:txBody)[" + std::to_string(i) + "]";
        auto q = [&](const std::string& expr) { script += "xpath " + expr + "\n"; };
        // Each body starts its own group of eleven answers: 0 counts, 1 text, 2 the shape of the
        // first paragraph, 3 to 8 two for each of three runs, 9 paragraph properties, 10 bullet
        // character.
        q("string('@@')");
        // Paragraphs, breaks, and text nodes outside a:t (the indentation of a pretty-printed part).
        q("concat(count(" + b + "/a:p),'|',count(" + b + "//a:br),'|',count(" + b + "//text()[not(parent::a:t)]))");
        // The length goes first because the shell may cut the text; the full length can then still
        // be checked.
        q("concat(string-length(" + b + "),'|',string(" + b + "))");
        // The first paragraph's runs when it holds runs only, and its paragraph properties.
        q("concat(count(" + b + "/a:p[1]/a:br|" + b + "/a:p[1]/a:fld),'|',count(" + b + "/a:p[1]/a:r))");
        // Runs that don't exist are queried too. They answer with empty strings, which keeps the
        // group at eleven answers whatever the number of runs.
        for (int k = 1; k <= 3; ++k) {
          const std::string r = b + "/a:p[1]/a:r[" + std::to_string(k) + "]/a:rPr";
          q("concat(string(" + r + "/@sz),'|',string(" + r + "/@b),'|',string(" + r + "/@i),'|',string(" + r +
            "/@u),'|',string(" + r + "/@strike))");
          q("string(" + r + "/a:latin/@typeface)");
        }
        const std::string pp = b + "/a:p[1]/a:pPr";
        // The leading count tells a paragraph without a:pPr from one whose a:pPr states none of
        // these attributes.
        q("concat(count(" + pp + "),'|',string(" + pp + "/@algn),'|',string(" + pp + "/@lvl),'|',string(" + pp +
          "/@marL),'|',string(" + pp + "/@indent),'|',string(" + pp + "/a:spcBef/a:spcPts/@val))");
        q("string(" + pp + "/a:buChar/@char)");
      }
      read.push_back(std::move(part));
    }
    if (read.empty()) continue;
    // The first part merely gives the shell a document to open with; the script loads each part
    // itself before querying it.
    const auto groups = Xmllint(script, dir, read.front().file);
    std::size_t g = 0;
    for (const Part& part : read) {
      SCOPED_TRACE(part.file.filename().string());
      ASSERT_LT(g, groups.size());
      const auto& head = groups[g++];
      ASSERT_EQ(head.size(), 2u);
      // With alternate content, the XPath positions and the bound bodies no longer correspond, so
      // this part's bodies are not compared.
      const bool alternate = head[0] != "0";
      if (!alternate) {
        EXPECT_EQ(head[1], std::to_string(part.bodies.size()));
      }
      // g advances in the loop header, so the continue below still steps over the body's group and
      // the next part finds its own head group.
      for (std::size_t i = 0; i < part.bodies.size(); ++i, ++g) {
        if (alternate) continue;  // the file's other branches hold bodies the binding does not choose
        ASSERT_LT(g, groups.size());
        const auto& a = groups[g];
        ASSERT_EQ(a.size(), 11u) << i;
        auto* body = new msoxie::TextBody(run.root);
        body->Load(part.bodies[i]);
        auto text = run.NewText();
        body->ApplyTo(text.get(), &run.context, nullptr, nullptr, nullptr);
        ++bodies;

        // The text: a:t of runs and fields in order, U+000B for a:br, U+000D between paragraphs.
        const auto counts = Fields(a[0], 3);
        const std::u16string& t = text->GetText();
        const long paragraphs = Number(counts[0]).value_or(0);
        // Paragraph marks separate and don't terminate: three paragraphs give two U+000D. The
        // maximum keeps a count of zero from expecting -1.
        EXPECT_EQ(std::count(t.begin(), t.end(), u'\r'), std::max(0L, paragraphs - 1)) << i;
        EXPECT_EQ(std::count(t.begin(), t.end(), u'\v'), Number(counts[1]).value_or(0)) << i;
        // The string value of a body includes stray text such as indentation, which the editor's
        // text leaves out, so the two are compared when there is none.
        if (counts[2] == "0") {
          std::u16string plain;
          for (char16_t c : t)
            if (c != u'\r' && c != u'\v') plain += c;
          std::size_t characters = 0;
          // XPath counts characters, the editor's text holds UTF-16 units. Leaving out low
          // surrogates counts a pair once.
          for (char16_t c : plain) characters += (c < 0xDC00 || c > 0xDFFF);
          // Splits at the first bar alone, not with Fields, because the text after it may hold
          // bars of its own.
          const std::size_t bar = a[1].find('|');
          ASSERT_NE(bar, std::string::npos);
          EXPECT_EQ(std::to_string(characters), a[1].substr(0, bar)) << i;
          // The shell shows line ends and tabs as spaces.
          std::string ours = Utf8(plain);
          std::replace(ours.begin(), ours.end(), '\n', ' ');
          std::replace(ours.begin(), ours.end(), '\t', ' ');
          ExpectShown(ours, a[1].substr(bar + 1));
        }

        // The runs of a first paragraph that holds runs only: what each a:rPr states.
        const auto shape = Fields(a[2], 2);
        if (shape[0] == "0") {
          // The script asked for three runs at most, so later runs have no answers to compare
          // with.
          const long n = std::min(3L, Number(shape[1]).value_or(0));
          for (long k = 0; k < n && static_cast<std::size_t>(k) < body->runs.size(); ++k) {
            const auto& rec = body->runs[static_cast<std::size_t>(k)];
            // An empty run covers no character, so no character run of the text can show its
            // attributes.
            if (rec.start >= rec.end) continue;
            CPCharAttr got;
            for (const CPCharRun& r : text->CharRuns())
              if (r.start <= rec.start && rec.start < r.end) got = r.attr;
            // Run k has its answers at 3 + 2k and 4 + 2k; for k = 2 these are 7 and 8, just before
            // the paragraph's answer at 9.
            const auto f = Fields(a[3 + 2 * k], 5);
            SCOPED_TRACE("body " + std::to_string(i) + " run " + std::to_string(k));
            ++runsChecked;
            // sz counts hundredths of a point and the record whole points, cut and not rounded:
            // 1850 gives 18.
            if (auto sz = Number(f[0])) {
              EXPECT_EQ(got.size, *sz / 100);
            }
            // effectMask says that an effect is stated, effects whether it is on. A b="0" must
            // therefore set the mask bit and leave the effect bit clear.
            auto flag = [&](const std::string& v, std::uint16_t bit) {
              if (v.empty()) return;
              EXPECT_TRUE(got.effectMask & bit);
              EXPECT_EQ((got.effects & bit) != 0, v == "1" || v == "true");
            };
            flag(f[1], kBold);
            flag(f[2], kItalic);
            if (!f[3].empty()) {
              EXPECT_EQ((got.effects & kUnderline) != 0, f[3] != "none");
            }
            if (!f[4].empty()) {
              EXPECT_EQ((got.effects & kStrike) != 0, f[4] != "noStrike");
            }
            const std::string& face = a[4 + 2 * k];
            // A face such as "+mn-lt" refers to the theme and is replaced by a real name on the
            // way in, so it can't be compared literally.
            if (!face.empty() && face[0] != '+') ExpectShown(Utf8(FaceOf(run.Fonts(), got.font)), face);
          }
        }
        // The first paragraph's own properties.
        const auto pp = Fields(a[9], 6);
        if (pp[0] != "0" && !text->ParaRuns().empty()) {
          SCOPED_TRACE("body " + std::to_string(i) + " paragraph 1");
          ++parasChecked;
          const CPParaAttr& p = text->ParaRuns()[0].attr;
          if (!pp[1].empty()) {
            EXPECT_EQ(p.alignment, Alignment(pp[1]));
          }
          EXPECT_EQ(p.level, Number(pp[2]).value_or(0));
          // Lengths round to the nearest master unit (halves away from zero).
          auto rounded = [](long n, long d) { return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d); };
          const long marL = Number(pp[3]).value_or(0);
          // The record counts 576 units to the inch, the file 914400 EMU: 342900 * 576 / 914400 =
          // 216. Values outside 16 bits are held at the limits.
          const long left = std::clamp(rounded(marL * 576, 914400), -32768L, 32767L);
          if (!pp[3].empty()) {
            EXPECT_EQ(p.leftMargin, left);
          }
          if (auto indent = Number(pp[4])) {
            // The file gives the indent relative to marL, the record from the same origin as the
            // left margin. With marL 342900 and indent -342900 the result is -216 + 216 = 0.
            EXPECT_EQ(p.indent, std::clamp(rounded(*indent * 576, 914400) + left, -32768L, 32767L));
          }
          if (auto spc = Number(pp[5])) {
            // spcPts counts hundredths of a point, 7200 to the inch: 600 gives 48 units. The
            // record stores it negative, which sets a fixed distance apart from a percentage.
            EXPECT_EQ(p.spaceBefore, -rounded(*spc * 576, 7200));
          }
          if (!a[10].empty()) {
            EXPECT_EQ(p.bulletChar, FirstUnit(Shown(a[10])));
          }
        }
      }
    }
  }
  std::cout << bodies << " bodies, " << runsChecked << " runs, " << parasChecked << " paragraphs checked\n";
  // Guards against an empty success: if parts stopped loading or were all skipped, the comparisons
  // above would simply not run.
  EXPECT_GT(bodies, 100u);
}

TEST(TextCorpus, MasterStylesAgreeWithXmllint) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  std::size_t levels = 0;
  for (const fs::path& pkg : vltest::CorpusPackages(shared)) {
    SCOPED_TRACE(pkg.filename().string());
    const fs::path dir = vltest::TempDir("text-masters") / pkg.stem();
    fs::remove_all(dir);
    fs::create_directories(dir);
    vltest::RunCommand("unzip -qq -o '" + pkg.string() + "' 'ppt/slideMasters/*.xml' -d '" + dir.string() + "' 2>&1");
    if (!fs::exists(dir / "ppt/slideMasters")) continue;
    std::vector<fs::path> masters;
    for (const auto& f : fs::directory_iterator(dir / "ppt/slideMasters"))
      if (f.path().extension() == ".xml") masters.push_back(f.path());
    std::sort(masters.begin(), masters.end());
    const char* kinds[] = {"titleStyle", "bodyStyle"};
    std::string script;
    for (const fs::path& m : masters) {
      script += Load(m);
      for (const char* kind : kinds)
        for (int l = 1; l <= 5; ++l) {
          // Ten queries for each master, title levels 1 to 5 and then body levels 1 to 5. The
          // comparison finds them again at k * 5 + l.
          const std::string v = std::string("//p:txStyles/p:") + kind + "/a:lvl" + std::to_string(l) + "pPr";
          script += "xpath concat(count(" + v + "),'|',string(" + v + "/a:defRPr/@sz),'|',string(" + v +
                    "/a:defRPr/@b),'|',string(" + v + "/@algn),'|',string(" + v + "/a:buChar/@char),'|',count(" + v + "/a:buNone))\n";
        }
    }
    if (masters.empty()) continue;
    const auto groups = Xmllint(script, dir, masters.front());
    // A master that fails to answer must not shift the later ones, so the number of groups has to
    // match before they are used by index.
    ASSERT_EQ(groups.size(), masters.size());
    for (std::size_t m = 0; m < masters.size(); ++m) {
      SCOPED_TRACE(masters[m].filename().string());
      ASSERT_EQ(groups[m].size(), 10u);
      TextRun run;
      auto master = ReadPart<pml::C_CT_SlideMaster>(run, masters[m]);
      ASSERT_TRUE(master);
      const pml::C_CT_SlideMasterTextStyles* styles = master->get_txStyles();
      for (int k = 0; k < 2; ++k) {
        auto style = run.NewStyle(k);
        auto* item = new msoxie::TextStyles(run.root);
        // A master without p:txStyles passes null here. Its queries counted zero levels, so the
        // loop below then skips all five.
        item->Load(styles ? (k == 0 ? styles->get_titleStyle() : styles->get_bodyStyle()) : nullptr);
        item->ApplyTo(style.get(), &run.context, true);
        for (int l = 0; l < 5; ++l) {
          const auto f = Fields(groups[m][static_cast<std::size_t>(k * 5 + l)], 6);
          if (f[0] == "0") continue;
          ++levels;
          CPCharAttr c;
          CPParaAttr p;
          style->GetLevelCharAttr(l, c);
          style->GetLevelParaAttr(l, p);
          SCOPED_TRACE(std::string(kinds[k]) + " level " + std::to_string(l + 1));
          // ApplyTo was called with true, so a level that states no sz is expected at 18 and not
          // at the size that the new style had before.
          EXPECT_EQ(c.size, Number(f[1]) ? *Number(f[1]) / 100 : 18);
          if (!f[2].empty()) {
            EXPECT_EQ((c.effects & kBold) != 0, f[2] == "1" || f[2] == "true");
          }
          if (!f[3].empty()) {
            EXPECT_EQ(p.alignment, Alignment(f[3]));
          }
          if (!f[4].empty()) {
            EXPECT_EQ(p.bulletChar, FirstUnit(Shown(f[4])));
          }
          if (f[5] != "0") {
            // a:buNone has to clear the flags, including any that the editor style had before the
            // merge.
            EXPECT_EQ(p.bulletFlags, 0);
          }
        }
      }
    }
  }
  std::cout << levels << " master style levels checked\n";
  EXPECT_GT(levels, 100u);
}

}  // namespace
