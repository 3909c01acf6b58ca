#include "platform/textsvc/layout/StoryLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>

#include "platform/gfx/Dc.h"
#include "platform/gfx/qt/QtBridge.h"
#include "platform/textsvc/layout/GlyphBlit.h"

namespace textsvc::layout {
namespace {

constexpr char16_t kLineBreak = 0x000B;      // a break inside a paragraph
constexpr char16_t kLineSeparator = 0x2028;  // what Qt breaks lines at
constexpr char16_t kBullet = 0x2022;
constexpr double kTabPlaceholder = 1.0e7;   // parks the rest of a line while one tab is measured
constexpr double kTabNudge = 1.0 / 16;       // a stop must lie beyond the pen for Qt to take it (units)
constexpr int kMaxDefaultStops = 400;
constexpr double kExactBaseline = 0.8;      // of an exactly spaced line, above its baseline
constexpr char16_t kHiddenStandIn = 0x2060;  // word joiner: no width, no break, for hidden text
// Text without a break opportunity for longer than this is broken by characters directly: Qt
// measures a word to its end before it falls back to breaking it anywhere, at every line.
constexpr int kLongWord = 256;

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Fallback faces for East-Asian text by the run's language, so that unified ideographs take the
// shapes of that language where such a face is installed.
QStringList EastAsianFaces(LCID lcid) {
  switch (lcid & 0x3FF) {
    case 0x11: return {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")};
    case 0x12: return {QStringLiteral("Noto Sans CJK KR"), QStringLiteral("NanumGothic")};
    case 0x04:
      if (lcid == 0x0404 || lcid == 0x0C04 || lcid == 0x1404)
        return {QStringLiteral("Noto Sans CJK TC"), QStringLiteral("AR PL UMing TW")};
      return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
    default: return {};
  }
}

}  // namespace

// A paragraph is laid out in units of `unit` twips, with fonts of 1/unit the size: Qt keeps the
// metrics of a glyph only while they fit in a byte or so (an advance under 128 pixels), and asks
// FreeType again for every glyph it shapes otherwise. The unit is a power of two that divides the
// paragraph's font sizes, so that pixel sizes stay whole, and brings them under kMaxLayoutPixels
// where it can; positions stay far finer than a twip.
constexpr int kMaxUnit = 16;
constexpr int kMaxLayoutPixels = 120;

bool IsScript(const CharProps& cp) { return (cp.effects & (CFE_SUPERSCRIPT | CFE_SUBSCRIPT)) != 0; }
LONG HeightOf(const CharProps& cp) { return cp.height > 0 ? std::min<LONG>(cp.height, 32000) : 200; }

// The size a format is drawn at, twips, in a paragraph of the given unit: raised and lowered runs
// take two thirds of theirs, rounded to whole units.
int PixelsOf(const CharProps& cp, int unit) {
  LONG height = HeightOf(cp);
  if (!IsScript(cp)) return std::max(1, static_cast<int>(height));
  return unit * std::max(1, static_cast<int>(std::lround(height * 2.0 / 3.0 / unit)));
}

// The font of one character format at one layout unit.
struct FontInfo {
  QFont font;              // to lay out with: its pixel size is the format's size in units
  QFont full;              // at one pixel per twip: the metrics below and the bullet
  QTextCharFormat format;  // font as a run format, built once
  int pixels = 0;          // the size, twips
  double ascent = 0;       // twips
  double descent = 0;
  double leading = 0;      // the font's line gap: with ascent and descent, its line spacing
  double shift = 0;  // raise of the baseline, twips
  double spaceWidth = 0;
  QColor color;
  DWORD effects = 0;
  QRawFont raw;  // the face its glyphs are drawn from, when none falls back
};

namespace {

std::shared_ptr<const FontInfo> MakeFontInfo(const CharProps& cp, int unit) {
  auto fi = std::make_shared<FontInfo>();
  LONG height = HeightOf(cp);
  fi->pixels = PixelsOf(cp, unit);
  QStringList families{QString::fromUtf16(cp.face.data(), static_cast<qsizetype>(cp.face.size()))};
  families += EastAsianFaces(cp.lcid);
  QFont& f = fi->full;
  // Qt lower-cases the families of a run's font every time it looks its engine up, and matches
  // them regardless of case: names already in lower case spare it that copy.
  for (QString& s : families) s = s.toLower();
  f.setFamilies(families);
  f.setPixelSize(fi->pixels);
  int weight = std::clamp<int>(cp.weight ? cp.weight : FW_NORMAL, 1, 1000);
  if ((cp.effects & CFE_BOLD) && weight < FW_BOLD) weight = FW_BOLD;
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(cp.effects & CFE_ITALIC);
  f.setUnderline(cp.effects & CFE_UNDERLINE);
  f.setStrikeOut(cp.effects & CFE_STRIKEOUT);
  if (cp.effects & CFE_ALLCAPS) f.setCapitalization(QFont::AllUppercase);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);  // as the classic engine draws: no pair kerning
  fi->font = f;
  if (unit != 1) fi->font.setPixelSize(std::max(1, fi->pixels / unit));
  fi->format.setFont(fi->font, QTextCharFormat::FontPropertiesSpecifiedOnly);
  fi->raw = QRawFont::fromFont(fi->font);
  QFontMetricsF fm(f);
  fi->ascent = fm.ascent();
  fi->descent = fm.descent();
  fi->leading = std::max(0.0, fm.leading());
  fi->spaceWidth = fm.horizontalAdvance(QChar(u' '));
  double offset = std::clamp<double>(cp.offset, -height * 4.0, height * 4.0);
  if (offset == 0 && (cp.effects & CFE_SUPERSCRIPT)) offset = height / 3.0;
  if (offset == 0 && (cp.effects & CFE_SUBSCRIPT)) offset = -height / 6.0;
  fi->shift = offset;
  fi->color = ToQColor(cp.color);
  fi->effects = cp.effects;
  return fi;
}

int UnitSlot(int unit) {
  int slot = 0;
  while (slot < 4 && (1 << slot) < unit) ++slot;
  return slot;
}

// Fonts by character format and unit, shared by every layout on the application's thread, so
// that a new layout (a text box drawn for the first time) finds its fonts and metrics ready.
// Emptied when the application goes, since fonts must not outlive it.
class SharedFonts {
public:
  static std::shared_ptr<const FontInfo> Get(const CharProps& cp, int unit) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return MakeFontInfo(cp, unit);
    SharedFonts& s = Instance();
    if (s.app_ != app) {
      s.Clear();
      s.app_ = app;
      if (!s.hooked_) {
        qAddPostRoutine([] { Instance().Clear(); Instance().app_ = nullptr; });
        s.hooked_ = true;
      }
    }
    auto& map = s.maps_[UnitSlot(unit)];
    auto it = map.find(cp);
    if (it != map.end()) return it->second;
    if (map.size() >= kLimit) map.clear();  // a bound, not an eviction policy
    auto fi = MakeFontInfo(cp, unit);
    map.emplace(cp, fi);
    return fi;
  }

private:
  static constexpr std::size_t kLimit = 4096;
  static SharedFonts& Instance() {
    static SharedFonts s;
    return s;
  }
  void Clear() {
    for (auto& m : maps_) m.clear();
  }
  std::unordered_map<CharProps, std::shared_ptr<const FontInfo>, CharPropsHash> maps_[5];
  QCoreApplication* app_ = nullptr;
  bool hooked_ = false;
};

}  // namespace

struct StoryLayout::Fonts {
  std::vector<std::shared_ptr<const FontInfo>> byId[5];  // by unit slot

