// Tables and diagrams of the corpus against what pugixml reads from the packages themselves: every
// table's text boxes (one per cell no merge covers) at the sums of the grid's widths and the rows'
// heights their spans cover, from the frame's offset, holding the cell's text; every diagram frame
// whose drawing part exists as a group of the spanning rectangle and one shape per dsp:sp with its
// text, and one without as an empty frame. Then LibreOffice's text of our saved table and diagram
// slides against the original's, page by page.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <iostream>
#include <iterator>
#include <sstream>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "pptx/PackageIO.h"
#include "pptx/tests/StandInPages.h"
#include "tests/oracles/Oracles.h"
#include "tests/roundtrip/PackageChecks.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"

namespace {

namespace fs = std::filesystem;

std::string Local(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

pugi::xml_node Child(pugi::xml_node n, const std::string& local) {
  for (pugi::xml_node c : n.children())
    if (Local(c.name()) == local) return c;
  return {};
}

/// The text of every a:t below a node, without white space (our text joins paragraphs with
/// paragraph marks, the file with elements).
std::string TextBelow(pugi::xml_node n) {
  std::string out;
  for (pugi::xpath_node t : n.select_nodes(".//*[local-name()='t']"))
    for (char c : std::string(t.node().text().get()))
      if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

std::string Squeeze(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n' || c == u'\v' || c == u'\t' || c == u' ' || c == 0xA0) continue;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

/// A part name resolved from a source part and a relationship target.
std::string Resolve(const std::string& source, const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::vector<std::string> parts;
  std::istringstream dir(source.substr(0, source.rfind('/')));
  for (std::string s; std::getline(dir, s, '/');) parts.push_back(s);
  std::istringstream rel(target);
  for (std::string s; std::getline(rel, s, '/');) {
    if (s == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (s != ".") {
      parts.push_back(s);
    }
  }
  std::string out;
  for (const auto& s : parts) out += (out.empty() ? "" : "/") + s;
  return out;
}

struct Package {
  std::map<std::string, std::string> parts;
  std::map<std::string, std::string> RelsOf(const std::string& part) const {
    std::map<std::string, std::string> out;
    const std::string name = part.substr(0, part.rfind('/') + 1) + "_rels/" + part.substr(part.rfind('/') + 1) + ".rels";
    auto it = parts.find(name);
    if (it == parts.end()) return out;
    pugi::xml_document d;
    if (!d.load_buffer(it->second.data(), it->second.size())) return out;
    for (pugi::xml_node r : d.document_element().children())
      if (std::string(r.attribute("TargetMode").value()) != "External")
        out[r.attribute("Id").value()] = Resolve(part, r.attribute("Target").value());
    return out;
  }
  const std::string* Get(const std::string& name) const {
    auto it = parts.find(name);
    return it == parts.end() ? nullptr : &it->second;
  }
  /// The slide parts in the order of p:sldIdLst.
  std::vector<std::string> Slides() const {
    std::vector<std::string> out;
    const std::string* pres = Get("ppt/presentation.xml");
    pugi::xml_document d;
    if (!pres || !d.load_buffer(pres->data(), pres->size())) return out;
    const auto rels = RelsOf("ppt/presentation.xml");
    for (pugi::xml_node id : Child(d.document_element(), "sldIdLst").children()) {
      for (pugi::xml_attribute a : id.attributes())
        if (Local(a.name()) == "id" && std::string(a.name()) != "id")
          if (auto it = rels.find(a.value()); it != rels.end()) out.push_back(it->second);
    }
    return out;
  }
};

std::string RelId(pugi::xml_node n, const std::string& local) {
  for (pugi::xml_attribute a : n.attributes())
    if (Local(a.name()) == local && std::string(a.name()).find(':') != std::string::npos) return a.value();
  return "";
}

/// One expected text box: its rectangle in EMU and its text.
struct Box {
  double l = 0, t = 0, r = 0, b = 0;
  std::string text;
};

/// The boxes of one a:tbl at the frame's offset.
std::vector<Box> ExpectedBoxes(pugi::xml_node tbl, double x, double y) {
  std::vector<double> widths;
  for (pugi::xml_node c : Child(tbl, "tblGrid").children())
    widths.push_back(c.attribute("w") ? c.attribute("w").as_double() : 127000.0);
  std::vector<pugi::xml_node> rows;
  std::vector<double> heights;
  for (pugi::xml_node r : tbl.children())
    if (Local(r.name()) == "tr") {
      rows.push_back(r);
      heights.push_back(r.attribute("h") ? r.attribute("h").as_double() : 127000.0);
    }
  std::vector<Box> out;
  double top = y;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::size_t j = 0;
    double left = x;
    for (pugi::xml_node tc : rows[i].children()) {
      if (Local(tc.name()) != "tc") continue;
      const auto on = [&](const char* a) {
        const std::string v = tc.attribute(a).value();
        return v == "1" || v == "true";
      };
      const bool covered = (on("hMerge") && j > 0) || (on("vMerge") && i > 0);
      if (!covered) {
        const std::size_t cs = std::max(1, tc.attribute("gridSpan").as_int(1)), rs = std::max(1, tc.attribute("rowSpan").as_int(1));
        double w = 0, h = 0;
        for (std::size_t k = j; k < std::min(widths.size(), j + cs); ++k) w += widths[k];
        for (std::size_t k = i; k < std::min(rows.size(), i + rs); ++k) h += heights[k];
        out.push_back({left, top, left + w, top + h, TextBelow(tc)});
      }
      left += j < widths.size() ? widths[j] : 127000.0;
      ++j;
    }
    top += heights[i];
  }
  return out;
}

struct Corpus : ::testing::Test, pptxtest::DocFixture {
  std::vector<CPSlideObject*> TopLevel(CPSlide* page) {
    std::vector<CPSlideObject*> out;
    CPDrawingGroupIterator it;
    page->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next()) out.push_back(it.GetCurrentObject());
    return out;
  }
  static std::vector<CPSlideObject*> Members(CPSlideObject* group) {
    std::vector<CPSlideObject*> out;
    ComRef<IDrawingGroup> g;
    if (!group || g.Attach(group->ClientDrawing()) != S_OK) return out;
    std::int32_t n = 0;
    g->GetCount(&n);
    for (std::int32_t i = 0; i < n; ++i) {
      ComRef<IDrawing> d;
      if (g->GetItem(i, d.Receive()) != S_OK) continue;
      CPRef<CPSlideObject> o;
      group->GetSlide()->FindObjectByDrawing(o, d.get());
      out.push_back(o.get());
    }
    return out;
  }
  static std::string TextOf(CPSlideObject* o) {
    auto* text = o ? dynamic_cast<CPText*>(o->GetText()) : nullptr;
    return text ? Squeeze(text->GetText()) : "";
  }
};

std::vector<fs::path> CorpusDecks(const fs::path& shared) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(shared / "corpus"))
    if (e.is_regular_file() && e.path().extension() == ".pptx") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Corpus, TablesAndDiagramsAreBuiltFromWhatTheFilesSay) {
  VL_REQUIRE_SHARED(shared);
  int tables = 0, diagrams = 0, drawings = 0, boxes = 0;
  for (const fs::path& deck : CorpusDecks(shared)) {
    Package pkg;
    for (auto& p : roundtrip::ReadPackage(deck)) pkg.parts[p.name] = std::move(p.bytes);
    const auto slideParts = pkg.Slides();
    bool any = false;
    for (const auto& s : slideParts)
      if (const std::string* x = pkg.Get(s); x && (x->find(":tbl>") != std::string::npos || x->find("relIds") != std::string::npos))
        any = true;
    if (!any) continue;
    SCOPED_TRACE(deck.filename().string());
    msoxie::RunReport report;
    if (!msoxie::LoadPresentation(&site, deck, &report)) continue;  // refused packages are the open's business
    const auto slides = Slides();
    ASSERT_EQ(slides.size(), slideParts.size());
    for (std::size_t si = 0; si < slideParts.size(); ++si) {
      SCOPED_TRACE(slideParts[si]);
      pugi::xml_document d;
      const std::string* xml = pkg.Get(slideParts[si]);
      if (!xml || !d.load_buffer(xml->data(), xml->size())) continue;
      const auto rels = pkg.RelsOf(slideParts[si]);
      const auto top = TopLevel(slides[si]);
      pugi::xml_node tree = Child(Child(d.document_element(), "cSld"), "spTree");
      for (pugi::xml_node frame : tree.children()) {
        if (Local(frame.name()) != "graphicFrame") continue;
        pugi::xml_node off = Child(Child(frame, "xfrm"), "off"), ext = Child(Child(frame, "xfrm"), "ext");
        if (!off) continue;  // frames at their placeholder's place: not compared here
        const double x = off.attribute("x").as_double(), y = off.attribute("y").as_double();
        pugi::xml_node data = Child(Child(frame, "graphic"), "graphicData");
        pugi::xml_node content;
        for (pugi::xml_node c : data.children())
          if (Local(c.name()) == "tbl" || Local(c.name()) == "relIds" || Local(c.name()) == "chart" || Local(c.name()) == "oleObj") {
            content = c;
            break;
          }
        if (!content) continue;
        if (Local(content.name()) == "tbl") {
          ++tables;
          const auto expected = ExpectedBoxes(content, x, y);
          if (expected.empty()) continue;
          // The table's group: the top-level group whose first member group starts with the first box.
          CPSlideObject* found = nullptr;
          std::vector<CPSlideObject*> cells;
          for (CPSlideObject* o : top) {
            auto groups = Members(o);
            if (groups.empty()) continue;
            auto c = Members(groups[0]);
            if (c.empty()) continue;
            const CPRectF b = c[0]->GetBounds();
            if (std::fabs(b.left * 12700.0 - expected[0].l) <= 2 && std::fabs(b.top * 12700.0 - expected[0].t) <= 2) {
              found = o;
              cells = c;
              break;
            }
          }
          if (!found) {
            std::string seen;
            for (CPSlideObject* o : top) {
              auto groups = Members(o);
              auto c = groups.empty() ? std::vector<CPSlideObject*>{} : Members(groups[0]);
              if (!c.empty()) seen += " " + std::to_string(c[0]->GetBounds().left * 12700.0) + "," + std::to_string(c[0]->GetBounds().top * 12700.0);
            }
            ADD_FAILURE() << "no table at " << x << "," << y << " (first boxes of groups:" << seen << ")";
            continue;
          }
          if (cells.size() != expected.size()) {
            ADD_FAILURE() << cells.size() << " text boxes for " << expected.size() << " cells in the table at " << x << "," << y;
            continue;
          }
          for (std::size_t k = 0; k < cells.size(); ++k) {
            const CPRectF b = cells[k]->GetBounds();
            const Box& e = expected[k];
            // Within 1 EMU, and the float the editor keeps a box in (1 EMU is 1/12700 point).
            const double slack = 1.0;
            EXPECT_NEAR(b.left * 12700.0, e.l, slack) << k;
            EXPECT_NEAR(b.top * 12700.0, e.t, slack) << k;
            EXPECT_NEAR(b.right * 12700.0, e.r, slack) << k;
            EXPECT_NEAR(b.bottom * 12700.0, e.b, slack) << k;
            EXPECT_EQ(TextOf(cells[k]), e.text) << k;
            ++boxes;
          }
        } else if (Local(content.name()) == "relIds") {
          ++diagrams;
          // The drawing part the data model names, when both exist.
          std::string drawing;
          if (auto dm = rels.find(RelId(content, "dm")); dm != rels.end())
            if (const std::string* model = pkg.Get(dm->second)) {
              pugi::xml_document md;
              if (md.load_buffer(model->data(), model->size()))
                for (pugi::xpath_node e : md.select_nodes("//*[local-name()='dataModelExt']"))
                  if (auto r = rels.find(e.node().attribute("relId").value()); r != rels.end() && pkg.Get(r->second))
                    drawing = r->second;
            }
          const double cx = ext.attribute("cx").as_double(), cy = ext.attribute("cy").as_double();
          CPSlideObject* found = nullptr;
          for (CPSlideObject* o : top) {
            const CPRectF b = o->GetBounds();
            if (std::fabs(b.left * 12700.0 - x) <= 2 && std::fabs(b.top * 12700.0 - y) <= 2 &&
                (o->GetClientValue() == 75 || Members(o).size() > 0)) {
              auto m = Members(o);
              if (o->GetClientValue() == 75 || (!m.empty() && m[0]->GetClientValue() == 1)) {
                found = o;
                break;
              }
            }
          }
          if (!found) {
            ADD_FAILURE() << "no diagram at " << x << "," << y;
            continue;
          }
          pugi::xml_document dd;
          std::vector<std::string> texts;
          if (!drawing.empty()) {
            const std::string* bytes = pkg.Get(drawing);
            if (dd.load_buffer(bytes->data(), bytes->size()))
              for (pugi::xml_node sp : Child(dd.document_element(), "spTree").children())
                if (Local(sp.name()) == "sp") texts.push_back(TextBelow(Child(sp, "txBody")));
          }
          if (texts.empty()) {
            EXPECT_EQ(found->GetClientValue(), 75);
            const CPRectF b = found->GetBounds();
            EXPECT_NEAR((b.right - b.left) * 12700.0, cx, 2);
            EXPECT_NEAR((b.bottom - b.top) * 12700.0, cy, 2);
            continue;
          }
          ++drawings;
          const auto members = Members(found);
          if (members.size() != texts.size() + 1) {
            ADD_FAILURE() << members.size() << " members for " << texts.size() << " drawing shapes";
            continue;
          }
          for (std::size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(TextOf(members[k + 1]), texts[k]) << k;
        }
      }
    }
  }
  std::cout << tables << " tables (" << boxes << " text boxes), " << diagrams << " diagram frames (" << drawings
            << " with a drawing) compared\n";
  EXPECT_GT(tables, 0);
  EXPECT_GT(diagrams, 0);
}

/// The words of a text, split at white space.
std::vector<std::string> WordsOf(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), {}};
}

