// Placeholders through the page chain, on a small package written here: a master (title, body, date,
// footer and slide number placeholders, a decoration), a layout standing on it (a filled title
// placeholder, a body placeholder, a footer, a decoration of its own) and slides on the layout.
// What a slide shows (the layout's placeholders are not drawn under it; its own placeholders show
// their texts in the fill they inherit), what the model links, what a save writes back (masters and
// layouts keep their placeholders, as placeholders, and gain no text) and how LibreOffice renders
// the original and our saved copy.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPSlide.h"
#include "objects/CPSaveToImageManager.h"
#include "objects/CPSlideObject.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/OffscreenImage.h"
#include "pptx/PackageIO.h"
#include "pptx/tests/StandInPages.h"
#include "tests/oracles/Oracles.h"
#include "tests/oracles/PackageWriter.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"

namespace fs = std::filesystem;
using namespace pptxtest;

namespace {

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const std::string kNs = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                        " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
const std::string kCt = "application/vnd.openxmlformats-officedocument.presentationml.";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Rels(const std::vector<std::array<std::string, 3>>& rels) {
  std::string x = kHead + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, type, target] : rels)
    x += "<Relationship Id=\"" + id + "\" Type=\"" + kRel + type + "\" Target=\"" + target + "\"/>";
  return x + "</Relationships>";
}