  const FontInfo& Get(const Formats& formats, std::uint32_t id, int unit) {
    if (id >= formats.chars.Size()) id = 0;
    auto& v = byId[UnitSlot(unit)];
    if (id >= v.size()) v.resize(formats.chars.Size());
    if (!v[id]) v[id] = SharedFonts::Get(formats.chars.Get(id), unit);
    return *v[id];
  }
};

// One laid-out paragraph; positions relative to the paragraph's first character, y relative to its
// top (space before included).
struct StoryLayout::Para {
  struct Range {
    int start = 0;  // in the paragraph text
    int length = 0;
    std::uint32_t format = 0;
  };
  struct Line {
    QTextLayout* layout = nullptr;  // the paragraph's, or one of its own when the line has tabs
    int qtLine = 0;
    int option = 0;     // of the paragraph layout, which its line is queried with
    int base = 0;       // paragraph index of the layout's first character
    double x = 0;       // twips of the layout's x = 0, indent and alignment included
    double qtAscent = 0;
    LineInfo info;      // start and end relative to the paragraph
  };

  // What the paragraph was made from.
  std::u16string text;  // without the mark
  std::vector<CharRun> runs;
  std::uint32_t format = 0;
  std::uint32_t markFormat = 0;

  // The result.
  std::unique_ptr<QTextDocument> doc;  // holds the text main lays out, where runs differ in font
  std::unique_ptr<QTextLayout> main;
  std::vector<std::unique_ptr<QTextLayout>> own;
  // The paragraph layout's options: [0] for lines without resolved tab stops, then one for each
  // line with them. Qt measures tabs when a line is queried, so a line is queried with its own.
  std::vector<QTextOption> options;
  mutable int current = 0;  // the option set on the paragraph layout
  int unit = 1;              // twips per layout unit: Qt's figures are in these
  std::vector<Range> ranges;
  std::vector<Line> lines;
  std::optional<BulletInfo> bullet;
  bool bidi = false;  // whether any character may run right to left
  std::u16string label;  // the bullet or number of a numbered paragraph
  QFont bulletFont;
  QColor bulletColor;
  double height = 0;  // space before and after included
  double before = 0;  // the space before and after, twips
  double after = 0;

  bool Matches(std::u16string_view t, const std::vector<CharRun>& r, std::uint32_t f, std::u16string_view l) const {
    return format == f && text == t && runs == r && label == l;
  }
  /// A laid-out line, its layout set to answer for it.
  QTextLine Query(const Line& line) const {
    if (line.layout == main.get() && current != line.option) {
      main->setTextOption(options[static_cast<std::size_t>(line.option)]);
      current = line.option;
    }
    return line.layout->lineAt(line.qtLine);
  }
};

namespace {

struct TabStop {
  double pos;
  int type;  // 0 left, 1 centre, 2 right, 3 decimal
  bool byDefault = false;
};

std::vector<TabStop> TabStopsOf(const ParaProps& pp) {
  std::vector<TabStop> stops;
  int n = std::clamp<int>(pp.tabCount, 0, MAX_TAB_STOPS);
  for (int i = 0; i < n; ++i) {
    double pos = pp.tabs[i] & 0xFFFFFF;
    int type = (pp.tabs[i] >> 24) & 0xF;
    if (pos <= 0) continue;
    stops.push_back({pos, type <= 3 ? type : 0});
  }
  std::sort(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) { return a.pos < b.pos; });
  stops.erase(std::unique(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) { return a.pos == b.pos; }),
              stops.end());
  return stops;
}

TabStop NextStop(const std::vector<TabStop>& stops, double x) {
  for (const TabStop& s : stops)
    if (s.pos > x + 1e-6) return s;
  return {(std::floor(x / kDefaultTabInterval + 1e-9) + 1) * kDefaultTabInterval, 0, true};
}

// A left stop. Qt sums the rest of the paragraph behind every left stop each time a line is
// measured, which makes tabbed paragraphs quadratic; a delimiter stop whose delimiter the text
// lacks is placed the same way without that sum. Paragraphs holding the delimiter get plain ones.
constexpr char16_t kNoDelimiter = 0xFFFF;  // a noncharacter
QTextOption::Tab LeftStop(double pos, bool plain) {
  if (plain) return QTextOption::Tab(pos, QTextOption::LeftTab);
  return QTextOption::Tab(pos, QTextOption::DelimiterTab, QChar(kNoDelimiter));
}

// Options in a paragraph's units (twips / unit).
QTextOption BaseOption(bool wrap, bool justify, int unit) {
  QTextOption o;
  o.setUseDesignMetrics(true);
  o.setTextDirection(Qt::LeftToRight);
  o.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  o.setAlignment(justify ? Qt::AlignJustify : Qt::AlignLeft);
  o.setTabStopDistance(kDefaultTabInterval / unit);
  return o;
}

// Stops for breaking a paragraph's lines: explicit stops and the default ones after them, as Qt
// measures tabs, from the start of the line. Centre, right and decimal stops are given as such, so
// that text after them wraps only where it does not fit as they place it; a decimal stop in a
// paragraph without a full stop ends the text there, as a right stop does.
QTextOption BreakOption(const std::vector<TabStop>& stops, double lineX, double width, bool wrap, bool justify,
                        bool plainStops, bool hasDot, int unit) {
  QTextOption o = BaseOption(wrap, justify, unit);
  QList<QTextOption::Tab> tabs;
  double last = 0;
  for (const TabStop& s : stops) {
    if (s.pos > lineX) {
      const double at = (s.pos - lineX) / unit;
      switch (s.type) {
        case 1: tabs.append(QTextOption::Tab(at, QTextOption::CenterTab)); break;
        case 2: tabs.append(QTextOption::Tab(at, QTextOption::RightTab)); break;
        case 3:
          tabs.append(hasDot ? QTextOption::Tab(at, QTextOption::DelimiterTab, QChar(u'.'))
                             : QTextOption::Tab(at, QTextOption::RightTab));
          break;
        default: tabs.append(LeftStop(at, plainStops)); break;
      }
    }
    last = s.pos;
  }
  double limit = std::min(width, kNoWrap / 2) + kDefaultTabInterval;
  double d = (std::floor(last / kDefaultTabInterval) + 1) * kDefaultTabInterval;
  for (int n = 0; d <= limit && n < kMaxDefaultStops; d += kDefaultTabInterval, ++n)
    if (d > lineX) tabs.append(LeftStop((d - lineX) / unit, plainStops));
  o.setTabs(tabs);
  return o;
}

// A paragraph's text is laid out from a document of its own rather than from a string with format
// ranges: Qt then takes each run's font, engine included, from the run's format as it stands,
// where for format ranges it rebuilds and looks up the font again for every item each time it
// shapes, measures or draws one. The document lays nothing out itself.
class NoDocumentLayout final : public QAbstractTextDocumentLayout {
public:
  explicit NoDocumentLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc) {}
  void draw(QPainter*, const PaintContext&) override {}
  int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
  int pageCount() const override { return 1; }
  QSizeF documentSize() const override { return {}; }
  QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
  QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

protected:
  void documentChanged(int, int, int) override {}
};

// Characters a document takes for paragraph or frame breaks or embedded objects: a paragraph
// holding one is laid out from its text and format ranges instead, as a document would change it.
bool DocumentSafe(QStringView text) {
  return std::none_of(text.begin(), text.end(), [](QChar c) {
    switch (c.unicode()) {
      case u'\n': case u'\r': case 0x2029: case 0xFDD0: case 0xFDD1: case 0xFFFC: return true;
      default: return false;
    }
  });
}

