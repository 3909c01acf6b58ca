// Tables and diagrams of the corpus against what pugixml reads from the packages themselves: every
// table's text boxes (one per cell no merge covers) at the sums of the grid's widths and the rows'
// heights their spans cover (rows as high as the file says, or higher where their text needs it),
// from the frame's offset, holding the cell's text; every diagram frame whose drawing part exists as
// a group of the spanning rectangle and one shape per dsp:sp with its text, one without as an empty
// frame, and every drawing part of the corpus accounted for. Then LibreOffice's text of our saved
// table and diagram slides against the original's, and its renderings of cells and border sides,
// page by page, against a list of pages that still differ for known causes.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <QImage>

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
  std::size_t row = 0, rows = 1;  // the first row the box covers and how many
  bool body = false;               // the cell has a text body (an empty paragraph is a line high too)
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
        out.push_back({left, top, left + w, top + h, TextBelow(tc), i, std::min(rows.size(), i + rs) - i,
                       static_cast<bool>(Child(tc, "txBody"))});
      }
      left += j < widths.size() ? widths[j] : 127000.0;
      ++j;
    }
    top += heights[i];
  }
  return out;
}

/// The file's row heights in EMU (10 points for a missing one).
std::vector<double> RowHeights(pugi::xml_node tbl) {
  std::vector<double> out;
  for (pugi::xml_node r : tbl.children())
    if (Local(r.name()) == "tr") out.push_back(r.attribute("h") ? r.attribute("h").as_double() : 127000.0);
  return out;
}

/// The heights of the rows as our text boxes show them (rows grow to their text, so a row may be
/// taller than the file says): each row from its first box's top to the next row's, the last to
/// the lowest bottom; a row no box starts in keeps the file's height.
std::vector<double> OurRowHeights(const std::vector<Box>& expected, const std::vector<CPRectF>& ours,
                                  const std::vector<double>& file, double y) {
  const std::size_t n = file.size();
  std::vector<double> tops(n + 1, std::nan(""));
  double bottom = y;
  for (std::size_t k = 0; k < expected.size() && k < ours.size(); ++k) {
    const double t = ours[k].top * 12700.0;
    if (expected[k].row < n && (std::isnan(tops[expected[k].row]) || t < tops[expected[k].row])) tops[expected[k].row] = t;
    bottom = std::max(bottom, static_cast<double>(ours[k].bottom) * 12700.0);
  }
  tops[n] = bottom;
  std::vector<double> out = file;
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isnan(tops[i]) && !std::isnan(tops[i + 1])) out[i] = tops[i + 1] - tops[i];
  return out;
}

