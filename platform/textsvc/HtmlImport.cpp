/*
 * Turns clipboard HTML into paragraphs and character runs of a TextStory, with Qt's rich text
 * document as the parser. The input is cut at the first NUL, stripped of its clipboard header and
 * loaded into a document that fetches nothing. Each block then gives one paragraph format and each
 * fragment one character format, interned in the format tables that the new story takes from the
 * target. The result is built aside and moved over the target at the end, so a refused input
 * leaves the target unchanged.
 */
#include "platform/textsvc/HtmlImport.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/Utf.h"

namespace textsvc {

namespace {

constexpr std::size_t kMaxHtml = 16u << 20;

// A document that never fetches what the markup refers to (images, style sheets).
class UntrustedDocument : public QTextDocument {
protected:
  // The empty result ends the lookup here; the base class could read local files the markup names.
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The fragment between the clipboard header's offsets, when the header is there and sane.
std::string_view Fragment(std::string_view html) {
  if (html.substr(0, 8) != "Version:") return html;
  auto number = [&](std::string_view key) -> long long {
    // A key that starts beyond byte 512 belongs to the markup, not the header, and counts as
    // missing. At most 12 digits are read, so v cannot overflow; a value such as -1 has no leading
    // digit and also counts as missing.
    auto at = html.find(key);
    if (at == std::string_view::npos || at > 512) return -1;
    long long v = 0;
    std::size_t i = at + key.size();
    int digits = 0;
    while (i < html.size() && html[i] >= '0' && html[i] <= '9' && digits < 12) v = v * 10 + (html[i++] - '0'), ++digits;
    return digits ? v : -1;
  };
  long long start = number("StartHTML:");
  long long end = number("EndHTML:");
  // Offsets count from the start of the header and must fit the text left after the NUL cut;
  // otherwise the input is returned whole.
  if (start < 0 || end < start || static_cast<unsigned long long>(end) > html.size()) return html;
  return html.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// A point is 20 twips, so 10.5 points give 210. NaN would pass through the clamp and make the cast
// undefined, hence the test before it.
LONG Twips(double points) {
  if (!std::isfinite(points)) return 0;
  return static_cast<LONG>(std::clamp(points * 20.0, -8388607.0, 8388607.0));
}

std::u16string ToU16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

}  // namespace

bool ImportHtml(std::string_view html, TextStory& story) {
  if (html.empty() || html.size() > kMaxHtml) return false;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;  // fonts need the GUI
  std::size_t zero = html.find('\0');
  html = Fragment(html.substr(0, zero));
  UntrustedDocument doc;
  doc.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));

  // Format ids interned below must still be valid in the target after the move, so both stories
  // work on the same tables.
  TextStory out(story.SharedFormats());
  out.Clear();
  auto& formats = out.formats();
  // These defaults serve a document whose first blocks have no fragments; later empty blocks reuse
  // the last run's format.
  std::uint32_t lastChar = formats.chars.Intern(CharProps{});
  std::uint32_t lastPara = formats.paras.Intern(ParaProps{});
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat bf = block.blockFormat();
    ParaProps pp;
    switch (bf.alignment() & Qt::AlignHorizontal_Mask) {
      case Qt::AlignRight: pp.alignment = PFA_RIGHT; break;
      case Qt::AlignHCenter: pp.alignment = PFA_CENTER; break;
      case Qt::AlignJustify: pp.alignment = PFA_JUSTIFY; break;
      default: pp.alignment = PFA_LEFT; break;
    }
    // Margins are in pixels at 96 per inch; 15 twips each.
    LONG left = static_cast<LONG>(std::clamp(bf.leftMargin() * 15.0, 0.0, 8388607.0));
    LONG first = static_cast<LONG>(std::clamp(bf.textIndent() * 15.0, -8388607.0, 8388607.0));
    // The start indent is that of the first line, and the offset leads from there to the further
    // lines. A margin of 40 pixels with an indent of -20 gives 600 and -300: start 300, offset
    // 300, further lines at 600.
    pp.startIndent = left + first;
    pp.offset = -first;
    pp.rightIndent = static_cast<LONG>(std::clamp(bf.rightMargin() * 15.0, 0.0, 8388607.0));
    pp.spaceBefore = static_cast<LONG>(std::clamp(bf.topMargin() * 15.0, 0.0, 8388607.0));
    pp.spaceAfter = static_cast<LONG>(std::clamp(bf.bottomMargin() * 15.0, 0.0, 8388607.0));
    if (QTextList* list = block.textList()) {
      auto style = list->format().style();
      bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                    style == QTextListFormat::ListSquare;
      pp.numbering = bullet ? PFN_BULLET : 2;
      // Each list level moves the whole paragraph by a quarter inch, so level 2 adds 720 twips.
      pp.startIndent += 360 * list->format().indent();
    }
    lastPara = formats.paras.Intern(pp);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      QTextCharFormat cf = frag.charFormat();
      CharProps cp;
      QStringList families = cf.fontFamilies().toStringList();
      if (!families.isEmpty() && !families.first().isEmpty()) {
        cp.face = ToU16(families.first());
        if (cp.face.size() > LF_FACESIZE - 1) cp.face.resize(LF_FACESIZE - 1);
      }
      // A size of zero or less means none was set in points, and the default height stays.
      if (cf.fontPointSize() > 0) cp.height = std::clamp<LONG>(Twips(cf.fontPointSize()), 20, 32760);
      if (cf.fontWeight() >= QFont::DemiBold) cp.effects |= CFE_BOLD, cp.weight = FW_BOLD;
      if (cf.fontItalic()) cp.effects |= CFE_ITALIC;
      if (cf.fontUnderline()) cp.effects |= CFE_UNDERLINE;
      if (cf.fontStrikeOut()) cp.effects |= CFE_STRIKEOUT;
      if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript) cp.effects |= CFE_SUPERSCRIPT;
      if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript) cp.effects |= CFE_SUBSCRIPT;
      if (cf.foreground().style() != Qt::NoBrush) {
        QColor c = cf.foreground().color();
        cp.color = RGB(c.red(), c.green(), c.blue());
      }
      lastChar = formats.chars.Intern(cp);
      std::u16string text = ToU16(frag.text());
      // Line separators and object placeholders of the document are a line break and nothing.
      std::u16string clean;
      clean.reserve(text.size());
      for (char16_t c : text) {
        if (c == 0x2028) clean.push_back(u'\v');
        else if (c == 0xFFFC || c == u'\r' || c == u'\n' || c == 0x2029) continue;
        else clean.push_back(c);
      }
      out.Append(clean, lastChar);
    }
    // The last block is left to Finish, so no extra empty paragraph follows the text.
    if (block.next().isValid()) out.EndParagraph(lastChar, lastPara);
  }
  out.Finish(lastChar, lastPara);
  story = std::move(out);
  return true;
}

}  // namespace textsvc