void LayOneLine(QTextLayout& tl, double width) {
  tl.beginLayout();
  QTextLine l = tl.createLine();
  if (l.isValid()) {
    l.setLineWidth(width);
    l.setPosition(QPointF(0, 0));
  }
  tl.endLayout();
}

// The first of a paragraph's ranges (ordered, apart) that ends after from.
std::size_t FirstRangeAfter(const std::vector<StoryLayout::Para::Range>& ranges, int from) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), from,
                             [](int f, const StoryLayout::Para::Range& r) { return f < r.start + r.length; });
  return static_cast<std::size_t>(it - ranges.begin());
}

QList<QTextLayout::FormatRange> FormatRanges(const std::vector<StoryLayout::Para::Range>& ranges,
                                             StoryLayout::Fonts& fonts, const Formats& formats, int from, int to,
                                             int unit) {
  QList<QTextLayout::FormatRange> out;
  for (std::size_t i = FirstRangeAfter(ranges, from); i < ranges.size() && ranges[i].start < to; ++i) {
    const auto& r = ranges[i];
    int a = std::max(r.start, from), b = std::min(r.start + r.length, to);
    if (a >= b) continue;
    QTextLayout::FormatRange fr;
    fr.start = a - from;
    fr.length = b - a;
    fr.format = fonts.Get(formats, r.format, unit).format;
    out.append(fr);
  }
  return out;
}

}  // namespace

StoryLayout::StoryLayout() : fonts_(std::make_unique<Fonts>()) {}
StoryLayout::~StoryLayout() = default;

bool StoryLayout::Available() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

