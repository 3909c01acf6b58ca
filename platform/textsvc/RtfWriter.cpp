#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/textsvc/CodePage.h"
#include "platform/textsvc/Rtf.h"

namespace textsvc {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char16_t kBulletByte = 0xB7;  // the bullet of the Symbol font

void Num(std::string& out, long long v) { out += std::to_string(v); }

void Kw(std::string& out, const char* word, long long v) {
  out += '\\';
  out += word;
  Num(out, v);
}

void HexByte(std::string& out, unsigned char b) {
  out += "\\'";
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

// Text in a run: ASCII as it is, the rest as \uN with a code page 1252 fallback. A run in a symbol
// font writes its bytes as they are.
void Escaped(std::string& out, std::u16string_view text, bool symbol) {
  for (char16_t c : text) {
    switch (c) {
      case u'\\': out += "\\\\"; continue;
      case u'{': out += "\\{"; continue;
      case u'}': out += "\\}"; continue;
      case u'\t': out += "\\tab "; continue;
      case u'\v': out += "\\line "; continue;
      default: break;
    }
    if (c >= 0x20 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (symbol && c <= 0xFF) {
      HexByte(out, static_cast<unsigned char>(c));
    } else if (c < 0x20) {
      // Other control characters carry nothing a reader could use.
    } else {
      Kw(out, "u", c > 0x7FFF ? static_cast<long long>(c) - 65536 : static_cast<long long>(c));
      auto b = EncodeCp1252(c);
      if (b && *b >= 0x20)
        HexByte(out, *b);
      else
        out += '?';
    }
  }
}

using FontKey = std::tuple<std::u16string, int, int>;  // face, charset, pitch and family

class Writer {
public:
  Writer(const TextStory& story, LONG start, LONG end) : s_(story), start_(start), end_(end) {}

  std::string Run() {
    CollectTables();
    std::string out;
    out.reserve(static_cast<std::size_t>(end_ - start_) * 2 + 1024);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
    WriteFontTable(out);
    WriteColourTable(out);
    WriteListTables(out);
    out += '\n';
    WriteBody(out);
    out += "}\n";
    return out;
  }

private:
  int FontIndex(const CharProps& c) {
    FontKey key{c.face, c.charset, c.pitchFamily};
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    int id = static_cast<int>(fontOrder_.size());
    fonts_.emplace(key, id);
    fontOrder_.push_back(key);
    return id;
  }

  int ColourIndex(COLORREF c) {
    auto it = colours_.find(c);
    if (it != colours_.end()) return it->second;
    int id = static_cast<int>(colourOrder_.size()) + 1;  // entry 0 is "automatic"
    colours_.emplace(c, id);
    colourOrder_.push_back(c);
    return id;
  }

  void CollectTables() {
    std::size_t first = s_.RunIndexAt(start_);
    for (std::size_t i = first; i < s_.Runs().size() && s_.Runs()[i].start < end_; ++i) {
      const CharProps& c = s_.CharFormat(s_.Runs()[i].format);
      FontIndex(c);
      ColourIndex(c.color);
    }
    auto [p0, p1] = s_.ParasTouched(start_, end_);
    for (std::size_t i = p0; i <= p1; ++i) {
      const ParaProps& pp = s_.ParaFormat(s_.Paragraphs()[i].format);
      if ((pp.numbering == PFN_BULLET || pp.numbering > PFN_UCROMAN) && bulletFont_ < 0) {
        CharProps symbol;
        symbol.face = u"Symbol";
        symbol.charset = SYMBOL_CHARSET;
        symbol.pitchFamily = 0x50 | 0x2;
        bulletFont_ = FontIndex(symbol);
      }
      if (pp.numbering > PFN_BULLET && pp.numbering <= PFN_UCROMAN)
        FontIndex(s_.CharFormat(s_.CharFormatAt(s_.ParaStart(i))));  // the label's
    }
    // Where each numbered paragraph stands in its list: consecutive paragraphs of one numbering
    // count on, from the start of the story so that a part of it numbers as the whole does.
    for (std::size_t i = p0; i <= p1; ++i) {
      const ParaProps& pp = s_.ParaFormat(s_.Paragraphs()[i].format);
      if (pp.numbering > PFN_BULLET && pp.numbering <= PFN_UCROMAN) ListOf(pp);
    }
    numberIndex_.assign(s_.Paragraphs().size(), 0);
    for (std::size_t i = 1; i <= p1; ++i) {
      const ParaProps& a = s_.ParaFormat(s_.Paragraphs()[i - 1].format);
      const ParaProps& b = s_.ParaFormat(s_.Paragraphs()[i].format);
      if (b.numbering > PFN_BULLET && a.numbering == b.numbering && a.numberingStyle == b.numberingStyle &&
          a.numberingStart == b.numberingStart)
        numberIndex_[i] = numberIndex_[i - 1] + 1;
    }
  }

  void WriteFontTable(std::string& out) {
    out += "{\\fonttbl";
    for (std::size_t i = 0; i < fontOrder_.size(); ++i) {
      const auto& [face, charset, pf] = fontOrder_[i];
      static const char* const families[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor"};
      int family = (pf >> 4) & 0xF;
      out += "{";
      Kw(out, "f", static_cast<long long>(i));
      out += '\\';
      out += family < 6 ? families[family] : "fnil";
      if (pf & 0x3) Kw(out, "fprq", pf & 0x3);
      Kw(out, "fcharset", charset);
      out += ' ';
      Escaped(out, face, false);
      out += ";}";
    }
    out += "}";
  }

  using ListKey = std::tuple<WORD, WORD, WORD>;  // kind, start, style
  static ListKey KeyOf(const ParaProps& p) {
    return {p.numbering, std::max<WORD>(p.numberingStart, 1), static_cast<WORD>(p.numberingStyle & 0xF00)};
  }
  // The list (and its override, of the same number) of a numbering, from 1.
  int ListOf(const ParaProps& p) {
    ListKey key = KeyOf(p);
    auto it = lists_.find(key);
    if (it != lists_.end()) return it->second;
    int id = static_cast<int>(listOrder_.size()) + 1;
    lists_.emplace(key, id);
    listOrder_.push_back(key);
    return id;
  }

  // One list of one level per numbering: its kind, start and the text around the number.
  void WriteListTables(std::string& out) {
    if (listOrder_.empty()) return;
    out += "{\\*\\listtable";
    for (std::size_t i = 0; i < listOrder_.size(); ++i) {
      const auto& [kind, start, style] = listOrder_[i];
      int nfc = 0;
      switch (kind) {
        case PFN_UCROMAN: nfc = 1; break;
        case PFN_LCROMAN: nfc = 2; break;
        case PFN_UCLETTER: nfc = 3; break;
        case PFN_LCLETTER: nfc = 4; break;
        default: nfc = 0; break;
      }
      const char* before = style == PFNS_PARENS ? "(" : "";
      const char* after = style == PFNS_PERIOD ? "." : style == PFNS_PLAIN ? "" : ")";
      std::size_t length = std::strlen(before) + 1 + std::strlen(after);
      out += "{\\list";
      Kw(out, "listtemplateid", static_cast<long long>(i + 1));
      out += "{\\listlevel";
      Kw(out, "levelnfc", nfc);
      out += "\\leveljc0";
      Kw(out, "levelstartat", start);
      out += "\\levelfollow0{\\leveltext ";
      HexByte(out, static_cast<unsigned char>(length));
      out += before;
      out += "\\'00";
      out += after;
      out += ";}{\\levelnumbers";
      HexByte(out, static_cast<unsigned char>(std::strlen(before) + 1));
      out += ";}}";
      Kw(out, "listid", static_cast<long long>(i + 1));
      out += "}";
    }
    out += "}{\\listoverridetable";
    for (std::size_t i = 0; i < listOrder_.size(); ++i) {
      out += "{\\listoverride";
      Kw(out, "listid", static_cast<long long>(i + 1));
      out += "\\listoverridecount0";
      Kw(out, "ls", static_cast<long long>(i + 1));
      out += "}";
    }
    out += "}";
  }

  void WriteColourTable(std::string& out) {
    out += "{\\colortbl;";
    for (COLORREF c : colourOrder_) {
      Kw(out, "red", GetRValue(c));
      Kw(out, "green", GetGValue(c));
      Kw(out, "blue", GetBValue(c));
      out += ';';
    }
    out += "}";
  }

  void WriteChar(std::string& out, const CharProps& c) {
    out += "\\plain";
    Kw(out, "f", FontIndex(c));
    Kw(out, "fs", (c.height + 5) / 10);
    bool bold = c.effects & CFE_BOLD;
    if (bold) out += "\\b";
    if (c.weight != (bold ? FW_BOLD : FW_NORMAL)) Kw(out, "vlweight", c.weight);
    if (c.effects & CFE_ITALIC) out += "\\i";
    if (c.effects & CFE_UNDERLINE) out += "\\ul";
    if (c.effects & CFE_STRIKEOUT) out += "\\strike";
    if (c.effects & CFE_PROTECTED) out += "\\protect";
    if (c.effects & CFE_SHADOW) out += "\\shad";
    if (c.effects & CFE_EMBOSS) out += "\\embo";
    if (c.effects & CFE_ALLCAPS) out += "\\caps";
    if (c.effects & CFE_HIDDEN) out += "\\v";
    if (c.effects & CFE_SUPERSCRIPT) out += "\\super";
    if (c.effects & CFE_SUBSCRIPT) out += "\\sub";
    if (c.offset > 0) Kw(out, "up", (c.offset + 5) / 10);
    if (c.offset < 0) Kw(out, "dn", (-c.offset + 5) / 10);
    Kw(out, "cf", ColourIndex(c.color));
    if (c.lcid != 0) Kw(out, "lang", c.lcid & 0xFFFF);
    out += ' ';
  }

  // A paragraph's properties, its numbering included.
  void WritePara(std::string& out, const ParaProps& p, std::size_t index) {
    out += "\\pard";
    switch (p.alignment) {
      case PFA_CENTER: out += "\\qc"; break;
      case PFA_RIGHT: out += "\\qr"; break;
      case PFA_JUSTIFY: out += "\\qj"; break;
      default: out += "\\ql"; break;
    }
    LONG fi = -p.offset;
    LONG li = p.startIndent + p.offset;
    if (fi) Kw(out, "fi", fi);
    if (li) Kw(out, "li", li);
    if (p.rightIndent) Kw(out, "ri", p.rightIndent);
    // Space in lines is written in hundredths of a line.
    if (p.spaceBefore) Kw(out, p.spaceBefore > 0 ? "sb" : "lisb", std::abs(static_cast<long long>(p.spaceBefore)));
    if (p.spaceAfter) Kw(out, p.spaceAfter > 0 ? "sa" : "lisa", std::abs(static_cast<long long>(p.spaceAfter)));
    switch (p.lineSpacingRule) {
      case 1: out += "\\sl360\\slmult1"; break;
      case 2: out += "\\sl480\\slmult1"; break;
      case 3: if (p.lineSpacing > 0) Kw(out, "sl", p.lineSpacing); break;
      case 4: if (p.lineSpacing > 0) Kw(out, "sl", -static_cast<long long>(p.lineSpacing)); break;
      case 5:
        if (p.lineSpacing > 0) {
          Kw(out, "sl", static_cast<long long>(p.lineSpacing) * 12);
          out += "\\slmult1";
        }
        break;
      default: break;
    }
    for (int i = 0; i < p.tabCount && i < MAX_TAB_STOPS; ++i) {
      LONG t = p.tabs[i];
      int align = (t >> 24) & 0xF;
      LONG pos = t & 0xFFFFFF;
      if (align == 4) {
        Kw(out, "tb", pos);
        continue;
      }
      if (align == 1) out += "\\tqc";
      if (align == 2) out += "\\tqr";
      if (align == 3) out += "\\tqdec";
      Kw(out, "tx", pos);
    }
    if (p.numbering == PFN_BULLET || p.numbering > PFN_UCROMAN) {
      // The bullet first, for readers that do not know numbering, then the numbering itself.
      out += "{\\pntext";
      Kw(out, "f", bulletFont_);
      out += "\\'b7\\tab}{\\*\\pn\\pnlvlblt";
      Kw(out, "pnf", bulletFont_);
      Kw(out, "pnindent", p.numberingTab);
      out += "{\\pntxtb\\'b7}}";
    } else if (p.numbering != 0) {
      // Numbers go through the list table (readers take the old \pn form for a new list at every
      // paragraph), with the label for readers that do not number, in the first run's font.
      Kw(out, "ls", ListOf(p));
      out += "\\ilvl0";
      if (p.numberingTab) Kw(out, "vlnumtab", p.numberingTab);
      out += "{\\listtext\\pard\\plain";
      Kw(out, "f", FontIndex(s_.CharFormat(s_.CharFormatAt(s_.ParaStart(index)))));
      out += ' ';  // the label is not part of the control word
      Escaped(out, NumberLabel(p, numberIndex_[index]), false);
      out += "\\tab}";
    }
    if (out.back() != '}') out += ' ';  // a space after a group would be text
  }

  void WriteBody(std::string& out) {
    const std::u16string& text = s_.Text();
    const auto& runs = s_.Runs();
    std::size_t ri = s_.RunIndexAt(start_);
    std::size_t pi = s_.ParaIndexAt(start_);
    std::uint32_t lastChar = UINT32_MAX;
    std::uint32_t lastPara = UINT32_MAX;
    bool paraStart = true;
    LONG finalMark = s_.Length() - 1;
    for (LONG p = start_; p < end_;) {
      if (paraStart) {
        std::uint32_t pf = s_.Paragraphs()[pi].format;
        // A numbered paragraph has a label of its own.
        if (pf != lastPara || s_.ParaFormat(pf).numbering != 0) {
          WritePara(out, s_.ParaFormat(pf), pi);
          lastPara = pf;
          lastChar = UINT32_MAX;  // the numbering group may have changed nothing, but be plain
        }
        paraStart = false;
      }
      while (ri + 1 < runs.size() && runs[ri + 1].start <= p) ++ri;
      std::uint32_t cf = runs[ri].format;
      const CharProps& props = s_.CharFormat(cf);
      // Raised and lowered runs are groups of their own: not every reader ends them at \plain.
      const bool script = props.effects & (CFE_SUPERSCRIPT | CFE_SUBSCRIPT);
      if (script) {
        out += '{';
        WriteChar(out, props);
      } else if (cf != lastChar) {
        WriteChar(out, props);
        lastChar = cf;
      }
      LONG runEnd = std::min(s_.RunEnd(ri), end_);
      LONG q = p;
      while (q < runEnd && text[q] != u'\r') ++q;
      Escaped(out, std::u16string_view(text).substr(p, q - p), props.charset == SYMBOL_CHARSET);
      if (script) {
        out += '}';
        lastChar = UINT32_MAX;
      }
      if (q < runEnd) {
        // A paragraph mark; the story's final mark is implied by the end of the document.
        if (q != finalMark) out += "\\par\n";
        ++q;
        if (pi + 1 < s_.Paragraphs().size()) ++pi;  // never past the list, whatever the text holds
        paraStart = true;
      }
      p = q;
    }
  }

  const TextStory& s_;
  LONG start_, end_;
  std::map<FontKey, int> fonts_;
  std::vector<FontKey> fontOrder_;
  std::map<COLORREF, int> colours_;
  std::vector<COLORREF> colourOrder_;
  int bulletFont_ = -1;
  std::vector<int> numberIndex_;  // per paragraph: its place in its numbered list
  std::map<ListKey, int> lists_;
  std::vector<ListKey> listOrder_;
};

}  // namespace

std::string WriteRtf(const TextStory& story, LONG start, LONG end) {
  story.Clamp(start, end);
  return Writer(story, start, end).Run();
}

}  // namespace textsvc