std::string Theme() {
  auto c = [](const char* n, const char* v) { return std::string("<a:") + n + "><a:srgbClr val=\"" + v + "\"/></a:" + n + ">"; };
  const std::string solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  const std::string line = "<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
  return kHead + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"P\"><a:themeElements>"
         "<a:clrScheme name=\"P\">" + c("dk1", "000000") + c("lt1", "FFFFFF") + c("dk2", "1F497D") + c("lt2", "EEECE1") +
         c("accent1", "4F81BD") + c("accent2", "C0504D") + c("accent3", "9BBB59") + c("accent4", "8064A2") +
         c("accent5", "4BACC6") + c("accent6", "F79646") + c("hlink", "0000FF") + c("folHlink", "800080") +
         "</a:clrScheme><a:fontScheme name=\"P\"><a:majorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"P\"><a:fillStyleLst>" + solid + solid + solid +
         "</a:fillStyleLst><a:lnStyleLst>" + line + line + line + "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/>"
         "</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
         "</a:effectStyleLst><a:bgFillStyleLst>" + solid + solid + solid + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

const std::string kClrMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
                            "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
                            "folHlink=\"folHlink\"/>";

/// An a:xfrm in points (EMU = points x 12700).
std::string Xfrm(int x, int y, int cx, int cy) {
  auto e = [](int v) { return std::to_string(static_cast<long long>(v) * 12700); };
  return "<a:xfrm><a:off x=\"" + e(x) + "\" y=\"" + e(y) + "\"/><a:ext cx=\"" + e(cx) + "\" cy=\"" + e(cy) + "\"/></a:xfrm>";
}
std::string Rect() { return "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"; }
std::string Solid(const std::string& rgb) { return "<a:solidFill><a:srgbClr val=\"" + rgb + "\"/></a:solidFill>"; }
std::string Sp(int id, const std::string& ph, const std::string& spPr, const std::string& body = "") {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"s" + std::to_string(id) + "\"/><p:cNvSpPr/><p:nvPr>" +
         ph + "</p:nvPr></p:nvSpPr><p:spPr>" + spPr + "</p:spPr>" + body + "</p:sp>";
}
/// A text body of one paragraph; `run` "" gives an empty paragraph.
std::string Body(const std::string& run, const std::string& rPr = "") {
  return "<p:txBody><a:bodyPr/><a:lstStyle/><a:p>" +
         (run.empty() ? std::string("<a:endParaRPr lang=\"en-US\"/>")
                      : "<a:r><a:rPr lang=\"en-US\"" + rPr + "/><a:t>" + run + "</a:t></a:r>") +
         "</a:p></p:txBody>";
}
std::string Tree(const std::string& shapes) {
  return "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" + shapes +
         "</p:spTree>";
}

// The page is 720 x 540 points. Master: title (36,20 648x80), body (36,130 648x300), date, footer
// and slide number along the bottom, and a decoration (a grey bar at 0,520 720x20). Layout: the
// title filled green (no frame of its own: the master's), a body over the right half only, a footer
// with its own prompt text, a decoration (an orange square at 620,140 60x60). Slide 1: its title
// ("Hello") and body ("World") without frames or fills; slide 2: nothing of its own.
const std::string kMasterShapes =
    Sp(2, "<p:ph type=\"title\"/>", Xfrm(36, 20, 648, 80) + Rect(), Body("Master title prompt")) +
    Sp(3, "<p:ph type=\"body\" idx=\"1\"/>", Xfrm(36, 130, 648, 300) + Rect(), Body("Master body prompt")) +
    Sp(4, "<p:ph type=\"dt\" sz=\"half\" idx=\"2\"/>", Xfrm(36, 470, 160, 30) + Rect(), Body("12/17/2026")) +
    Sp(5, "<p:ph type=\"ftr\" sz=\"quarter\" idx=\"3\"/>", Xfrm(246, 470, 228, 30) + Rect(), Body("Master footer")) +
    Sp(6, "<p:ph type=\"sldNum\" sz=\"quarter\" idx=\"4\"/>", Xfrm(524, 470, 160, 30) + Rect(), Body("7")) +
    Sp(7, "", Xfrm(0, 520, 720, 20) + Rect() + Solid("808080"));
const std::string kLayoutShapes =
    Sp(2, "<p:ph type=\"title\"/>", Solid("00C000"), Body("Layout title prompt")) +
    Sp(3, "<p:ph idx=\"1\"/>", Xfrm(360, 130, 324, 300), Body("Layout body prompt")) +
    Sp(4, "<p:ph type=\"ftr\" sz=\"quarter\" idx=\"3\"/>", "", Body("Layout footer")) +
    Sp(5, "", Xfrm(620, 140, 60, 60) + Rect() + Solid("FF8000"));
const std::string kSlide1Shapes = Sp(2, "<p:ph type=\"title\"/>", "", Body("Hello", " sz=\"4400\"")) +
                                  Sp(3, "<p:ph idx=\"1\"/>", "", Body("World", " sz=\"3200\""));

/// `third`: the shapes of a third slide on the layout, none without.
bool WriteDeck(const fs::path& file, std::string* error = nullptr, const std::string& third = "") {
  oracles::PackageWriter w;
  w.AddDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
  w.AddDefault("xml", "application/xml");
  w.AddOverride("/ppt/presentation.xml", kCt + "presentation.main+xml");
  w.AddOverride("/ppt/slideMasters/slideMaster1.xml", kCt + "slideMaster+xml");
  w.AddOverride("/ppt/slideLayouts/slideLayout1.xml", kCt + "slideLayout+xml");
  w.AddOverride("/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml");
  w.Add("_rels/.rels", Rels({{"rId1", "officeDocument", "ppt/presentation.xml"}}));
  w.Add("ppt/_rels/presentation.xml.rels", Rels({{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                                                 {"rId2", "theme", "theme/theme1.xml"},
                                                 {"rId10", "slide", "slides/slide1.xml"},
                                                 {"rId11", "slide", "slides/slide2.xml"},
                                                 {"rId12", "slide", "slides/slide3.xml"}}));
  w.Add("ppt/presentation.xml", kHead + "<p:presentation" + kNs + "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" "
        "r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId10\"/><p:sldId id=\"257\" r:id=\"rId11\"/>" +
        (third.empty() ? std::string() : std::string("<p:sldId id=\"258\" r:id=\"rId12\"/>")) + "</p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
  w.Add("ppt/theme/theme1.xml", Theme());
  w.Add("ppt/slideMasters/slideMaster1.xml",
        kHead + "<p:sldMaster" + kNs + "><p:cSld><p:bg><p:bgPr>" + Solid("FFFFFF") + "<a:effectLst/></p:bgPr></p:bg>" +
            Tree(kMasterShapes) + "</p:cSld>" + kClrMap +
            "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>");
  w.Add("ppt/slideMasters/_rels/slideMaster1.xml.rels",
        Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rId2", "theme", "../theme/theme1.xml"}}));
  w.Add("ppt/slideLayouts/slideLayout1.xml", kHead + "<p:sldLayout" + kNs + " type=\"obj\" preserve=\"1\"><p:cSld>" +
                                                 Tree(kLayoutShapes) +
                                                 "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>");
  w.Add("ppt/slideLayouts/_rels/slideLayout1.xml.rels", Rels({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}));
  const std::string slides[] = {kSlide1Shapes, "", third};
  for (int i = 0; i < (third.empty() ? 2 : 3); ++i) {
    const std::string n = std::to_string(i + 1);
    w.AddOverride("/ppt/slides/slide" + n + ".xml", kCt + "slide+xml");
    w.Add("ppt/slides/slide" + n + ".xml", kHead + "<p:sld" + kNs + "><p:cSld>" + Tree(slides[i]) +
                                               "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    w.Add("ppt/slides/_rels/slide" + n + ".xml.rels", Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}}));
  }
  return w.Write(file, error);
}

QImage ToQImage(const gfx::OffscreenImage& image) {
  QImage out(image.GetWidth(), image.GetHeight(), QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const auto c = image.GetPixel(x, y);
      row[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
  }
  return out;
}

/// Pixels of a box (points of the 720 x 540 page, drawn at one pixel a point) by colour class.
struct BoxCount {
  int white = 0, dark = 0, green = 0, other = 0;
};
BoxCount Count(const QImage& image, int x0, int y0, int x1, int y1) {
  BoxCount n;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const QRgb c = image.pixel(x, y);
      const int r = qRed(c), g = qGreen(c), b = qBlue(c);
      if (r > 235 && g > 235 && b > 235) ++n.white;
      else if (r < 90 && g < 90 && b < 90) ++n.dark;
      else if (g > 150 && r < 60 && b < 60) ++n.green;
      else ++n.other;
    }
  return n;
}

struct Placeholders : ::testing::Test, DocFixture {
  fs::path dir = vltest::TempDir("pages-placeholders");
  fs::path in = dir / "in.pptx", out = dir / "out.pptx";
  msoxie::RunReport report;

  void SetUp() override {
    drawing::paint::RegisterClasses();
    std::string error;
    ASSERT_TRUE(WriteDeck(in, &error)) << error;
    ASSERT_TRUE(msoxie::LoadPresentation(&site, in, &report)) << report.error;
  }
  QImage Render(CPSlide* slide) {
    CPSaveToImageManager manager(720, 540);
    if (!manager.RenderSlide(slide)) return {};
    return ToQImage(*manager.Image());
  }
  static std::vector<CPSlideObject*> TopLevel(CPSlide* page) {
    std::vector<CPSlideObject*> list;
    if (!page) return list;
    CPDrawingGroupIterator it;
    page->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next()) list.push_back(it.GetCurrentObject());
    return list;
  }
  static std::optional<std::int32_t> Prop(CPSlideObject* o, std::int32_t id) {
    IAttributeSet* set = o ? o->GetProperties() : nullptr;
    if (!set) return std::nullopt;
    dgxio::AttrSet holder(set);
    return holder.Find(id, true);
  }
  static std::u16string TextOf(CPSlideObject* o) {
    auto* text = o ? dynamic_cast<CPText*>(o->GetText()) : nullptr;
    return text ? text->GetText() : u"";
  }
  /// The first entry of the saved package under a folder ("ppt/slideMasters/"), written out.
  fs::path SavedUnder(const std::string& folder) {
    const std::string list = RunCommand("unzip -Z1 " + Quote(out.string()) + " 2>/dev/null");
    std::size_t at = 0;
    while (at < list.size()) {
      const std::size_t end = std::min(list.find('\n', at), list.size());
      const std::string name = list.substr(at, end - at);
      if (name.rfind(folder, 0) == 0 && name.find("/_rels/") == std::string::npos && name.size() > 4 &&
          name.compare(name.size() - 4, 4, ".xml") == 0)
        return Saved(name);
      at = end + 1;
    }
    return dir / "missing.xml";
  }
  fs::path Saved(const std::string& entry) {
    fs::path file = dir / fs::path(entry).filename();
    std::ofstream(file, std::ios::binary) << Entry(out, entry);
    return file;
  }
};

TEST_F(Placeholders, TheLayoutsPlaceholdersStayOffTheSlideWhichShowsItsOwnInTheirFill) {
  const auto slides = Slides();
  ASSERT_EQ(slides.size(), 2u);
  CPSlide* layout = slides[0]->GetMaster();
  ASSERT_NE(layout, nullptr);
  ASSERT_NE(layout->GetMaster(), nullptr) << "the slide stands on its layout, the layout on the master";

  // The layout's placeholders are placeholders of the master kinds; its decoration is none.
  const auto onLayout = TopLevel(layout);
  ASSERT_EQ(onLayout.size(), 4u);
  EXPECT_EQ(onLayout[0]->GetPlaceholderType(), 1);
  EXPECT_EQ(onLayout[1]->GetPlaceholderType(), 2);
  EXPECT_EQ(onLayout[2]->GetPlaceholderType(), 9);
  EXPECT_EQ(onLayout[3]->GetPlaceholderType(), 0);
  // They are the layout's placeholders of their types, as the master's are the master's (and no
  // template placeholder is made in their place at the end of the import).
  auto* layoutPage = dynamic_cast<CPMasterSlide*>(layout);
  auto* masterPage = dynamic_cast<CPMasterSlide*>(layout->GetMaster());
  ASSERT_TRUE(layoutPage && masterPage);
  EXPECT_EQ(layoutPage->GetPlaceholder(1), onLayout[0]);
  EXPECT_EQ(layoutPage->GetPlaceholder(2), onLayout[1]);
  EXPECT_EQ(masterPage->GetPlaceholder(1), TopLevel(masterPage)[0]);
  EXPECT_EQ(masterPage->ObjectCount(), 6u);
  // Fill and line of a placeholder that states none come from the master's placeholder: none.
  EXPECT_EQ(Prop(onLayout[1], dgxio::pid::kFilled), 0);
  EXPECT_EQ(Prop(onLayout[1], dgxio::pid::kLine), 0);

  // The slide's placeholders: linked to the layout's, filled as the layout's title, with their text.
  const auto onSlide = TopLevel(slides[0]);
  ASSERT_EQ(onSlide.size(), 2u);
  EXPECT_EQ(onSlide[0]->GetPlaceholderType(), 13);
  EXPECT_EQ(onSlide[0]->GetMasterObject(), onLayout[0]);
  EXPECT_EQ(onSlide[1]->GetMasterObject(), onLayout[1]);
  EXPECT_EQ(Prop(onSlide[0], dgxio::pid::kFilled), 1);
  EXPECT_EQ(Prop(onSlide[0], dgxio::pid::kFillColor), 0x00C000);
  EXPECT_EQ(Prop(onSlide[1], dgxio::pid::kFilled), 0);
  EXPECT_EQ(TextOf(onSlide[0]).substr(0, 5), u"Hello");
  CPRectF b = onSlide[1]->GetBounds();
  EXPECT_EQ(b.left, 360.0f);
  EXPECT_EQ(b.top, 130.0f);

  const QImage first = Render(slides[0]);
  ASSERT_FALSE(first.isNull());
  // The title: the layout's green with dark text in it.
  const BoxCount title = Count(first, 40, 24, 680, 96);
  EXPECT_GT(title.green, 20000) << "the title's fill from the layout";
  EXPECT_GT(title.dark, 100) << "the title's text";
  // The body's text in the right half; the left half of the master's body area holds nothing.
  EXPECT_GT(Count(first, 362, 132, 680, 200).dark, 100) << "the body's text";
  const BoxCount left = Count(first, 40, 134, 350, 430);
  EXPECT_EQ(left.other + left.dark + left.green, 0) << "a layout or master placeholder drawn under the slide";
  // The decorations of master and layout are drawn; prompts and footers of master and layout are not.
  EXPECT_GT(Count(first, 630, 150, 670, 190).other, 1500) << "the layout's orange square";
  EXPECT_GT(Count(first, 10, 524, 700, 538).other, 8000) << "the master's grey bar";
  const BoxCount footer = Count(first, 36, 470, 684, 500);
  EXPECT_EQ(footer.dark + footer.other, 0) << "footer-area texts under a slide whose record shows none";

  // A slide with nothing of its own shows the decorations only.
  const QImage second = Render(slides[1]);
  ASSERT_FALSE(second.isNull());
  const BoxCount empty = Count(second, 0, 0, 720, 440);
  EXPECT_EQ(empty.dark + empty.green, 0);
  EXPECT_GT(Count(second, 630, 150, 670, 190).other, 1500);
}

// An empty placeholder of an opened slide shows its prompt in the editing views, as a new one does:
// it has the placeholder content until text is entered; a placeholder with text draws its text.
TEST_F(Placeholders, EmptyPlaceholdersOfAnOpenedSlideShowTheirPrompt) {
  const fs::path deck = dir / "prompt.pptx";
  std::string error;
  ASSERT_TRUE(WriteDeck(deck, &error, Sp(2, "<p:ph type=\"title\"/>", "", Body("")) +
                                          Sp(3, "<p:ph idx=\"1\"/>", "", Body("Filled")) +
                                          Sp(4, "<p:ph idx=\"20\"/>", Xfrm(36, 440, 200, 20) + Rect(), Body("Orphan")))) << error;
  DocFixture opened;
  msoxie::RunReport r;
  ASSERT_TRUE(msoxie::LoadPresentation(&opened.site, deck, &r)) << r.error;
  const auto slides = opened.Slides();
  ASSERT_EQ(slides.size(), 3u);
  const auto objects = TopLevel(slides[2]);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]->GetPlaceholderType(), 13);
  // A placeholder without type and without a placeholder of its index above is the layout's body.
  EXPECT_EQ(objects[2]->GetPlaceholderType(), 14);
  ASSERT_NE(objects[0]->PlaceholderContent(), nullptr);
  EXPECT_EQ(objects[0]->CurrentContent(), objects[0]->PlaceholderContent());
  EXPECT_NE(objects[1]->CurrentContent(), nullptr);
  EXPECT_EQ(objects[1]->CurrentContent(), objects[1]->TextContent());
  // Entering text gives the empty one its text content.
  objects[0]->PrepareTextEntry();
  EXPECT_EQ(objects[0]->CurrentContent(), objects[0]->TextContent());
  // Prompts are never in pictures of the slide.
  CPSaveToImageManager manager(720, 540);
  ASSERT_TRUE(manager.RenderSlide(slides[2]));
  const QImage image = ToQImage(*manager.Image());
  const BoxCount title = Count(image, 40, 24, 680, 96);
  EXPECT_EQ(title.dark, 0);
  // Saved, the empty placeholder is written as a placeholder, still without text.
  com::IoStatus status;
  ASSERT_TRUE(msoxie::SavePresentation(&opened.site, out, &status, &r)) << r.error;
  const fs::path slide3 = Saved("ppt/slides/slide3.xml");
  const std::string sp = "/*/" + L("cSld") + "/" + L("spTree") + "/" + L("sp");
  EXPECT_EQ(XPath(slide3, "count(" + sp + "/" + L("nvSpPr") + "/" + L("nvPr") + "/" + L("ph") + ")"), "3");
  EXPECT_EQ(XPath(slide3, "string(" + sp + "[3]/" + L("nvSpPr") + "/" + L("nvPr") + "/" + L("ph") + "/@type)"), "body");
  EXPECT_EQ(XPath(slide3, "string(" + sp + "[1]/" + L("txBody") + ")"), "");
  EXPECT_EQ(XPath(slide3, "string(" + sp + "[2]/" + L("txBody") + ")"), "Filled");
}

TEST_F(Placeholders, MastersAndLayoutsKeepTheirPlaceholdersAndTheirTextsOverASave) {
  com::IoStatus status;
  ASSERT_TRUE(msoxie::SavePresentation(&site, out, &status, &report)) << report.error;
  const fs::path master = SavedUnder("ppt/slideMasters/");
  const fs::path layout = SavedUnder("ppt/slideLayouts/");
  const fs::path slide2 = Saved("ppt/slides/slide2.xml");
  const std::string sp = "/*/" + L("cSld") + "/" + L("spTree") + "/" + L("sp");
  const std::string ph = L("nvSpPr") + "/" + L("nvPr") + "/" + L("ph");
  // The master: its six shapes, five of them placeholders, no template placeholders added.
  EXPECT_EQ(XPath(master, "count(" + sp + ")"), "6");
  EXPECT_EQ(XPath(master, "count(" + sp + "/" + ph + ")"), "5");
  EXPECT_EQ(XPath(master, "string(" + sp + "[1]/" + ph + "/@type)"), "title");
  EXPECT_EQ(XPath(master, "string(" + sp + "[5]/" + ph + "/@type)"), "sldNum");
  // The layout: four shapes, three placeholders with their types and indexes.
  EXPECT_EQ(XPath(layout, "count(" + sp + ")"), "4");
  EXPECT_EQ(XPath(layout, "count(" + sp + "/" + ph + ")"), "3");
  EXPECT_EQ(XPath(layout, "string(" + sp + "[1]/" + ph + "/@type)"), "title");
  EXPECT_EQ(XPath(layout, "string(" + sp + "[2]/" + ph + "/@idx)"), "1");
  EXPECT_EQ(XPath(layout, "string(" + sp + "[3]/" + ph + "/@type)"), "ftr");
  // Their texts as read, and none added to a slide that had none.
  EXPECT_EQ(XPath(layout, "string(" + sp + "[3]/" + L("txBody") + ")"), "Layout footer");
  EXPECT_EQ(XPath(master, "string(" + sp + "[4]/" + L("txBody") + ")"), "Master footer");
  EXPECT_EQ(XPath(slide2, "count(" + sp + ")"), "0");
  if (auto shared = vltest::SharedDir()) {
    const fs::path xsd = *shared / "schemas" / "ecma376-transitional" / "pml.xsd";
    EXPECT_EQ(ValidateAll(xsd, {master, layout, slide2}), "");
  }

  // Opened again, the slide shows what it showed.
  DocFixture again;
  msoxie::RunReport second;
  ASSERT_TRUE(msoxie::LoadPresentation(&again.site, out, &second)) << second.error;
  const auto slides = again.Slides();
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(TopLevel(slides[0]->GetMaster()).size(), 4u);
  EXPECT_EQ(TopLevel(slides[0]->GetMaster()->GetMaster()).size(), 6u);
  const QImage image = Render(slides[0]);
  EXPECT_GT(Count(image, 40, 24, 680, 96).green, 20000);
  const BoxCount left = Count(image, 40, 134, 350, 430);
  EXPECT_EQ(left.other + left.dark + left.green, 0);
}

TEST_F(Placeholders, SlidesRenderAsLibreOfficeRendersTheOriginalAndOurCopyAlike) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  com::IoStatus status;
  ASSERT_TRUE(msoxie::SavePresentation(&site, out, &status, &report)) << report.error;
  const oracles::Conversion pdfs = oracles::Convert({in, out}, "pdf");
  if (!pdfs[0].ok() || !pdfs[1].ok()) GTEST_SKIP() << pdfs.note << pdfs[0].message << pdfs[1].message;
  const auto original = oracles::RenderPdf(pdfs[0].output, 720, 540);
  const auto copy = oracles::RenderPdf(pdfs[1].output, 720, 540);
  ASSERT_EQ(original.size(), 2u);
  ASSERT_EQ(copy.size(), 2u);
  const auto slides = Slides();
  for (std::size_t i = 0; i < 2; ++i) {
    const QImage ours = Render(slides[i]);
    const std::string n = std::to_string(i + 1);
    std::printf("[ placeholders ] slide %s: ours %.2f %%, our copy %.2f %% of pixels differ from the original in LibreOffice\n",
                n.c_str(), 100 * oracles::Compare(ours, oracles::OnWhite(original[i])).fraction,
                100 * oracles::Compare(oracles::OnWhite(copy[i]), oracles::OnWhite(original[i])).fraction);
    EXPECT_EQ(oracles::ExpectSimilar(ours, oracles::OnWhite(original[i]), oracles::kTextThreshold, "placeholders-ours-" + n), "");
    // Our saved copy, in LibreOffice, as the original: no prompts, footers or fields appear.
    EXPECT_EQ(oracles::ExpectSimilar(oracles::OnWhite(copy[i]), oracles::OnWhite(original[i]), oracles::kTextThreshold,
                                     "placeholders-copy-" + n),
              "");
  }
}

}  // namespace