namespace {

// The unit a paragraph is laid out in: the largest power of two up to kMaxUnit that divides the
// sizes of its runs, but none larger than it takes to bring the largest under kMaxLayoutPixels.
int UnitOf(const Formats& formats, const std::vector<StoryLayout::Para::Range>& ranges, std::uint32_t first) {
  int unit = kMaxUnit;
  LONG largest = 0;
  auto take = [&](std::uint32_t id) {
    const CharProps& cp = formats.chars.Get(id < formats.chars.Size() ? id : 0);
    LONG h = HeightOf(cp);
    largest = std::max(largest, IsScript(cp) ? (h * 2 + 2) / 3 : h);
    if (!IsScript(cp))
      while (unit > 1 && h % unit != 0) unit /= 2;
  };
  take(first);
  for (const auto& r : ranges) take(r.format);
  int fit = 1;
  while (fit < kMaxUnit && largest > static_cast<LONG>(fit) * kMaxLayoutPixels) fit *= 2;
  return std::min(unit, fit);
}

// Lays out one paragraph of the story.
std::unique_ptr<StoryLayout::Para> BuildPara(const TextStory& story, std::size_t index, double width,
                                             StoryLayout::Fonts& fonts, std::u16string_view label, LineHeight rule) {
  using Para = StoryLayout::Para;
  auto p = std::make_unique<Para>();
  p->label = label;
  const Formats& formats = story.formats();
  LONG start = story.ParaStart(index);
  LONG end = story.Paragraphs()[index].end;
  LONG textEnd = std::max(start, end - 1);
  p->text.assign(story.Text(), static_cast<std::size_t>(start), static_cast<std::size_t>(textEnd - start));
  p->format = story.Paragraphs()[index].format;
  for (std::size_t r = story.RunIndexAt(start); r < story.Runs().size() && story.Runs()[r].start < end; ++r)
    p->runs.push_back({std::max<LONG>(story.Runs()[r].start, start) - start, story.Runs()[r].format});
  p->markFormat = story.CharFormatAt(textEnd);
  for (std::size_t r = 0; r < p->runs.size(); ++r) {
    int a = p->runs[r].start;
    int b = r + 1 < p->runs.size() ? p->runs[r + 1].start : static_cast<int>(p->text.size());
    b = std::min<int>(b, static_cast<int>(p->text.size()));
    if (a < b) p->ranges.push_back({a, b - a, p->runs[r].format});
  }

  const ParaProps& pp = story.ParaFormat(p->format);
  const int n = static_cast<int>(p->text.size());
  QString qs = QString::fromUtf16(p->text.data(), n);
  for (QChar& c : qs)
    if (c.unicode() == kLineBreak) c = QChar(kLineSeparator);
  // Hidden text takes no room and breaks nothing: each of its units stands for a zero-width
  // joiner, so positions stay those of the story.
  for (const auto& r : p->ranges)
    if (formats.chars.Get(r.format < formats.chars.Size() ? r.format : 0).effects & CFE_HIDDEN)
      for (int i = r.start; i < r.start + r.length; ++i) qs[i] = QChar(kHiddenStandIn);

  const bool plainStops = qs.contains(QChar(kNoDelimiter));
  // Whether any character may take a right-to-left level or an explicit embedding.
  const bool bidi = std::any_of(qs.begin(), qs.end(), [](QChar c) {
    switch (c.direction()) {
      case QChar::DirL: case QChar::DirEN: case QChar::DirES: case QChar::DirET: case QChar::DirCS:
      case QChar::DirNSM: case QChar::DirBN: case QChar::DirB: case QChar::DirS: case QChar::DirWS:
      case QChar::DirON: return false;
      default: return true;
    }
  });
  p->bidi = bidi;
  const bool wrap = width < kNoWrap;
  const bool justify = pp.alignment == PFA_JUSTIFY;
  const std::vector<TabStop> stops = TabStopsOf(pp);
  const std::uint32_t firstFormat = n > 0 ? p->ranges.front().format : p->markFormat;
  const int unit = UnitOf(formats, p->ranges, firstFormat);
  const double u = unit;
  p->unit = unit;

  // Indents: the first line starts at the start indent, the others at start indent + offset. A
  // bullet sits at the start indent and pushes the first line's text to the hanging position (the
  // larger of the offset and the numbering tab), or just past itself when that is too close.
  double start1 = std::max<double>(pp.startIndent, 0);
  double startN = std::max<double>(static_cast<double>(pp.startIndent) + pp.offset, 0);
  double bulletW = 0;
  if (pp.numbering != 0) {
    const FontInfo& bf = fonts.Get(formats, firstFormat, unit);
    p->bulletFont = bf.full;
    p->bulletFont.setUnderline(false);
    p->bulletFont.setStrikeOut(false);
    p->bulletColor = bf.color;
    bulletW = QFontMetricsF(p->bulletFont)
                  .horizontalAdvance(QString::fromUtf16(p->label.data(), static_cast<qsizetype>(p->label.size())));
    double hang = std::max<double>(pp.offset, pp.numberingTab);
    start1 = std::max<double>(pp.startIndent, 0) + std::max(hang, bulletW);
  }
  auto avail = [&](double x) { return wrap ? std::max(width - pp.rightIndent - x, 1.0) : kNoWrap; };

  // Runs that all share one font (they may differ in colour) need no formats at all: the layout's
  // own font then serves every item, its engine already found.
  const QFont& firstFont = fonts.Get(formats, firstFormat, unit).font;
  const bool oneFont = std::all_of(p->ranges.begin(), p->ranges.end(), [&](const Para::Range& r) {
    return fonts.Get(formats, r.format, unit).font == firstFont;
  });
  if (oneFont) {
    p->main = std::make_unique<QTextLayout>(qs, firstFont);
  } else if (!DocumentSafe(qs)) {
    p->main = std::make_unique<QTextLayout>(qs, firstFont);
    p->main->setFormats(FormatRanges(p->ranges, fonts, formats, 0, n, unit));
  } else {
    p->doc = std::make_unique<QTextDocument>();
    p->doc->setUndoRedoEnabled(false);
    p->doc->setDocumentLayout(new NoDocumentLayout(p->doc.get()));
    QTextCursor cursor(p->doc.get());
    cursor.beginEditBlock();  // else the cursor lays the block out after every insertion
    cursor.setBlockCharFormat(fonts.Get(formats, firstFormat, unit).format);
    for (const auto& r : p->ranges)
      cursor.insertText(QStringView(qs).mid(r.start, r.length).toString(), fonts.Get(formats, r.format, unit).format);
    cursor.endEditBlock();
    p->main = std::make_unique<QTextLayout>(p->doc->begin());
  }
  p->main->setCacheEnabled(true);
  const bool hasDot = qs.contains(QChar(u'.'));
  const QTextOption opt1 = BreakOption(stops, start1, width, wrap, justify, plainStops, hasDot, unit);
  const QTextOption optN = BreakOption(stops, startN, width, wrap, justify, plainStops, hasDot, unit);
  std::vector<std::pair<int, int>> breaks;
  // Where lines may break, when the paragraph is long enough to hold a word longer than kLongWord.
  std::vector<int> opportunities;
  if (wrap && n > kLongWord) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, qs);
    for (qsizetype b = finder.toNextBoundary(); b >= 0; b = finder.toNextBoundary()) opportunities.push_back(int(b));
    bool any = false;
    int last = 0;
    for (int b : opportunities) {
      any = any || b - last > kLongWord;
      last = b;
    }
    if (!any) opportunities.clear();
  }
  auto anywhere = [](QTextOption o) {
    o.setWrapMode(QTextOption::WrapAnywhere);
    return o;
  };
  const QTextOption any1 = anywhere(opt1), anyN = anywhere(optN);
  p->main->setTextOption(opt1);
  p->main->beginLayout();
  for (;;) {
    double x = breaks.empty() ? start1 : startN;
    const QTextOption& wordOpt = breaks.empty() ? opt1 : optN;
    if (breaks.size() == 1) p->main->setTextOption(optN);
    QTextLine l = p->main->createLine();
    if (!l.isValid()) break;
    int segEnd = -1;
    if (!opportunities.empty()) {
      int from = breaks.empty() ? 0 : breaks.back().first + breaks.back().second;
      auto it = std::upper_bound(opportunities.begin(), opportunities.end(), from);
      segEnd = it == opportunities.end() ? n : *it;
      if (segEnd - from <= kLongWord) segEnd = -1;
    }
    if (segEnd >= 0) {
      // Inside a long word: break it by characters, as the word mode does in the end once the word
      // does not fit. Where the rest of the word fits after all, the line is laid out again by words.
      p->main->setTextOption(breaks.empty() ? any1 : anyN);
      l.setLineWidth(avail(x) / u);
      p->main->setTextOption(wordOpt);
      if (l.textStart() + l.textLength() >= segEnd) l.setLineWidth(avail(x) / u);
    } else {
      l.setLineWidth(avail(x) / u);
    }
    l.setPosition(QPointF(0, 0));
    breaks.emplace_back(l.textStart(), l.textLength());
  }
  p->main->endLayout();
  if (breaks.size() > 1) p->main->setTextOption(optN);  // what the later lines are queried with
  p->options.push_back(p->main->textOption());
  QTextOption unjustified = p->options.front();
  unjustified.setAlignment(Qt::AlignLeft);

  // Qt justifies a line for good when it is first queried with the justifying option, and then
  // measures the tabs of the next line from a start that counts the justification of the item the
  // two lines share. In a justified paragraph a line with centre, right or decimal stops is
  // therefore queried on the paragraph layout only where the line before cannot be justified: it
  // is the first line, the line before ends in a line break or is such a line itself.
  bool beforeUnjustified = true;
  // Space given in lines is a share of the paragraph's largest font size (a line of single spacing
  // without its line gap), whatever the line spacing.
  double largest = 0;
  for (const auto& r : p->ranges)
    if (!(fonts.Get(formats, r.format, unit).effects & CFE_HIDDEN))
      largest = std::max(largest, static_cast<double>(fonts.Get(formats, r.format, unit).pixels));
  if (largest == 0) largest = fonts.Get(formats, p->markFormat, unit).pixels;
  auto space = [&](LONG v) { return v >= 0 ? static_cast<double>(v) : largest * -static_cast<double>(v) / 100.0; };
  p->before = space(pp.spaceBefore);
  p->after = space(pp.spaceAfter);
  double y = p->before;
  for (std::size_t k = 0; k < breaks.size(); ++k) {
    auto [from, len] = breaks[k];
    const bool mainSafe = !bidi && (!justify || beforeUnjustified);
    beforeUnjustified = len > 0 && qs[from + len - 1] == QChar(kLineSeparator);
    Para::Line line;
    line.layout = p->main.get();
    line.qtLine = static_cast<int>(k);
    double lineX = k == 0 ? start1 : startN;
    double natural = 0;
    bool hasTab = std::find(qs.begin() + from, qs.begin() + from + len, QChar(u'\t')) != qs.begin() + from + len;
    bool ownTabs = false;
    std::vector<double> checked;  // where the first tabs start, as measured on the paragraph layout
    if (hasTab) {
      // The breaking layout already puts text after left and default stops right; only centre,
      // right and decimal stops need the line laid out again.
      // The paragraph layout answers with the later lines' stops, so a first line indented
      // differently always gets its own.
      // A justified paragraph's lines with tabs are not justified, which Qt would do to them on
      // the paragraph layout at their first query with its option: they are resolved stop by
      // stop, and so queried with options of their own, whatever stops they meet.
      QTextLine ml = p->main->lineAt(static_cast<int>(k));
      ownTabs = (k == 0 && breaks.size() > 1 && start1 != startN) || justify;
      if (justify && mainSafe) p->main->setTextOption(unjustified);
      for (int i = from; i < from + len && !ownTabs; ++i)
        if (qs[i] == QChar(u'\t')) {
          double x = ml.cursorToX(i) * u;
          checked.push_back(x);
          ownTabs = NextStop(stops, lineX + x).type != 0;
        }
      if (justify && mainSafe) p->main->setTextOption(p->options.front());
    }
    if (ownTabs) {
      // The stops of a line with tabs are placed one by one: left stops take the text after them,
      // centre and right stops centre or end the text up to the next tab on them, decimal stops put
      // the first full stop there. Text that would overlap what comes before starts at the pen
      // instead. Qt measures tabs when a line is queried, with the stops set at that time, so the
      // stops are probed on a line already shaped: the paragraph's own line where its widths are
      // plain (not justified) and its order is left to right, which is then queried with the
      // resolved stops; else a layout of the line's own, shaped once more for the final stops.
      const bool onMain = mainSafe;
      if (onMain && justify) beforeUnjustified = true;
      std::unique_ptr<QTextLayout> tl;
      if (!onMain) {
        tl = std::make_unique<QTextLayout>(qs.mid(from, len), fonts.Get(formats, firstFormat, unit).font);
        tl->setCacheEnabled(true);
        tl->setFormats(FormatRanges(p->ranges, fonts, formats, from, from + len, unit));
      }
      std::vector<int> tabAt;
      int trimmed = len;
      while (trimmed > 0 && qs[from + trimmed - 1].isSpace() && qs[from + trimmed - 1] != QChar(u'\t')) --trimmed;
      for (int i = 0; i < len; ++i)
        if (qs[from + i] == QChar(u'\t')) tabAt.push_back(i);
      QTextLayout* probeLayout = onMain ? p->main.get() : tl.get();
      const int probeLine = onMain ? static_cast<int>(k) : 0;
      const int probeBase = onMain ? from : 0;
      QList<QTextOption::Tab> resolved;
      const double nudge = kTabNudge * u;
      bool asBroken = true;  // every stop so far as the breaking layout has it
      for (std::size_t t = 0; t < tabAt.size(); ++t) {
        QTextOption o = BaseOption(false, false, unit);
        QList<QTextOption::Tab> probe = resolved;
        probe.append(LeftStop(kTabPlaceholder / u, plainStops));
        o.setTabs(probe);
        probeLayout->setTextOption(o);
        if (t == 0 && !onMain) LayOneLine(*tl, 3 * kTabPlaceholder / u);
        QTextLine ql = probeLayout->lineAt(probeLine);
        auto xAt = [&](int i) { return ql.cursorToX(probeBase + i) * u; };
        // A tab measured on the paragraph layout with the breaking stops stands where it stands now
        // while every tab before it met the same explicit left stop.
        double pen = onMain && asBroken && t < checked.size() ? checked[t] : xAt(tabAt[t]);
        int segEnd = t + 1 < tabAt.size() ? tabAt[t + 1] : trimmed;
        // The width of the text up to the next tab, measured only for the stops that need it.
        auto segW = [&] { return std::max(0.0, (segEnd > tabAt[t] ? xAt(segEnd) : kTabPlaceholder) - kTabPlaceholder); };
        TabStop stop = NextStop(stops, lineX + pen);
        double want = stop.pos - lineX;
        if (stop.type == 1) want -= segW() / 2;
        if (stop.type == 2) want -= segW();
        if (stop.type == 3) {
          int dot = -1;
          for (int i = tabAt[t] + 1; i < segEnd && dot < 0; ++i)
            if (qs[from + i] == QChar(u'.')) dot = i;
          want -= dot >= 0 ? xAt(dot) - kTabPlaceholder : segW();
        }
        resolved.append(LeftStop(std::max(want, pen + nudge) / u, plainStops));
        asBroken = asBroken && stop.type == 0 && !stop.byDefault && want > pen + nudge;
      }
      QTextOption o = BaseOption(false, false, unit);
      o.setTabs(resolved);
      // The width as the paragraph layout measures a line: white space where the line wraps or
      // breaks is left out, that at the end of the paragraph counts.
      int visible = len;
      if (k + 1 < breaks.size())
        while (visible > 0 && qs[from + visible - 1].isSpace()) --visible;
      if (onMain) {
        line.option = static_cast<int>(p->options.size());
        p->options.push_back(o);
        // Qt adds the overhang of the last glyph (an italic's) to the width as it lays out.
        QTextLine ml = p->main->lineAt(static_cast<int>(k));
        double overhang = ml.naturalTextWidth() - ml.horizontalAdvance();
        p->main->setTextOption(o);
        natural = (ml.cursorToX(from + visible) + overhang) * u;
        p->main->setTextOption(p->options.front());
      } else {
        tl->setTextOption(o);
        LayOneLine(*tl, 3 * kTabPlaceholder / u);
        line.layout = tl.get();
        line.qtLine = 0;
        line.base = from;
        QTextLine own = tl->lineAt(0);
        natural = (visible < len ? own.cursorToX(visible) + own.naturalTextWidth() - own.horizontalAdvance()
                                 : own.naturalTextWidth()) * u;
        p->own.push_back(std::move(tl));
      }
    } else {
      natural = p->main->lineAt(static_cast<int>(k)).naturalTextWidth() * u;
    }
    QTextLine ql = line.layout->lineAt(line.qtLine);
    line.qtAscent = ql.ascent() * u;

    // Heights: the tallest run on the line (raised and lowered runs included) and the largest line
    // gap of its fonts; an empty line takes the paragraph mark's font, the first line the bullet's
    // as well.
    double asc = 0, desc = 0, gap = 0, size = 0, plain = 0;
    auto take = [&](std::uint32_t fmt) {
      const FontInfo& fi = fonts.Get(formats, fmt, unit);
      asc = std::max(asc, fi.ascent + fi.shift);
      desc = std::max(desc, fi.descent - fi.shift);
      gap = std::max(gap, fi.leading);
      size = std::max(size, static_cast<double>(fi.pixels));
      plain = std::max(plain, fi.ascent + fi.descent);
    };
    bool any = false;
    for (std::size_t i = FirstRangeAfter(p->ranges, from); i < p->ranges.size() && p->ranges[i].start < from + len; ++i)
      if (!(fonts.Get(formats, p->ranges[i].format, unit).effects & CFE_HIDDEN)) {
        take(p->ranges[i].format);
        any = true;
      }
    if (!any) take(p->markFormat);
    if (k == 0 && pp.numbering != 0) take(firstFormat);
    // Single spacing by the layout's rule: the tallest run's ascent and descent, the same with the
    // line gap above, or 1.2 times the largest size with what raised and lowered runs add.
    double single = asc + desc;
    if (rule == LineHeight::kWithLineGap) single += gap;
    if (rule == LineHeight::kFontSize) single = 1.2 * size + std::max(0.0, asc + desc - plain);
    double h = single;
    double v = pp.lineSpacing;
    switch (pp.lineSpacingRule) {
      case 1: h = single * 1.5; break;
      case 2: h = single * 2; break;
      case 3: h = std::max(single, v); break;
      case 4: h = v > 0 ? v : single; break;
      case 5: h = v > 0 ? single * v / 20.0 : single; break;
      default: break;
    }

    bool lastLine = k + 1 == breaks.size();
    bool endsWithBreak = len > 0 && qs[from + len - 1] == QChar(kLineSeparator);
    bool justified = justify && !lastLine && !endsWithBreak && !hasTab;
    double room = avail(lineX);
    double shift = 0;
    if (wrap && pp.alignment == PFA_RIGHT) shift = std::max(0.0, room - natural);
    if (wrap && pp.alignment == PFA_CENTER) shift = std::max(0.0, (room - natural) / 2);
    line.x = lineX + shift;

    LineInfo& li = line.info;
    li.start = from;
    li.end = from + len + (lastLine ? 1 : 0);
    li.left = line.x;
    li.width = justified ? room : natural;
    li.top = y;
    li.height = h;
    li.ascent = asc;
    li.descent = desc;
    // Extra spacing goes above the text. Exact spacing keeps the baseline at a fixed share of the
    // line, whatever the fonts, so that such lines stand the same distance apart.
    li.baseline = pp.lineSpacingRule == 4 && v > 0 ? y + h * kExactBaseline : y + h - desc;
    y += h;
    if (k == 0 && pp.numbering != 0) {
      BulletInfo b;
      b.left = line.x - (start1 - std::max<double>(pp.startIndent, 0));
      b.width = bulletW;
      b.baseline = li.baseline;
      b.format = firstFormat;
      p->bullet = b;
    }
    p->lines.push_back(std::move(line));
  }
  p->height = y + p->after;
  return p;
}