/// The boxes laid out again on the given row heights.
std::vector<Box> OnRows(std::vector<Box> boxes, const std::vector<double>& heights, double y) {
  std::vector<double> tops(heights.size() + 1, y);
  for (std::size_t i = 0; i < heights.size(); ++i) tops[i + 1] = tops[i] + heights[i];
  for (Box& b : boxes) {
    b.t = tops[std::min(b.row, heights.size())];
    b.b = tops[std::min(b.row + b.rows, heights.size())];
  }
  return boxes;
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
  /// The text boxes of the table whose boxes are expected: the cells group of the top-level group
  /// whose first member group starts with the first box; nothing when there is none.
  static std::vector<CPSlideObject*> TableCells(const std::vector<CPSlideObject*>& top, const std::vector<Box>& expected) {
    if (expected.empty()) return {};
    for (CPSlideObject* o : top) {
      auto groups = Members(o);
      if (groups.empty()) continue;
      auto c = Members(groups[0]);
      if (c.empty() || !c[0]) continue;
      const CPRectF b = c[0]->GetBounds();
      if (std::fabs(b.left * 12700.0 - expected[0].l) <= 2 && std::fabs(b.top * 12700.0 - expected[0].t) <= 2) return c;
    }
    return {};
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
  int tables = 0, diagrams = 0, drawings = 0, boxes = 0, grownRows = 0;
  // Diagram drawing parts: all of them, those a data model names, those compared with their shapes
  // and those without shapes compared as empty frames.
  std::set<std::string> drawingParts, named, comparedDrawings, emptyDrawings;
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
    // The package's diagram drawing parts, and those that a data model of some slide names.
    for (const auto& [name, bytes] : pkg.parts)
      if (name.rfind("ppt/diagrams/drawing", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
        drawingParts.insert(deck.filename().string() + "/" + name);
    for (const auto& [name, bytes] : pkg.parts) {
      if (name.rfind("ppt/slides/slide", 0) != 0 || name.find("_rels") != std::string::npos) continue;
      const auto rels = pkg.RelsOf(name);
      for (const auto& [id, target] : rels) {
        const std::string* model = target.rfind("ppt/diagrams/data", 0) == 0 ? pkg.Get(target) : nullptr;
        pugi::xml_document md;
        if (!model || !md.load_buffer(model->data(), model->size())) continue;
        for (pugi::xpath_node e : md.select_nodes("//*[local-name()='dataModelExt']"))
          if (auto r = rels.find(e.node().attribute("relId").value()); r != rels.end())
            named.insert(deck.filename().string() + "/" + r->second);
      }
    }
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
          std::vector<CPSlideObject*> cells = TableCells(top, expected);
          CPSlideObject* found = cells.empty() ? nullptr : cells[0];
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
          // Rows are as high as the file says, or higher where their text needs it.
          std::vector<CPRectF> bounds;
          for (CPSlideObject* c : cells) bounds.push_back(c->GetBounds());
          const std::vector<double> file = RowHeights(content), heights = OurRowHeights(expected, bounds, file, y);
          for (std::size_t i = 0; i < file.size(); ++i) {
            EXPECT_GE(heights[i], file[i] - 1.0) << "row " << i;
            if (heights[i] <= file[i] + 1.0) continue;
            ++grownRows;
            bool text = false;
            for (const Box& e : expected)
              if (e.row + e.rows - 1 == i && e.body) text = true;
            EXPECT_TRUE(text) << "row " << i << " grew to " << heights[i] << " EMU from " << file[i] << " without a text body";
          }
          const std::vector<Box> grown = OnRows(expected, heights, y);
          for (std::size_t k = 0; k < cells.size(); ++k) {
            const CPRectF b = cells[k]->GetBounds();
            const Box& e = grown[k];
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
          const std::string drawingKey = deck.filename().string() + "/" + drawing;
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
            if (!drawing.empty()) emptyDrawings.insert(drawingKey);  // a drawing without shapes: an empty frame too
            EXPECT_EQ(found->GetClientValue(), 75);
            const CPRectF b = found->GetBounds();
            EXPECT_NEAR((b.right - b.left) * 12700.0, cx, 2);
            EXPECT_NEAR((b.bottom - b.top) * 12700.0, cy, 2);
            continue;
          }
          ++drawings;
          comparedDrawings.insert(drawingKey);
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
  std::cout << tables << " tables (" << boxes << " text boxes, " << grownRows << " rows grown to their text), " << diagrams << " diagram frames (" << drawings
            << " with a drawing) compared\n";
  // Every drawing part is accounted for: reached through its frame's data model (and compared
  // above, with its shapes or as the empty frame of a drawing without shapes), or named by no data
  // model at all (a part nothing leads to is not the diagram's drawing).
  int orphans = 0;
  for (const std::string& part : drawingParts) {
    if (comparedDrawings.count(part) || emptyDrawings.count(part)) continue;
    EXPECT_FALSE(named.count(part)) << part << ": named by a data model, but no frame reached it";
    ++orphans;
  }
  std::cout << drawingParts.size() << " diagram drawing parts: " << comparedDrawings.size() << " compared shape by shape, "
            << emptyDrawings.size() << " without shapes (an empty frame), " << orphans << " named by no data model\n";
  EXPECT_EQ(comparedDrawings.size() + emptyDrawings.size() + static_cast<std::size_t>(orphans), drawingParts.size());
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

/// Pages whose LibreOffice comparison still differs for causes outside the reading of tables and
/// diagrams, and why. Every other page must agree; a listed page that agrees is reported so that
/// it can leave the list.
struct Known {
  const char* deck;
  int page;  // 1-based
  const char* why;
};

// Rows grow to their text. Our text boxes set slide text 1.2 times its size apart (as LibreOffice
// and the producers set a package's text boxes), while LibreOffice's own table cells set 10-point
// Carlito 10 points apart: rows sized by their text are taller in our save, and long tables run
// further down the page.
constexpr const char* kGrownRows = "rows grown to their text are taller than LibreOffice's table rows";
// A cell's text lies otherwise under the probe: LibreOffice places a table cell's text by the cell's
// margins and anchor, our save as a text box with those insets.
constexpr const char* kCellText = "the cell's text lies otherwise under the probe";

// Between two cells the second cell's side wins where both set the line (a:lnL with a:noFill after
// the left cell's a:lnR turns the segment off); LibreOffice draws whichever side has a line.
constexpr const char* kGrownRowsAndSides = "rows grown to their text; the second cell's side wins";

const std::vector<Known> kKnownWords = {};  // every page's words agree

const std::vector<Known> kKnownPixels = {
    {"automizer__GS_Tables_Merged.pptx", 4, kCellText},
    {"openxml-sdk__Table_Large.pptx", 1, kGrownRows},
    {"pgj-tables.pptx", 1, kGrownRows},
    {"pgj-tables.pptx", 2, kGrownRowsAndSides},
    {"pgj-tables.pptx", 3, kGrownRows},
    {"pgj-tables.pptx", 4, kGrownRows},
    {"pgj-tables.pptx", 5, kGrownRows},
    {"pgj-tables.pptx", 6, kGrownRows},
    {"python-pptx__tbl-cell.pptx", 1, kCellText},
};

const char* KnownWhy(const std::vector<Known>& list, const std::string& deck, int page) {
  for (const Known& k : list)
    if (deck == k.deck && page == k.page) return k.why;
  return nullptr;
}

/// One page's differences against the known list: a failure when the page is not listed, a report
/// line when it is, and a note when a listed page agrees.
void Judge(const std::vector<Known>& list, const std::string& deck, int page, const std::vector<std::string>& differences) {
  const char* why = KnownWhy(list, deck, page);
  if (differences.empty()) {
    if (why) std::cout << "[ agrees   ] " << deck << " page " << page << " agrees now: drop it from the known list\n";
    return;
  }
  std::string all;
  for (const auto& d : differences) all += "\n  " + d;
  if (!why) ADD_FAILURE() << deck << " page " << page << ":" << all;
  else std::cout << "[ known    ] " << deck << " page " << page << " (" << why << "):" << all << "\n";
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
      if (!missing.empty()) ++short_;
      const std::string name = decks[i].original.filename().string();
      Judge(kKnownWords, name, page, missing.empty() ? std::vector<std::string>{} :
                                     std::vector<std::string>{"words of its tables and diagrams missing from our save:" + missing});
    }
  }
  std::cout << pages << " pages with tables or diagrams compared (" << words << " words), " << short_
            << " with words missing\n";
  EXPECT_GT(pages, 0);
}

/// The grid lines of a table at the frame's offset, in EMU: the column edges and row edges.
struct Grid {
  std::vector<double> xs, ys;
};
Grid GridOf(pugi::xml_node tbl, double x, double y) {
  Grid g;
  g.xs.push_back(x);
  for (pugi::xml_node c : Child(tbl, "tblGrid").children())
    g.xs.push_back(g.xs.back() + (c.attribute("w") ? c.attribute("w").as_double() : 127000.0));
  g.ys.push_back(y);
  for (pugi::xml_node r : tbl.children())
    if (Local(r.name()) == "tr") g.ys.push_back(g.ys.back() + (r.attribute("h") ? r.attribute("h").as_double() : 127000.0));
  return g;
}

int Luma(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

/// Whether a rendering shows a line across a point: within `reach` pixels along the line's normal,
/// three of five pixels in a row along the line stand out from the cell's colour beside it (a line
/// runs on, dashed or not; a glyph's stroke rarely does). The reach lets each rendering have its
/// cell sides where its own row heights put them.
bool ShowsLine(const QImage& image, int x, int y, bool vertical, QRgb beside, int reach) {
  for (int d = -reach; d <= reach; ++d) {
    int dark = 0;
    for (int a = -2; a <= 2; ++a) {
      const int px = vertical ? x + d : x + a, py = vertical ? y + a : y + d;
      if (px >= 0 && py >= 0 && px < image.width() && py < image.height() && Luma(beside) - Luma(image.pixel(px, py)) > 60)
        ++dark;
    }
    if (dark >= 3) return true;
  }
  return false;
}

TEST_F(Corpus, LibreOfficeDrawsOurSavedTablesCellsAndBordersAsTheOriginals) {
  VL_REQUIRE_SHARED(shared);
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const fs::path dir = vltest::TempDir("frames-pixels");
  const std::vector<std::string> names = {"python-pptx__tbl-cell.pptx", "automizer__GS_Tables_Merged.pptx", "pgj-tables.pptx",
                                          "automizer__NestedTables.pptx", "openxml-sdk__Table_Large.pptx"};
  struct Deck {
    fs::path original, saved;
    Package pkg;
    /// The row heights our import gave each table (rows grow to their text), by slide part and
    /// the frame's offset.
    std::map<std::string, std::vector<double>> rowHeights;
  };
  auto Key = [](const std::string& part, double x, double y) {
    return part + "@" + std::to_string(static_cast<long long>(x)) + "," + std::to_string(static_cast<long long>(y));
  };
  std::vector<Deck> decks;
  for (const fs::path& file : CorpusDecks(shared)) {
    if (std::find(names.begin(), names.end(), file.filename().string()) == names.end()) continue;
    Deck deck{file, dir / (std::to_string(decks.size()) + ".pptx"), {}, {}};
    for (auto& p : roundtrip::ReadPackage(file)) deck.pkg.parts[p.name] = std::move(p.bytes);
    msoxie::RunReport report;
    ASSERT_TRUE(msoxie::LoadPresentation(&site, file, &report)) << file << ": " << report.error;
    const auto slideParts = deck.pkg.Slides();
    const auto slides = Slides();
    for (std::size_t si = 0; si < slideParts.size() && si < slides.size(); ++si) {
      pugi::xml_document d;
      const std::string* xml = deck.pkg.Get(slideParts[si]);
      if (!xml || !d.load_buffer(xml->data(), xml->size())) continue;
      const auto top = TopLevel(slides[si]);
      for (pugi::xml_node frame : Child(Child(d.document_element(), "cSld"), "spTree").children()) {
        pugi::xml_node off = Child(Child(frame, "xfrm"), "off");
        pugi::xml_node tbl = Child(Child(Child(frame, "graphic"), "graphicData"), "tbl");
        if (Local(frame.name()) != "graphicFrame" || !off || !tbl) continue;
        const double x = off.attribute("x").as_double(), y = off.attribute("y").as_double();
        const auto expected = ExpectedBoxes(tbl, x, y);
        std::vector<CPRectF> bounds;
        for (CPSlideObject* c : TableCells(top, expected)) bounds.push_back(c->GetBounds());
        if (bounds.size() == expected.size())
          deck.rowHeights[Key(slideParts[si], x, y)] = OurRowHeights(expected, bounds, RowHeights(tbl), y);
      }
    }
    com::IoStatus status;
    ASSERT_TRUE(msoxie::SavePresentation(&site, deck.saved, &status, &report)) << file << ": " << report.error;
    decks.push_back(std::move(deck));
  }
  ASSERT_EQ(decks.size(), names.size());
  std::vector<fs::path> inputs;
  for (const Deck& d : decks) {
    inputs.push_back(d.original);
    inputs.push_back(d.saved);
  }
  const oracles::Conversion pdfs = oracles::Convert(inputs, "pdf");
  constexpr int kWidth = 1280;
  int cells = 0, sides = 0, cellsOff = 0, sidesOff = 0;
  // The differences of each page, judged against the known list once the page is done.
  std::vector<std::string> differences;
  auto Report = [&differences](const std::string& line) { differences.push_back(line); };
  for (std::size_t i = 0; i < decks.size(); ++i) {
    const oracles::Converted &theirs = pdfs[2 * i], &ours = pdfs[2 * i + 1];
    if (!theirs.ok() || !ours.ok()) continue;
    const Deck& deck = decks[i];
    SCOPED_TRACE(deck.original.filename().string());
    pugi::xml_document pd;
    const std::string* pres = deck.pkg.Get("ppt/presentation.xml");
    ASSERT_TRUE(pres && pd.load_buffer(pres->data(), pres->size()));
    const double slideCx = Child(pd.document_element(), "sldSz").attribute("cx").as_double(9144000);
    const double scale = kWidth / slideCx;  // pixels per EMU
    const auto a = oracles::RenderPdf(theirs.output, kWidth), b = oracles::RenderPdf(ours.output, kWidth);
    ASSERT_EQ(a.size(), b.size());
    const bool checkBorders = deck.original.filename() == "pgj-tables.pptx";
    int page = -1;
    for (const auto& part : deck.pkg.Slides()) {
      pugi::xml_document d;
      const std::string* xml = deck.pkg.Get(part);
      if (!xml || !d.load_buffer(xml->data(), xml->size())) continue;
      if (std::string(d.document_element().attribute("show").value()) == "0") continue;
      ++page;
      if (static_cast<std::size_t>(page) >= a.size()) break;
      differences.clear();
      const QImage theirImage = oracles::OnWhite(a[page]), ourImage = oracles::OnWhite(b[page]);
      // VL_FRAMES_PIXELS_DIR=folder keeps both renderings of every page there, to look at.
      if (const char* dump = std::getenv("VL_FRAMES_PIXELS_DIR")) {
        theirImage.save(QString::fromStdString(std::string(dump) + "/" + deck.original.stem().string() + "-" + std::to_string(page + 1) + "-theirs.png"));
        ourImage.save(QString::fromStdString(std::string(dump) + "/" + deck.original.stem().string() + "-" + std::to_string(page + 1) + "-ours.png"));
      }
      if (theirImage.size() != ourImage.size()) {
        ADD_FAILURE() << "page " << page + 1 << ": renderings of different sizes";
        continue;
      }
      pugi::xml_node tree = Child(Child(d.document_element(), "cSld"), "spTree");
      for (pugi::xml_node frame : tree.children()) {
        if (Local(frame.name()) != "graphicFrame") continue;
        pugi::xml_node off = Child(Child(frame, "xfrm"), "off");
        pugi::xml_node tbl = Child(Child(Child(frame, "graphic"), "graphicData"), "tbl");
        if (!off || !tbl) continue;
        const double x = off.attribute("x").as_double(), y = off.attribute("y").as_double();
        // Probed where the rows are once they have grown to their text (in LibreOffice's rendering
        // of the original as in ours).
        const auto heights = deck.rowHeights.find(Key(part, x, y));
        const std::vector<double> rowHeights = heights != deck.rowHeights.end() ? heights->second : RowHeights(tbl);
        for (const Box& box : OnRows(ExpectedBoxes(tbl, x, y), rowHeights, y)) {
          const int px = static_cast<int>((box.l + 0.1 * (box.r - box.l)) * scale);
          const int py = static_cast<int>((box.t + 0.1 * (box.b - box.t)) * scale);
          if (px < 0 || py < 0 || px >= ourImage.width() || py >= ourImage.height()) continue;
          const QRgb t = theirImage.pixel(px, py), o = ourImage.pixel(px, py);
          ++cells;
          const int diff = std::max({std::abs(qRed(t) - qRed(o)), std::abs(qGreen(t) - qGreen(o)), std::abs(qBlue(t) - qBlue(o))});
          if (diff > 12) {
            ++cellsOff;
            std::ostringstream line;
            line << deck.original.filename().string() << " page " << page + 1 << ", cell at " << px << "," << py
                 << ": theirs " << std::hex << t << ", ours " << o;
            Report(line.str());
          }
        }
        if (!checkBorders) continue;
        // The middle of every grid cell's sides: a line in the original's rendering, and in ours.
        Grid g = GridOf(tbl, x, y);
        for (std::size_t r = 0; r < rowHeights.size() && r + 1 < g.ys.size(); ++r) g.ys[r + 1] = g.ys[r] + rowHeights[r];
        for (std::size_t r = 0; r + 1 < g.ys.size(); ++r)
          for (std::size_t c = 0; c + 1 < g.xs.size(); ++c) {
            const int left = static_cast<int>(g.xs[c] * scale), right = static_cast<int>(g.xs[c + 1] * scale);
            const int top = static_cast<int>(g.ys[r] * scale), bottom = static_cast<int>(g.ys[r + 1] * scale);
            const int mx = (left + right) / 2, my = (top + bottom) / 2;
            if (right >= ourImage.width() || bottom >= ourImage.height()) continue;
            const QPoint inside((left + right) / 2, top + (bottom - top) / 4);
            const struct {
              int x, y;
              bool vertical;
            } probes[] = {{mx, top, false}, {left, my, true}};
            for (const auto& p : probes) {
              ++sides;
              // A fifth of the cell across the side, at least 2 pixels and at most 6.
              const int reach = std::clamp((p.vertical ? right - left : bottom - top) / 5, 2, 6);
              const bool theirsShows = ShowsLine(theirImage, p.x, p.y, p.vertical, theirImage.pixel(inside), reach);
              const bool oursShows = ShowsLine(ourImage, p.x, p.y, p.vertical, ourImage.pixel(inside), reach);
              if (oursShows != theirsShows) {
                ++sidesOff;
                Report(deck.original.filename().string() + " page " + std::to_string(page + 1) + ": the " +
                       (p.vertical ? "left" : "top") + " side of grid cell " + std::to_string(r) + "," +
                       std::to_string(c) + (theirsShows ? " is drawn in the original only" : " is drawn in ours only"));
              }
            }
          }
      }
      Judge(kKnownPixels, deck.original.filename().string(), page + 1, differences);
    }
  }
  std::cout << cells << " cells (" << cellsOff << " off by more than 12) and " << sides << " border sides ("
            << sidesOff << " differing) compared\n";
  EXPECT_GT(cells, 0);
}

}  // namespace