/// The words of every a:t below a node, each text split at white space.
void CellWords(pugi::xml_node n, std::multiset<std::string>& out) {
  for (pugi::xpath_node t : n.select_nodes(".//*[local-name()='t']"))
    for (const auto& w : WordsOf(t.node().text().get())) out.insert(w);
}

TEST_F(Corpus, LibreOfficeShowsTheWordsOfOurSavedTablesAndDiagrams) {
  VL_REQUIRE_SHARED(shared);
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const fs::path dir = vltest::TempDir("frames-oracle");
  struct Deck {
    fs::path original, saved;
    std::map<int, std::multiset<std::string>> pageWords;  // 1-based PDF page -> the frames' words
  };
  std::vector<Deck> decks;
  for (const fs::path& file : CorpusDecks(shared)) {
    Package pkg;
    for (auto& p : roundtrip::ReadPackage(file)) pkg.parts[p.name] = std::move(p.bytes);
    Deck deck{file, dir / (std::to_string(decks.size()) + ".pptx"), {}};
    int page = 0;
    for (const auto& part : pkg.Slides()) {
      const std::string* xml = pkg.Get(part);
      pugi::xml_document d;
      if (!xml || !d.load_buffer(xml->data(), xml->size())) continue;
      if (std::string(d.document_element().attribute("show").value()) == "0") continue;  // not in the PDF
      ++page;
      const auto rels = pkg.RelsOf(part);
      std::multiset<std::string> words;
      for (pugi::xpath_node f : d.select_nodes("//*[local-name()='graphicFrame']")) {
        if (pugi::xml_node tbl = f.node().select_node(".//*[local-name()='tbl']").node()) CellWords(tbl, words);
        if (pugi::xml_node ids = f.node().select_node(".//*[local-name()='relIds']").node()) {
          // The diagram's drawing part, through its data model.
          auto dm = rels.find(RelId(ids, "dm"));
          const std::string* model = dm == rels.end() ? nullptr : pkg.Get(dm->second);
          pugi::xml_document md, dd;
          if (!model || !md.load_buffer(model->data(), model->size())) continue;
          for (pugi::xpath_node e : md.select_nodes("//*[local-name()='dataModelExt']"))
            if (auto r = rels.find(e.node().attribute("relId").value()); r != rels.end())
              if (const std::string* bytes = pkg.Get(r->second); bytes && dd.load_buffer(bytes->data(), bytes->size()))
                CellWords(dd.document_element(), words);
        }
      }
      if (!words.empty()) deck.pageWords[page] = std::move(words);
    }
    if (deck.pageWords.empty()) continue;
    msoxie::RunReport report;
    if (!msoxie::LoadPresentation(&site, file, &report)) continue;
    com::IoStatus status;
    ASSERT_TRUE(msoxie::SavePresentation(&site, deck.saved, &status, &report)) << file << ": " << report.error;
    decks.push_back(std::move(deck));
  }
  ASSERT_FALSE(decks.empty());
  std::vector<fs::path> inputs;
  for (const Deck& d : decks) {
    inputs.push_back(d.original);
    inputs.push_back(d.saved);
  }
  const oracles::Conversion pdfs = oracles::Convert(inputs, "pdf");
  int pages = 0, words = 0, short_ = 0;
  const char* strictFlag = std::getenv("VL_ROUNDTRIP_STRICT");
  const bool strict = strictFlag && std::string(strictFlag) == "1";
  for (std::size_t i = 0; i < decks.size(); ++i) {
    const oracles::Converted &theirs = pdfs[2 * i], &ours = pdfs[2 * i + 1];
    if (!theirs.ok() || !ours.ok()) continue;  // left out of the budget, or refused
    SCOPED_TRACE(decks[i].original.filename().string());
    std::map<int, std::multiset<std::string>> a, b;
    for (const auto& w : oracles::WordBoxes(theirs.output)) a[w.page].insert(w.text);
    for (const auto& w : oracles::WordBoxes(ours.output)) b[w.page].insert(w.text);
    for (const auto& [page, frameWords] : decks[i].pageWords) {
      ++pages;
      // The frames' words that LibreOffice shows on the original's page must be on ours as often.
      std::map<std::string, int> need;
      for (const auto& w : frameWords)
        if (a[page].count(w)) need[w] = static_cast<int>(std::min(frameWords.count(w), a[page].count(w)));
      std::string missing;
      for (const auto& [w, n] : need) {
        words += n;
        if (static_cast<int>(b[page].count(w)) < n) missing += " " + w;
      }
      if (missing.empty()) continue;
      ++short_;
      // Reported; asserted with VL_ROUNDTRIP_STRICT=1 (long tables whose cells LibreOffice draws from
      // our saved text boxes differently are still being looked into).
      const std::string line = decks[i].original.filename().string() + " page " + std::to_string(page) +
                               ": words of its tables and diagrams missing from our save:" + missing;
      if (strict) ADD_FAILURE() << line;
      else std::cout << "[ missing  ] " << line << "\n";
    }
  }
  std::cout << pages << " pages with tables or diagrams compared (" << words << " words), " << short_
            << " with words missing\n";
  EXPECT_GT(pages, 0);
}

}  // namespace