std::size_t KeyHash(std::u16string_view text, const std::vector<CharRun>& runs, std::uint32_t format) {
  std::size_t h = std::hash<std::u16string_view>()(text) ^ (format * 0x9E3779B97F4A7C15ull);
  for (const CharRun& r : runs) h = h * 1000003u ^ (static_cast<std::size_t>(r.start) << 20 ^ r.format);
  return h;
}

}  // namespace

void StoryLayout::Layout(const TextStory& story, double width) {
  shapedLast_ = 0;
  if (!Available()) {
    paras_.clear();
    Stack();
    return;
  }
  if (!(width > 0)) width = 1;
  width = std::min(width, kNoWrap);
  // Fonts and paragraphs are cached by format index: new tables, or tables renumbered since, void them.
  if (story.SharedFormats() != formats_ || story.formats().Generation() != generation_) {
    formats_ = story.SharedFormats();
    generation_ = formats_->Generation();
    fonts_ = std::make_unique<Fonts>();
    paras_.clear();
  }
  if (width != width_ || lineHeight_ != laidOutWith_) paras_.clear();
  width_ = width;
  laidOutWith_ = lineHeight_;

  std::unordered_multimap<std::size_t, std::size_t> old;
  old.reserve(paras_.size());
  for (std::size_t i = 0; i < paras_.size(); ++i) old.emplace(KeyHash(paras_[i]->text, paras_[i]->runs, paras_[i]->format), i);

  std::vector<std::unique_ptr<Para>> next;
  next.reserve(story.Paragraphs().size());
  std::vector<CharRun> runs;
  std::u16string label;
  int number = 0;  // the place of a numbered paragraph in its list
  for (std::size_t i = 0; i < story.Paragraphs().size(); ++i) {
    LONG start = story.ParaStart(i);
    LONG end = story.Paragraphs()[i].end;
    std::u16string_view text(story.Text().data() + start, static_cast<std::size_t>(std::max<LONG>(end - 1 - start, 0)));
    std::uint32_t format = story.Paragraphs()[i].format;
    // Bullets, and numbers counted along consecutive paragraphs of one numbering.
    const ParaProps& pp = story.ParaFormat(format);
    label.clear();
    if (pp.numbering != 0) {
      const bool counted = pp.numbering > PFN_BULLET && pp.numbering <= PFN_UCROMAN;
      if (counted && i > 0) {
        const ParaProps& before = story.ParaFormat(story.Paragraphs()[i - 1].format);
        bool same = before.numbering == pp.numbering && before.numberingStart == pp.numberingStart &&
                    before.numberingStyle == pp.numberingStyle;
        number = same ? number + 1 : 0;
      } else {
        number = 0;
      }
      label = counted ? NumberLabel(pp, number) : std::u16string(1, kBullet);
    }
    runs.clear();
    for (std::size_t r = story.RunIndexAt(start); r < story.Runs().size() && story.Runs()[r].start < end; ++r)
      runs.push_back({std::max<LONG>(story.Runs()[r].start, start) - start, story.Runs()[r].format});
    std::unique_ptr<Para> reused;
    auto [a, b] = old.equal_range(KeyHash(text, runs, format));
    for (auto it = a; it != b; ++it)
      if (paras_[it->second] && paras_[it->second]->Matches(text, runs, format, label)) {
        reused = std::move(paras_[it->second]);
        old.erase(it);
        break;
      }
    if (!reused) {
      reused = BuildPara(story, i, width, *fonts_, label, lineHeight_);
      ++shapedLast_;
    }
    next.push_back(std::move(reused));
  }
  paras_ = std::move(next);
  Stack();
}

void StoryLayout::Stack() {
  lines_.clear();
  bullets_.clear();
  paraTops_.clear();
  lineInPara_.clear();
  paraStarts_.clear();
  // Slide text takes no space before its first paragraph nor after its last one.
  const bool slideText = laidOutWith_ == LineHeight::kFontSize;
  double y = slideText && !paras_.empty() ? -paras_.front()->before : 0;
  LONG pos = 0;
  for (std::size_t i = 0; i < paras_.size(); ++i) {
    const Para& p = *paras_[i];
    paraTops_.push_back(y);
    paraStarts_.push_back(pos);
    for (std::size_t k = 0; k < p.lines.size(); ++k) {
      LineInfo li = p.lines[k].info;
      li.start += pos;
      li.end += pos;
      li.top += y;
      li.baseline += y;
      li.paragraph = i;
      lines_.push_back(li);
      lineInPara_.push_back(k);
    }
    if (p.bullet) {
      BulletInfo b = *p.bullet;
      b.baseline += y;
      b.paragraph = i;
      bullets_.push_back(b);
    }
    y += p.height;
    pos += static_cast<LONG>(p.text.size()) + 1;
  }
  if (slideText && !paras_.empty()) y -= paras_.back()->after;
  height_ = y;
  length_ = pos;
}

RectF StoryLayout::ContentBounds() const {
  if (lines_.empty()) return {};
  RectF r{lines_.front().left, lines_.front().top, lines_.front().left + lines_.front().width,
          lines_.front().top + lines_.front().height};
  for (const LineInfo& l : lines_) {
    r.left = std::min(r.left, l.left);
    r.right = std::max(r.right, l.left + l.width);
    r.bottom = std::max(r.bottom, l.top + l.height);
  }
  for (const BulletInfo& b : bullets_) r.left = std::min(r.left, b.left);
  return r;
}

double StoryLayout::NaturalWidth() const {
  double w = 0;
  for (const LineInfo& l : lines_) w = std::max(w, l.left + l.width);
  return w;
}

std::size_t StoryLayout::LineOf(LONG cp) const {
  if (lines_.empty()) return 0;
  auto it = std::upper_bound(lines_.begin(), lines_.end(), cp, [](LONG c, const LineInfo& l) { return c < l.start; });
  return it == lines_.begin() ? 0 : static_cast<std::size_t>(it - lines_.begin() - 1);
}

double StoryLayout::XOfPosition(LONG cp) const {
  if (lines_.empty()) return 0;
  std::size_t li = LineOf(cp);
  const LineInfo& info = lines_[li];
  const Para& p = *paras_[info.paragraph];
  const Para::Line& line = p.lines[lineInPara_[li]];
  LONG local = std::clamp<LONG>(cp - paraStarts_[info.paragraph], 0, static_cast<LONG>(p.text.size()));
  return line.x + p.Query(line).cursorToX(local - line.base) * p.unit;
}

LONG StoryLayout::HitTest(double x, double y) const {
  if (lines_.empty()) return 0;
  std::size_t li = 0;
  while (li + 1 < lines_.size() && y >= lines_[li].top + lines_[li].height) ++li;
  const LineInfo& info = lines_[li];
  const Para& p = *paras_[info.paragraph];
  const Para::Line& line = p.lines[lineInPara_[li]];
  QTextLine ql = p.Query(line);
  int local = ql.xToCursor((x - line.x) / p.unit, QTextLine::CursorBetweenCharacters) + line.base;
  // A line break ends its line: a click past the end lands before it.
  int lineEnd = line.info.start + (line.info.end - line.info.start);
  if (local >= lineEnd && lineEnd > line.info.start && p.text[lineEnd - 1] == kLineBreak) local = lineEnd - 1;
  local = std::clamp<int>(local, 0, static_cast<int>(p.text.size()));
  return paraStarts_[info.paragraph] + local;
}

RectF StoryLayout::CaretRect(LONG cp) const {
  if (lines_.empty()) return {};
  const LineInfo& l = lines_[LineOf(cp)];
  double x = XOfPosition(cp);
  return {x, l.top, x, l.top + l.height};
}

std::vector<RectF> StoryLayout::SelectionRects(LONG start, LONG end) const {
  std::vector<RectF> out;
  if (start > end) std::swap(start, end);
  start = std::max<LONG>(start, 0);
  end = std::min(end, length_);
  if (start >= end) return out;
  for (std::size_t li = LineOf(start); li < lines_.size() && lines_[li].start < end; ++li) {
    const LineInfo& info = lines_[li];
    const Para& p = *paras_[info.paragraph];
    const Para::Line& line = p.lines[lineInPara_[li]];
    QTextLine ql = p.Query(line);
    const double u = p.unit;
    LONG ps = paraStarts_[info.paragraph];
    LONG textEnd = ps + static_cast<LONG>(p.text.size());
    LONG a = std::max(start, info.start), b = std::min({end, info.end, textEnd});
    std::vector<std::pair<double, double>> spans;
    int la = static_cast<int>(a - ps) - line.base, lb = static_cast<int>(b - ps) - line.base;
    // The line's layout text: the paragraph's from the layout's first character.
    const QStringView lt = QStringView(p.text).mid(line.base);
    bool mixed = std::any_of(lt.begin() + std::clamp(la, 0, static_cast<int>(lt.size())),
                             lt.begin() + std::clamp(lb, 0, static_cast<int>(lt.size())), [](QChar ch) {
                               auto d = ch.direction();
                               return d == QChar::DirR || d == QChar::DirAL;
                             });
    if (!mixed) {
      // Left to right throughout: positions are unambiguous (and include justification).
      if (la < lb) spans.emplace_back(line.x + ql.cursorToX(la) * u, line.x + ql.cursorToX(lb) * u);
    } else if (la < lb) {
      // Directions mixed: each glyph run is one visual piece; tabs have no glyphs and take the
      // room between their neighbours.
      for (const QGlyphRun& g : ql.glyphRuns(la, lb - la)) {
        const QList<QPointF> pos = g.positions();
        const QList<QPointF> adv = g.rawFont().advancesForGlyphIndexes(g.glyphIndexes(), QRawFont::UseDesignMetrics);
        double x1 = 1e300, x2 = -1e300;
        for (qsizetype k = 0; k < pos.size(); ++k) {
          x1 = std::min(x1, pos[k].x());
          x2 = std::max(x2, pos[k].x() + (k < adv.size() ? adv[k].x() : 0));
        }
        if (x1 <= x2) spans.emplace_back(line.x + x1 * u, line.x + x2 * u);
      }
      for (int i = la; i < lb; ++i)
        if (lt[i] == QChar(u'\t')) spans.emplace_back(line.x + ql.cursorToX(i) * u, line.x + ql.cursorToX(i + 1) * u);
    }
    if (end > textEnd && info.end > textEnd) {  // the paragraph mark: a space's width at the end
      double x = line.x + ql.cursorToX(static_cast<int>(textEnd - ps) - line.base) * u;
      spans.emplace_back(x, x + fonts_->Get(*formats_, p.markFormat, p.unit).spaceWidth);
    }
    std::sort(spans.begin(), spans.end());
    for (const auto& s : spans) {
      if (!out.empty() && out.back().top == info.top && s.first <= out.back().right + 0.5) {
        out.back().right = std::max(out.back().right, s.second);
      } else {
        out.push_back({s.first, info.top, s.second, info.top + info.height});
      }
    }
  }
  return out;
}

void StoryLayout::Draw(gfx::Dc& dc, const DrawParams& dp) const {
  if (lines_.empty() || !formats_) return;
  QPainter* painter = gfx::qt::BeginNative(dc);
  if (!painter) return;
  GlyphBlitter blitter(*painter);  // reads the clip while the transform is the identity
  painter->save();
  const QTransform twips(dp.scaleX, 0, 0, dp.scaleY, dp.originX, dp.originY);
  painter->setTransform(twips);
  // Lines are drawn in their paragraph's units.
  int unit = 1;
  auto useUnit = [&](int u) {
    if (u == unit) return;
    painter->setTransform(QTransform::fromScale(u, u) * twips);
    unit = u;
  };
  painter->setRenderHint(QPainter::TextAntialiasing, true);

  double yMin = -1e18, yMax = 1e18;
  if (dp.update && dp.scaleY > 0) {
    yMin = (dp.update->top - dp.originY) / dp.scaleY;
    yMax = (dp.update->bottom - dp.originY) / dp.scaleY;
  }
  LONG selA = std::min(dp.selStart, dp.selEnd), selB = std::max(dp.selStart, dp.selEnd);
  if (selA < selB) {
    for (const RectF& r : SelectionRects(selA, selB)) {
      if (r.bottom < yMin || r.top > yMax) continue;
      painter->fillRect(QRectF(r.left, r.top, r.Width(), r.Height()), ToQColor(dp.highlight));
    }
  }

  // The pen changes only where the colour does: most neighbouring runs share theirs.
  QColor pen;
  bool penSet = false;
  auto usePen = [&](const QColor& c) {
    if (penSet && c == pen) return;
    painter->setPen(c);
    pen = c;
    penSet = true;
  };
  for (const BulletInfo& b : bullets_) {
    const Para& p = *paras_[b.paragraph];
    painter->setFont(p.bulletFont);
    usePen(p.bulletColor);
    painter->drawText(QPointF(b.left, b.baseline),
                      QString::fromUtf16(p.label.data(), static_cast<qsizetype>(p.label.size())));
  }

  // Qt draws the underline and strike-out of a glyph run through the transform twice, far from the
  // run: a decorated run is drawn without them and they are filled here, from its first glyph to
  // the end of its last, at the face's underline position and a third of its ascent up, at least
  // a device pixel thick. Positions are in the current unit.
  const double minThickness = dp.scaleY > 0 ? 1.0 / dp.scaleY : 1.0;  // twips
  auto glyphs = [&](const QPointF& at, const QGlyphRun& g, const QColor& pen) {
    if (!blitter.Usable() || !blitter.Draw(at, g, pen.rgba())) painter->drawGlyphRun(at, g);
  };
  auto drawRun = [&](const QGlyphRun& g, double x, double y, const QColor& pen) {
    if (!(g.underline() || g.strikeOut()) || g.positions().isEmpty()) {
      glyphs(QPointF(x, y), g, pen);
      return;
    }
    QGlyphRun plain = g;
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    glyphs(QPointF(x, y), plain, pen);
    const QRawFont raw = g.rawFont();
    const QList<QPointF> pos = g.positions();
    const QList<QPointF> adv = raw.advancesForGlyphIndexes(g.glyphIndexes(), QRawFont::UseDesignMetrics);
    double x1 = 1e300, x2 = -1e300;
    for (qsizetype k = 0; k < pos.size(); ++k) {
      x1 = std::min(x1, pos[k].x());
      x2 = std::max(x2, pos[k].x() + (k < adv.size() ? adv[k].x() : 0));
    }
    double base = y + pos.front().y();
    double t = std::max(raw.lineThickness(), minThickness / unit);
    auto fill = [&](double at) { painter->fillRect(QRectF(x + x1, at - t / 2, x2 - x1, t), pen); };
    if (g.underline()) fill(base + raw.underlinePosition());
    if (g.strikeOut()) fill(base - raw.ascent() / 3);
  };
  // x and y in twips, size the font's in twips.
  auto drawRuns = [&](const QGlyphRun* runs, qsizetype count, double x, double y, const QColor& color,
                      DWORD effects, double size) {
    const QGlyphRun* end = runs + count;
    x /= unit;
    y /= unit;
    double d = std::max(size / 16.0, 1.0) / unit;
    const QColor grey(0x80, 0x80, 0x80), white(0xFF, 0xFF, 0xFF);
    if (effects & CFE_SHADOW) {
      usePen(grey);
      for (const QGlyphRun* g = runs; g != end; ++g) drawRun(*g, x + d, y + d, grey);
    }
    if (effects & CFE_EMBOSS) {
      usePen(white);
      for (const QGlyphRun* g = runs; g != end; ++g) drawRun(*g, x - d, y - d, white);
      usePen(grey);
      for (const QGlyphRun* g = runs; g != end; ++g) drawRun(*g, x + d, y + d, grey);
    }
    usePen(color);
    for (const QGlyphRun* g = runs; g != end; ++g) drawRun(*g, x, y, color);
  };

  // Qt builds glyph runs per query over every item of the line, so a line is asked once for all
  // its runs where they can be told apart by their faces: left to right, no selection inside,
  // neighbouring ranges in different faces, each holding only characters of its own face (no
  // fallback). Else each range is asked for its own.
  struct Piece {
    int a, b;
    const FontInfo* fi;
    bool ink;  // holds more than tabs, which have no glyphs
    qsizetype first = 0, count = 0;  // its runs in the line's list
  };
  std::vector<Piece> pieces;
  auto splitLine = [&](const QList<QGlyphRun>& runs) -> bool {
    std::size_t c = 0;
    while (c < pieces.size() && !pieces[c].ink) ++c;
    for (qsizetype i = 0; i < runs.size(); ++i) {
      if (c == pieces.size()) return false;
      const QRawFont raw = runs[i].rawFont();
      if (raw == pieces[c].fi->raw) {
        if (pieces[c].count == 0) pieces[c].first = i;
        ++pieces[c].count;
        continue;
      }
      // The next piece with glyphs; a piece with glyphs must not be left without runs.
      if (pieces[c].ink && pieces[c].count == 0) return false;
      std::size_t n = c + 1;
      while (n < pieces.size() && !pieces[n].ink) ++n;
      if (n == pieces.size() || !(raw == pieces[n].fi->raw)) return false;
      c = n;
      pieces[c].first = i;
      pieces[c].count = 1;
    }
    return std::none_of(pieces.begin(), pieces.end(), [](const Piece& pc) { return pc.ink && pc.count == 0; });
  };

  for (std::size_t li = 0; li < lines_.size(); ++li) {
    const LineInfo& info = lines_[li];
    if (info.top + info.height < yMin || info.top > yMax) continue;
    const Para& p = *paras_[info.paragraph];
    const Para::Line& line = p.lines[lineInPara_[li]];
    QTextLine ql = p.Query(line);
    useUnit(p.unit);
    LONG ps = paraStarts_[info.paragraph];
    int from = line.info.start, to = std::min<int>(line.info.end, static_cast<int>(p.text.size()));
    if (!p.bidi && !(selA < selB && selA - ps < to && selB - ps > from)) {
      pieces.clear();
      bool apart = true;
      const FontInfo* lastInk = nullptr;
      for (std::size_t ri = FirstRangeAfter(p.ranges, from); ri < p.ranges.size() && p.ranges[ri].start < to; ++ri) {
        const auto& r = p.ranges[ri];
        int a = std::max(r.start, from), b = std::min(r.start + r.length, to);
        if (a >= b) continue;
        const FontInfo& fi = fonts_->Get(*formats_, r.format, p.unit);
        if (fi.effects & CFE_HIDDEN) {  // drawn range by range, which leaves it out
          apart = false;
          break;
        }
        bool ink = false;
        apart = fi.raw.isValid();
        for (int i = a; i < b && apart; ++i) {
          char16_t ch = p.text[static_cast<std::size_t>(i)];
          if (ch == u'\t') continue;
          ink = true;
          apart = !QChar::isSurrogate(ch) && fi.raw.supportsCharacter(ch);
        }
        if (apart && ink) {
          apart = !lastInk || !(fi.raw == lastInk->raw);
          lastInk = &fi;
        }
        if (!apart) break;
        pieces.push_back({a, b, &fi, ink});
      }
      if (apart && pieces.size() > 1) {
        QList<QGlyphRun> runs = ql.glyphRuns(from - line.base, to - from);
        if (splitLine(runs)) {
          for (const Piece& pc : pieces) {
            if (pc.count == 0) continue;
            double y = info.baseline - line.qtAscent - pc.fi->shift;
            drawRuns(runs.constData() + pc.first, pc.count, line.x, y, pc.fi->color, pc.fi->effects, pc.fi->pixels);
          }
          continue;
        }
      }
    }
    for (std::size_t ri = FirstRangeAfter(p.ranges, from); ri < p.ranges.size() && p.ranges[ri].start < to; ++ri) {
      const auto& r = p.ranges[ri];
      int a = std::max(r.start, from), b = std::min(r.start + r.length, to);
      if (a >= b) continue;
      const FontInfo& fi = fonts_->Get(*formats_, r.format, p.unit);
      if (fi.effects & CFE_HIDDEN) continue;
      double y = info.baseline - line.qtAscent - fi.shift;
      // Split at the selection so that selected glyphs take the highlight colour.
      int cuts[4] = {a, std::clamp<int>(static_cast<int>(selA - ps), a, b), std::clamp<int>(static_cast<int>(selB - ps), a, b), b};
      for (int c = 0; c < 3; ++c) {
        if (cuts[c] >= cuts[c + 1]) continue;
        bool selected = c == 1 && selA < selB;
        QList<QGlyphRun> runs = ql.glyphRuns(cuts[c] - line.base, cuts[c + 1] - cuts[c]);
        drawRuns(runs.constData(), runs.size(), line.x, y, selected ? ToQColor(dp.highlightText) : fi.color, fi.effects,
                 fi.pixels);
      }
    }
  }

  // The marked range (an input method's pre-edit) is underlined in each run's colour, at the face's
  // underline position, at least a device pixel thick.
  const LONG markA = std::min(dp.markStart, dp.markEnd), markB = std::max(dp.markStart, dp.markEnd);
  if (markA < markB) {
    useUnit(1);
    for (const LineInfo& info : lines_) {
      if (info.end <= markA || info.start >= markB) continue;
      if (info.top + info.height < yMin || info.top > yMax) continue;
      const Para& p = *paras_[info.paragraph];
      const LONG ps = paraStarts_[info.paragraph];
      const int from = static_cast<int>(std::max(info.start, markA) - ps);
      const int to = static_cast<int>(std::min(info.end, markB) - ps);
      for (std::size_t ri = FirstRangeAfter(p.ranges, from); ri < p.ranges.size() && p.ranges[ri].start < to; ++ri) {
        const auto& r = p.ranges[ri];
        const int a = std::max(r.start, from), b = std::min(r.start + r.length, to);
        if (a >= b) continue;
        const FontInfo& fi = fonts_->Get(*formats_, r.format, p.unit);
        if (fi.effects & CFE_HIDDEN) continue;
        const QFontMetricsF metrics(fi.full);
        const double t = std::max(metrics.lineWidth(), minThickness);
        const double y = info.baseline - fi.shift + std::max(metrics.underlinePos(), t);
        for (const RectF& box : SelectionRects(ps + a, ps + b)) {
          if (box.bottom <= info.top || box.top >= info.top + info.height) continue;
          painter->fillRect(QRectF(box.left, y - t / 2, box.Width(), t), fi.color);
        }
      }
    }
  }
  painter->restore();
  gfx::qt::Resync(dc);
}

}  // namespace textsvc::layout
