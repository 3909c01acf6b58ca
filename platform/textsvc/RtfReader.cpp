/*
 * Parses RTF bytes in one pass and builds the story's runs and paragraphs from them. Parse()
 * splits the input into groups, control words and text. Each group gets a copy of its parent's
 * State, so closing the group undoes what was set inside it. 8-bit text gathers in bytes_, is
 * decoded into text_, and goes to the story when FlushText() runs, which has to happen before the
 * formatting it was written under changes. Font, colour and list tables are collected first and
 * looked up by number afterwards. Bytes that lack the RTF signature are stored as plain text.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Utf.h"
#include "platform/textsvc/CodePage.h"
#include "platform/textsvc/Rtf.h"

namespace textsvc {

namespace {

// Groups nested deeper than this get no State of their own; they are counted in tooDeep_ so that
// their closing braces still match.
constexpr int kMaxDepth = 256;
constexpr std::size_t kMaxFonts = 16384;
constexpr std::size_t kMaxColours = 16384;
// Bounds the raw name while it is gathered. EndFont() later cuts the trimmed name to LF_FACESIZE -
// 1 units.
constexpr std::size_t kMaxFontName = 256;
// ClampTwips() holds distances within plus or minus 8388607 twips.
constexpr LONG kMaxTwips = 0x7FFFFF;
constexpr LONG kMaxLineHundredths = 32767;
// Bounds both the lists of the list table and the \ls overrides that point at them.
constexpr std::size_t kMaxLists = 4096;
constexpr std::size_t kMaxListLevels = 9;
// Limits the level text and the \pntxtb and \pntxta texts; units beyond it are dropped.
constexpr std::size_t kMaxLevelText = 64;

// Says where the text of a group goes. A nested group inherits the value, so everything inside a
// skipped destination is skipped too, until the group that set it closes.
enum class Dest { Text, Skip, FontTable, ColourTable, Pn, PnTextBefore, PnTextAfter, ListText, ListTable, LevelText,
                  ListOverrideTable };

// FNil to FBidi must stay together and in this order: Word() subtracts FNil from the keyword to
// index an eight-entry table of families, so FSwiss gives index 2 and family 0x20.
enum class Kw {
  None,
  // document
  Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U,
  // destinations
  FontTable, ColourTable, SkipDest, Pn, PnText, ListText, Field, FldRslt, Star,
  // font table
  FNil, FRoman, FSwiss, FModern, FScript, FDecor, FTech, FBidi, FCharset, FPrq, Cpg,
  // colour table
  Red, Green, Blue,
  // characters
  Plain, B, I, Ul, UlKind, UlNone, Hidden, Strike, StrikeD, Fs, F, Cf, Super, Sub, NoSuperSub, Up, Dn, Lang, Protect, Shad, Embo, Caps,
  Weight,
  // paragraphs
  Pard, Par, Line, Tab, NumTab, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Lisb, Lisa, Sl, SlMult, Tx, Tb, Tqc, Tqr, Tqdec, Ls, Cell, Row,
  // numbering inside \pn
  PnLvlBlt, PnLvlBody, PnLvlCont, PnDec, PnLcLtr, PnUcLtr, PnLcRm, PnUcRm, PnIndent, PnStart, PnTxtB, PnTxtA,
  // list tables
  ListTable, List, ListLevel, LevelNfc, LevelStartAt, LevelText, ListId, ListOverrideTable, ListOverride, ILvl,
  // special characters
  EmDash, EnDash, Bullet, LQuote, RQuote, LDblQuote, RDblQuote, EmSpace, EnSpace, QmSpace, Zwj, Zwnj, Bin,
};

// The map is built once, on first use. Its keys are views of string literals, which live as long
// as the program; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, Kw>& Keywords() {
  static const std::unordered_map<std::string_view, Kw> map = [] {
    // Several words may share one Kw when the model makes no difference between them: \sect and
    // \page end a paragraph just as \par does, and \qd justifies like \qj.
    std::unordered_map<std::string_view, Kw> m = {
        {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca}, {"ansicpg", Kw::AnsiCpg},
        {"deff", Kw::Deff}, {"uc", Kw::Uc}, {"u", Kw::U},
        {"fonttbl", Kw::FontTable}, {"colortbl", Kw::ColourTable}, {"pn", Kw::Pn}, {"pntext", Kw::PnText},
        {"listtext", Kw::ListText}, {"field", Kw::Field}, {"fldrslt", Kw::FldRslt},
        {"fnil", Kw::FNil}, {"froman", Kw::FRoman}, {"fswiss", Kw::FSwiss}, {"fmodern", Kw::FModern},
        {"fscript", Kw::FScript}, {"fdecor", Kw::FDecor}, {"ftech", Kw::FTech}, {"fbidi", Kw::FBidi},
        {"fcharset", Kw::FCharset}, {"fprq", Kw::FPrq}, {"cpg", Kw::Cpg},
        {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue},
        {"plain", Kw::Plain}, {"b", Kw::B}, {"i", Kw::I}, {"ul", Kw::Ul}, {"ulnone", Kw::UlNone}, {"v", Kw::Hidden},
        {"strike", Kw::Strike}, {"striked", Kw::StrikeD}, {"fs", Kw::Fs}, {"f", Kw::F}, {"cf", Kw::Cf},
        {"super", Kw::Super}, {"sub", Kw::Sub}, {"nosupersub", Kw::NoSuperSub}, {"up", Kw::Up}, {"dn", Kw::Dn},
        {"lang", Kw::Lang}, {"protect", Kw::Protect}, {"shad", Kw::Shad}, {"embo", Kw::Embo}, {"caps", Kw::Caps},
        {"vlweight", Kw::Weight},
        {"pard", Kw::Pard}, {"vlnumtab", Kw::NumTab}, {"par", Kw::Par}, {"sect", Kw::Par}, {"page", Kw::Par}, {"line", Kw::Line},
        {"tab", Kw::Tab}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr}, {"qj", Kw::Qj}, {"qd", Kw::Qj},
        {"li", Kw::Li}, {"ri", Kw::Ri}, {"fi", Kw::Fi}, {"sb", Kw::Sb}, {"sa", Kw::Sa}, {"sl", Kw::Sl},
        {"lisb", Kw::Lisb}, {"lisa", Kw::Lisa},
        {"slmult", Kw::SlMult}, {"tx", Kw::Tx}, {"tb", Kw::Tb}, {"tqc", Kw::Tqc}, {"tqr", Kw::Tqr},
        {"tqdec", Kw::Tqdec}, {"ls", Kw::Ls}, {"cell", Kw::Cell}, {"row", Kw::Row},
        {"pnlvlblt", Kw::PnLvlBlt}, {"pnlvlbody", Kw::PnLvlBody}, {"pnlvlcont", Kw::PnLvlCont},
        {"pndec", Kw::PnDec}, {"pnlcltr", Kw::PnLcLtr}, {"pnucltr", Kw::PnUcLtr}, {"pnlcrm", Kw::PnLcRm},
        {"pnucrm", Kw::PnUcRm}, {"pnindent", Kw::PnIndent}, {"pnstart", Kw::PnStart}, {"pntxtb", Kw::PnTxtB}, {"pntxta", Kw::PnTxtA},
        {"listtable", Kw::ListTable}, {"list", Kw::List}, {"listlevel", Kw::ListLevel}, {"levelnfc", Kw::LevelNfc},
        {"levelnfcn", Kw::LevelNfc}, {"levelstartat", Kw::LevelStartAt}, {"leveltext", Kw::LevelText},
        {"listid", Kw::ListId}, {"listoverridetable", Kw::ListOverrideTable}, {"listoverride", Kw::ListOverride},
        {"ilvl", Kw::ILvl},
        {"emdash", Kw::EmDash}, {"endash", Kw::EnDash}, {"bullet", Kw::Bullet}, {"lquote", Kw::LQuote},
        {"rquote", Kw::RQuote}, {"ldblquote", Kw::LDblQuote}, {"rdblquote", Kw::RDblQuote},
        {"emspace", Kw::EmSpace}, {"enspace", Kw::EnSpace}, {"qmspace", Kw::QmSpace}, {"zwj", Kw::Zwj},
        {"zwnj", Kw::Zwnj}, {"bin", Kw::Bin},
    };
    // The kinds of underline: the model keeps one.
    for (std::string_view u : {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
                               "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
      m.emplace(u, Kw::UlKind);
    // Destinations whose content is not text of the story.
    for (std::string_view d :
         {"stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
          "footerr", "footerf", "footnote", "annotation", "fldinst", "revtbl",
          "rsidtbl", "xmlnstbl", "levelnumbers", "listname", "liststylename", "themedata", "colorschememapping", "datastore", "latentstyles", "generator",
          "pgdsctbl", "bkmkstart", "bkmkend", "shpinst", "nonshppict", "shppict", "mmathPr", "ftnsep", "ftnsepc",
          "aftnsep", "aftnsepc", "private", "filetbl", "userprops", "docvar", "atnid", "atnauthor", "listpicture",
          "pnseclvl", "template", "upr", "xe", "tc", "txe", "rxe", "objdata", "result", "sp", "sv", "sn",
          "passwordhash", "wgrffmtfilter", "pgptbl", "protusertbl", "docinfo", "mhtmltag", "htmltag", "falt",
          "panose", "fname", "title", "author", "operator", "comment", "company", "keywords", "subject"})
      m.emplace(d, Kw::SkipDest);
    return m;
  }();
  return map;
}

struct FontEntry {
  std::u16string face;
  int charset = 0;
  int family = 0;  // high nibble of pitch and family
  int pitch = 0;
  // When set, this wins over the code page that the charset implies; see SetFont().
  int codePage = 0;  // from \cpg, or 0
};

// One level of a list of the list table: the kind of number, its start and what follows it.
struct ListLevel {
  WORD numbering = PFN_BULLET;
  WORD start = 1;
  // Derived from \leveltext by EndLevelText(); a level whose text holds no number keeps the
  // period.
  WORD style = PFNS_PERIOD;
};
struct ListDef {
  // Matched against the \listid that an override names, not against the list's position in the
  // table.
  int id = 0;
  std::vector<ListLevel> levels;
};

// The numbering style that text around a number stands for: "(" before it and ")" after it, ")",
// ".", or nothing.
WORD NumberingStyleOf(std::u16string_view before, std::u16string_view after) {
  // "(" before and ")" after give PFNS_PARENS, ")" alone gives PFNS_PAREN. Text after the number
  // that starts with anything but ")" counts as a period.
  if (after.empty()) return PFNS_PLAIN;
  if (after.front() == u')') return before.find(u'(') != std::u16string_view::npos ? PFNS_PARENS : PFNS_PAREN;
  return PFNS_PERIOD;
}

// RTF's number formats (\levelnfc) as the model's kinds.
WORD NumberingOfNfc(int nfc) {
  switch (nfc) {
    case 1: return PFN_UCROMAN;
    case 2: return PFN_LCROMAN;
    case 3: return PFN_UCLETTER;
    case 4: return PFN_LCLETTER;
    case 23: return PFN_BULLET;
    // Zero also means "no numbering" in ParaProps, so such a level leaves its paragraphs
    // unnumbered.
    case 255: return 0;  // no number
    default: return PFN_ARABIC;
  }
}

// Everything a group inherits from its parent and loses when it closes: destination, formatting,
// code page and the raw values from which some paragraph properties are computed.
struct State {
  Dest dest = Dest::Text;
  CharProps chars;
  ParaProps para;
  int uc = 1;
  int codePage = 1252;
  // True once \f has chosen a font explicitly. Until then, a later default font or document code
  // page may still change this state.
  bool fontSet = false;
  // The values as written in the RTF. They are kept because the model's indents and line spacing
  // depend on two control words each, which may come in either order.
  LONG li = 0, fi = 0, sl = 0;
  bool slMult = false;
  // Alignment announced by \tqc, \tqr or \tqdec for the next tab stop only; \tx and \tb reset it
  // to 0.
  int tabAlign = 0;
  int ls = 0;
  int ilvl = 0;
  // \pn results, carried to the enclosing group when the \pn group ends.
  WORD pnNumbering = 0;
  WORD pnTab = 0;
  WORD pnStart = 0;
  bool pnBullet = false;
};

LONG ClampTwips(long long v) { return static_cast<LONG>(std::clamp<long long>(v, -kMaxTwips, kMaxTwips)); }

// Holds the parser's position and the tables for a single document. Run() is meant to be called
// once per object, since the position, the states and the tables are not reset. The view and the
// story must outlive it.
class Reader {
public:
  Reader(std::string_view in, TextStory& story, bool utf8) : in_(in), story_(story), utf8_(utf8) {}

  RtfReadStatus Run() {
    // The old content goes before any format is interned, because CharIndex() and ParaIndex()
    // remember indices into the story's format tables.
    story_.Clear();
    states_.reserve(64);
    State root;
    root.chars = CharProps{};
    root.chars.height = 240;  // RTF's own default, 12 points
    // The root state lies below the document group, so states_ holds depth_ + 1 entries while
    // groups are open and top() is valid even outside the braces.
    states_.push_back(root);
    // The header: "{\rtf".
    while (pos_ < in_.size() && in_[pos_] != '{') ++pos_;
    Parse();
    // Parse() also stops at the end of the input. If groups are still open then, the text read so
    // far is kept and the result is marked as damaged.
    if (depth_ > 0 || !closed_) damaged(u"The rich text ends before all of its groups are closed.");
    FlushText();
    // CloseGroup() copies the document group's state into the front entry when that group ends, so
    // the final mark takes the formatting in force at the last brace.
    story_.Finish(CharIndex(states_.front().chars), ParaIndex(states_.front()));
    return status_;
  }

private:
  State& top() { return states_.back(); }

  void damaged(std::u16string_view msg) {
    status_.damaged = true;
    // The first problem is the one reported; later ones are often its consequences, such as
    // unclosed groups after binary data that ran past the end.
    if (status_.message.empty()) status_.message = msg;
  }

  std::uint32_t CharIndex(const CharProps& c) {
    // Neighbouring runs often share their formatting, so the last result is remembered and spares
    // a lookup. The flag is needed because a default CharProps could otherwise match an index that
    // was not yet obtained.
    if (haveLastChar_ && c == lastChar_) return lastCharIndex_;
    lastChar_ = c;
    haveLastChar_ = true;
    lastCharIndex_ = story_.formats().chars.Intern(c);
    return lastCharIndex_;
  }

  std::uint32_t ParaIndex(const State& s) {
    // Works on a copy, since numbering found through the list tables or guessed from the list text
    // belongs to this paragraph and must not stick to the state.
    ParaProps p = s.para;
    // Numbering from \pn comes first, then the level that \ls and \ilvl name. If the tables lack
    // it, the written list text decides: a digit in it means Arabic numbers, none means a bullet.
    if (p.numbering == 0 && s.ls > 0) {
      if (const ListLevel* level = LevelOf(s.ls, s.ilvl)) {
        p.numbering = level->numbering;
        // Start and style matter for numbers only; a bullet or an unnumbered level leaves both as
        // they were.
        if (p.numbering > PFN_BULLET) {
          p.numberingStart = level->start;
          p.numberingStyle = level->style;
        }
      } else {
        p.numbering = listTextDigits_ ? PFN_ARABIC : PFN_BULLET;
      }
    } else if (p.numbering == 0 && listText_) {
      p.numbering = listTextDigits_ ? PFN_ARABIC : PFN_BULLET;
    }
    if (haveLastPara_ && p == lastPara_) return lastParaIndex_;
    lastPara_ = p;
    haveLastPara_ = true;
    lastParaIndex_ = story_.formats().paras.Intern(p);
    return lastParaIndex_;
  }

  // The level of a list that a paragraph's \ls and \ilvl name, when the tables have it.
  const ListLevel* LevelOf(int ls, int ilvl) const {
    auto o = overrides_.find(ls);
    if (o == overrides_.end()) return nullptr;
    for (const ListDef& l : lists_)
      if (l.id == o->second) {
        if (l.levels.empty()) return nullptr;
        // A level number beyond the list's last level uses that last level: \ilvl5 in a list with
        // a single level gives level 0. Empty lists are ruled out just above, as the clamp needs
        // at least one level.
        return &l.levels[static_cast<std::size_t>(std::clamp<int>(ilvl, 0, static_cast<int>(l.levels.size()) - 1))];
      }
    return nullptr;
  }

  // Level properties go to the newest level of the newest list. The result is null outside a list,
  // before the first \listlevel, and for lists beyond kMaxLists, so those cannot overwrite the
  // last list kept.
  ListLevel* CurrentLevel() {
    if (lists_.empty() || lists_.back().levels.empty() || !inList_) return nullptr;
    return &lists_.back().levels.back();
  }

  // Bytes are decoded together rather than one by one, because a double-byte character may be
  // written as two \'hh, or as one \'hh and a plain character. It must run while the state that
  // the bytes were read under is still on top.
  void FlushBytes() {
    if (bytes_.empty()) return;
    State& s = top();
    // These texts are kept as byte values without decoding, because EndLevelText() reads the count
    // and the number placeholders directly from them.
    if (s.dest == Dest::LevelText || s.dest == Dest::PnTextBefore || s.dest == Dest::PnTextAfter) {
      std::u16string& to = s.dest == Dest::LevelText ? levelText_ : s.dest == Dest::PnTextBefore ? pnBefore_ : pnAfter_;
      for (unsigned char b : bytes_)
        if (to.size() < kMaxLevelText) to.push_back(b);
      bytes_.clear();
      return;
    }
    if (s.dest == Dest::Text) {
      // Symbol fonts keep their own code page even in UTF-8 mode.
      DecodeBytes(utf8_ && s.codePage != kCodePageSymbol ? kCodePageUtf8 : s.codePage, bytes_, text_);
    } else if (s.dest == Dest::FontTable) {
      DecodeBytes(s.codePage, bytes_, fontName_);
    } else if (s.dest == Dest::ListText) {
      for (char c : bytes_)
        if (c >= '0' && c <= '9') listTextDigits_ = true;
    }
    bytes_.clear();
  }

  void FlushText() {
    FlushBytes();
    if (text_.empty()) return;
    // The whole of text_ gets the format of the current state. Callers therefore flush before they
    // change formatting, open a group or close one.
    std::uint32_t cf = CharIndex(top().chars);
    // Paragraph and object marks that arrive as text (\'0d, \u13, a converter's output) never go
    // into a run: CR, LF, CR LF and U+2029 end the paragraph, U+2028 breaks the line, and object
    // placeholders and NULs, which stand for nothing here, are dropped.
    static constexpr std::u16string_view kMarks(u"\r\n\u2028\u2029\uFFFC\0", 6);
    // kMarks is given its length of 6 explicitly, since its last mark is a NUL that would
    // otherwise end the string. Text without marks, the usual case, is appended in one piece.
    std::size_t mark = text_.find_first_of(kMarks);
    if (mark == std::u16string::npos) {
      story_.Append(text_, cf);
      text_.clear();
      return;
    }
    std::u16string piece;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      char16_t c = text_[i];
      switch (c) {
        case u'\r': case u'\n': case 0x2029:
          story_.Append(piece, cf);
          piece.clear();
          story_.EndParagraph(cf, ParaIndex(top()));
          ResetListText();
          // CR LF is one paragraph end, so the LF is stepped over.
          if (c == u'\r' && i + 1 < text_.size() && text_[i + 1] == u'\n') ++i;
          break;
        case 0x2028: piece.push_back(u'\v'); break;
        case 0xFFFC: case 0: break;
        default: piece.push_back(c); break;
      }
    }
    story_.Append(piece, cf);
    text_.clear();
  }

  // The list text describes a single paragraph. If the flags stayed set, the next paragraph would
  // be numbered as well.
  void ResetListText() {
    listText_ = false;
    listTextDigits_ = false;
  }

  // Adds one UTF-16 unit that needs no decoding. Pending bytes are flushed first so that they keep
  // their place before it. The text is not sent to the story here, which lets the two halves of a
  // surrogate pair stay together.
  void AddUnit(char16_t c) {
    FlushBytes();
    State& s = top();
    if (s.dest == Dest::Text) {
      text_.push_back(c);
    } else if (s.dest == Dest::FontTable) {
      fontName_.push_back(c);
    } else if (s.dest == Dest::ListText && c >= u'0' && c <= u'9') {
      listTextDigits_ = true;
    } else if (s.dest == Dest::LevelText && levelText_.size() < kMaxLevelText) {
      levelText_.push_back(c);
    }
  }

  void EndParagraph() {
    FlushText();
    // A \par inside a table or a skipped destination ends no paragraph of the story.
    if (top().dest != Dest::Text) return;
    story_.EndParagraph(CharIndex(top().chars), ParaIndex(top()));
    ResetListText();
  }

  void OpenGroup() {
    // The text so far belongs to the outer group and must leave before the new state goes on top.
    FlushText();
    if (depth_ >= kMaxDepth) {
      ++tooDeep_;
      damaged(u"The rich text is nested too deeply; the innermost groups were skipped.");
      return;
    }
    ++depth_;
    State s = top();
    // A group starts without \pn results of its own, so a \pn group reports just what was set
    // inside it.
    s.pnNumbering = 0;
    s.pnStart = 0;
    s.pnBullet = false;
    states_.push_back(std::move(s));
    skipCount_ = 0;
  }

  void CloseGroup() {
    // Must come first: the text, font name or level text still pending is handled by the
    // destination of the closing group, which is about to be popped.
    FlushText();
    skipCount_ = 0;
    // Braces of groups that got no state are only counted. Popping a state for them would close an
    // outer group too early.
    if (tooDeep_ > 0) {
      --tooDeep_;
      return;
    }
    if (depth_ == 0) {
      closed_ = true;
      return;
    }
    if (top().dest == Dest::FontTable) EndFont();
    // Only the group that began the level text evaluates it; a group nested inside merely adds to
    // it.
    if (top().dest == Dest::LevelText && (states_.size() < 2 || states_[states_.size() - 2].dest != Dest::LevelText))
      EndLevelText();
    State closing = std::move(states_.back());
    if (depth_ == 1) {
      // The document group itself: its state gives the final mark.
      states_.front() = closing;
      closed_ = true;
      depth_ = 0;
      states_.resize(1);
      return;
    }
    states_.pop_back();
    --depth_;
    State& s = top();
    if (closing.dest == Dest::Pn && s.dest == Dest::Text) {
      // A \pn group with neither a bullet nor a number format sets numbering to 0 and so removes
      // it. The paragraph properties go to the enclosing group, as the \pn group's own state is
      // gone.
      s.para.numbering = closing.pnBullet ? PFN_BULLET : closing.pnNumbering;
      s.para.numberingTab = closing.pnTab;
      if (s.para.numbering > PFN_BULLET) {
        // A missing \pnstart and \pnstart0 both start at 1.
        s.para.numberingStart = std::max<WORD>(closing.pnStart, 1);
        s.para.numberingStyle = NumberingStyleOf(pnBefore_, pnAfter_);
      } else {
        s.para.numberingStart = 0;
        s.para.numberingStyle = 0;
      }
    }
    if (closing.dest == Dest::ListTable && s.dest != Dest::ListTable) inList_ = false;
    // \deff usually comes before the font table, so the default font can be looked up only once
    // the table is complete.
    if (closing.dest == Dest::FontTable && s.dest != Dest::FontTable) ApplyDefaultFont(s);
  }

  // {\leveltext \'02\'00.;}: a count, then the text with the level numbers as bytes 0 to 8; what
  // follows the last number tells the style.
  void EndLevelText() {
    FlushBytes();
    ListLevel* level = CurrentLevel();
    std::u16string t = std::move(levelText_);
    levelText_.clear();
    if (!level || t.empty()) return;
    // The count is limited to the units present, as it comes from the input. In the example above,
    // t is 2, 0, ".", ";", so n is min(2, 3) = 2 and body is 0, ".". The number is at index 0 and
    // the text after it is ".", which gives PFNS_PERIOD.
    std::size_t n = std::min<std::size_t>(t[0], t.size() - 1);
    std::u16string_view body = std::u16string_view(t).substr(1, n);
    std::size_t first = std::u16string_view::npos, last = std::u16string_view::npos;
    for (std::size_t i = 0; i < body.size(); ++i)
      if (body[i] < 9) {
        if (first == std::u16string_view::npos) first = i;
        last = i;
      }
    if (first == std::u16string_view::npos) return;
    std::u16string_view after = body.substr(last + 1);
    if (!after.empty() && after.back() == u';') after.remove_suffix(1);
    level->style = NumberingStyleOf(body.substr(0, first), after);
  }

  void ApplyDefaultFont(State& s) {
    if (s.fontSet) return;
    auto it = fonts_.find(deff_);
    if (it != fonts_.end()) SetFont(s, it->second);
    // The enclosing groups were copied before the font was known, so they need it too, or text
    // after this group closes would lack it. States with a font chosen by \f are left alone.
    for (State& o : states_)
      if (!o.fontSet && it != fonts_.end()) SetFont(o, it->second);
  }

  void SetFont(State& s, const FontEntry& f) {
    s.chars.face = f.face;
    s.chars.charset = static_cast<BYTE>(f.charset);
    // The family fills the high nibble and the pitch the two low bits: \fswiss with \fprq2 gives
    // 0x20 | 2 = 0x22.
    s.chars.pitchFamily = static_cast<BYTE>((f.family & 0xF0) | (f.pitch & 0x3));
    // The order is the font's \cpg, then the page of its charset, then the document's. A 0 stands
    // for "none given" at each step.
    int cp = f.codePage ? f.codePage : CodePageOfCharset(f.charset);
    s.codePage = cp ? cp : ansiCodePage_;
  }

  // Font table: "\fN \fswiss \fcharsetN Name;" with or without a group per font.
  void BeginFont(int number) {
    // In a table without a group per font, the next \f is what ends the previous entry if no
    // semicolon did.
    EndFont();
    fontOpen_ = true;
    fontNumber_ = number;
    font_ = FontEntry{};
    fontName_.clear();
    // Without this, the \fcharset of the previous font would still decode the next name when both
    // share a group.
    top().codePage = ansiCodePage_;
  }

  void EndFont() {
    // The name's last bytes are decoded while the entry's code page is still in the state.
    FlushBytes();
    // An entry may be ended by its semicolon, its group's end and the next \f in turn; the first
    // one stores it and the others do nothing.
    if (!fontOpen_) return;
    fontOpen_ = false;
    std::u16string name = fontName_;
    while (!name.empty() && (name.back() == u';' || name.back() == u' ')) name.pop_back();
    std::size_t lead = 0;
    while (lead < name.size() && name[lead] == u' ') ++lead;
    name.erase(0, lead);
    name.erase(std::remove_if(name.begin(), name.end(), [](char16_t c) { return c < 0x20; }), name.end());
    if (name.size() > LF_FACESIZE - 1) name.resize(LF_FACESIZE - 1);
    font_.face = name;
    // At the limit new numbers are refused, while a number already in the table can still be
    // redefined.
    if (fonts_.size() < kMaxFonts || fonts_.count(fontNumber_)) fonts_[fontNumber_] = font_;
    fontName_.clear();
  }

  void FontTableText(char c) {
    // Text after an entry's semicolon belongs to no font and is dropped.
    if (!fontOpen_) return;
    if (c == ';') {
      EndFont();
      return;
    }
    if (fontName_.size() + bytes_.size() < kMaxFontName) bytes_.push_back(c);
  }

  void ColourTableText(char c) {
    if (c != ';') return;
    // An entry without components still takes a slot, or the \cf numbers would shift. In
    // "{\colortbl;\red255\green0\blue0;}" the first semicolon stores 0 as entry 0 and the second
    // stores red as entry 1, which \cf1 selects.
    if (colours_.size() < kMaxColours) colours_.push_back(colourSet_ ? RGB(red_, green_, blue_) : 0);
    red_ = green_ = blue_ = 0;
    colourSet_ = false;
  }

  void Text(char c) {
    if (skipCount_ > 0) {
      --skipCount_;
      return;
    }
    switch (top().dest) {
      case Dest::Text: bytes_.push_back(c); break;
      case Dest::FontTable: FontTableText(c); break;
      case Dest::ColourTable: ColourTableText(c); break;
      case Dest::ListText:
        listText_ = true;
        if (c >= '0' && c <= '9') listTextDigits_ = true;
        break;
      case Dest::LevelText: case Dest::PnTextBefore: case Dest::PnTextAfter: bytes_.push_back(c); break;
      default: break;
    }
  }

  void Parse() {
    const char* p = in_.data();
    std::size_t n = in_.size();
    while (pos_ < n && !closed_) {
      char c = p[pos_];
      if (c == '{') {
        ++pos_;
        OpenGroup();
      } else if (c == '}') {
        ++pos_;
        CloseGroup();
      } else if (c == '\\') {
        ++pos_;
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        // Line ends in the source only wrap it and are not text. The pending bytes are not
        // flushed, so a multi-byte character may run across a line end.
        ++pos_;
      } else if (c == 0) {
        ++pos_;
      } else {
        if (tooDeep_ > 0) {
          ++pos_;
          continue;
        }
        // A stretch of plain text in one go.
        if (skipCount_ == 0 && top().dest == Dest::Text) {
          std::size_t start = pos_;
          while (pos_ < n) {
            char d = p[pos_];
            if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n' || d == 0) break;
            ++pos_;
          }
          // Only story text without pending fallbacks may be taken this way; the other cases need
          // Text() to look at each character, for example for the semicolons of the tables.
          bytes_.append(p + start, pos_ - start);
        } else {
          Text(c);
          ++pos_;
        }
      }
    }
  }

  void ControlWord() {
    const char* p = in_.data();
    std::size_t n = in_.size();
    if (pos_ >= n) return;
    char c = p[pos_];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    std::size_t start = pos_;
    while (pos_ < n && ((p[pos_] >= 'a' && p[pos_] <= 'z') || (p[pos_] >= 'A' && p[pos_] <= 'Z'))) ++pos_;
    // The word is cut to 32 letters for the lookup. The known words are shorter, so a cut word
    // cannot match one by accident.
    std::string_view word(p + start, std::min<std::size_t>(pos_ - start, 32));
    bool hasParam = false;
    bool neg = false;
    long long value = 0;
    // A minus sign counts as part of the parameter only if a digit follows; otherwise it stays in
    // the input as text.
    if (pos_ < n && p[pos_] == '-' && pos_ + 1 < n && p[pos_ + 1] >= '0' && p[pos_ + 1] <= '9') {
      neg = true;
      ++pos_;
    }
    int digits = 0;
    while (pos_ < n && p[pos_] >= '0' && p[pos_] <= '9') {
      // Digits after the tenth are read but not counted, which keeps the value below 10^10 and
      // clear of overflow before it is clamped to the range of int.
      if (digits < 10) value = value * 10 + (p[pos_] - '0');
      ++digits;
      ++pos_;
      hasParam = true;
    }
    if (neg) value = -value;
    value = std::clamp<long long>(value, INT_MIN, INT_MAX);
    // One space after a control word belongs to the word; further spaces are text. For \bin, the
    // data starts right after this space.
    if (pos_ < n && p[pos_] == ' ') ++pos_;
    if (tooDeep_ > 0) {
      // Raw data must be jumped over even in ignored groups, because its bytes may look like
      // braces and upset the count in tooDeep_.
      if (word == "bin" && hasParam) SkipBinary(value);
      return;
    }
    auto it = Keywords().find(word);
    Kw kw = it == Keywords().end() ? Kw::None : it->second;
    // A control word ends the fallback of a \u (fallbacks are text or \'hh).
    if (kw != Kw::Bin) skipCount_ = 0;
    Word(kw, hasParam, static_cast<int>(value));
  }

  void SkipBinary(long long count) {
    if (count <= 0) return;
    std::size_t left = in_.size() - pos_;
    // Compared as unsigned before moving, so pos_ cannot pass the end of the input.
    if (static_cast<unsigned long long>(count) > left) {
      damaged(u"The rich text holds binary data longer than the text itself.");
      pos_ = in_.size();
      return;
    }
    pos_ += static_cast<std::size_t>(count);
  }

  void ControlSymbol(char c) {
    if (tooDeep_ > 0) return;
    if (c == '\'') {
      // \'hh: a byte in the current code page.
      auto hex = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      int v = 0, got = 0;
      // Reads at most two digits: \'e9 gives 14 * 16 + 9 = 233. A single digit is accepted, and
      // with none the escape yields nothing.
      while (got < 2 && pos_ < in_.size() && hex(in_[pos_]) >= 0) {
        v = v * 16 + hex(in_[pos_]);
        ++pos_;
        ++got;
      }
      if (got == 0) return;
      // An escaped byte counts as one fallback character, however many characters of source it
      // takes.
      if (skipCount_ > 0) {
        --skipCount_;
        return;
      }
      Text(static_cast<char>(v));
      return;
    }
    if (c == '*') {
      // An optional destination: skipped unless we know it.
      pendingStar_ = true;
      StarDestination();
      return;
    }
    if (skipCount_ > 0) {
      --skipCount_;
      return;
    }
    switch (c) {
      case '\\': case '{': case '}': Text(c); break;
      case '~': AddUnit(0x00A0); break;
      case '_': AddUnit(0x2011); break;
      case '-': break;  // optional hyphen
      // A backslash before a line end means the same as \par.
      case '\r': case '\n': EndParagraph(); break;
      case '|': case ':': break;
      default: break;
    }
  }

  void StarDestination() {
    // Look at the word that follows: known destinations are read, the others skipped.
    std::size_t save = pos_;
    while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\r' || in_[pos_] == '\n')) ++pos_;
    if (pos_ < in_.size() && in_[pos_] == '\\') {
      std::size_t s = pos_ + 1;
      std::size_t e = s;
      while (e < in_.size() && ((in_[e] >= 'a' && in_[e] <= 'z') || (in_[e] >= 'A' && in_[e] <= 'Z'))) ++e;
      std::string_view word = in_.substr(s, e - s);
      if (word == "pn" || word == "fldrslt" || word == "listtext" || word == "pntext" || word == "listtable" ||
          word == "listoverridetable") {
        // The position goes back, so that Parse() reads the word again and Word() sets the
        // destination in the usual way.
        pos_ = save;
        pendingStar_ = false;
        return;
      }
    }
    pos_ = save;
    pendingStar_ = false;
    // Only the destination changes. The rest of the group is still parsed, so that nested braces
    // and \bin data are followed correctly to its end.
    top().dest = Dest::Skip;
  }

  void Word(Kw kw, bool hasParam, int v) {
    State& s = top();
    // A toggle without a parameter switches on: \b and \b1 set bold, \b0 clears it.
    bool on = !hasParam || v != 0;
    // Skipped groups change nothing in the state or the tables, but their binary data must still
    // be stepped over.
    if (s.dest == Dest::Skip && kw != Kw::Bin) return;
    if (kw != Kw::U && kw != Kw::Bin) FlushText();
    switch (kw) {
      case Kw::None: break;
      case Kw::Ansi: ansiCodePage_ = 1252; break;
      case Kw::Mac: SetDocumentCodePage(10000); break;
      case Kw::Pc: SetDocumentCodePage(437); break;
      case Kw::Pca: SetDocumentCodePage(850); break;
      case Kw::AnsiCpg:
        if (hasParam && v > 0 && v < 70000) SetDocumentCodePage(v);
        break;
      case Kw::Deff: if (hasParam) deff_ = v; break;
      case Kw::Uc: if (hasParam) s.uc = std::clamp(v, 0, 16); break;
      case Kw::U:
        if (hasParam) {
          AddUnit(static_cast<char16_t>(v < 0 ? v + 65536 : v));
          skipCount_ = s.uc;
        }
        break;
      case Kw::Bin: if (hasParam) SkipBinary(v); break;
      case Kw::FontTable: s.dest = Dest::FontTable; break;
      case Kw::ColourTable: s.dest = Dest::ColourTable; red_ = green_ = blue_ = 0; colourSet_ = false; break;
      case Kw::SkipDest: s.dest = Dest::Skip; break;
      case Kw::Pn:
        if (s.dest == Dest::Text) {
          s.dest = Dest::Pn;
          pnBefore_.clear();
          pnAfter_.clear();
        }
        break;
      case Kw::PnText: case Kw::ListText:
        if (s.dest == Dest::Text) {
          s.dest = Dest::ListText;
          listText_ = true;
        }
        break;
      case Kw::Field: case Kw::FldRslt: case Kw::Star: break;
      // Font table.
      case Kw::FNil: case Kw::FRoman: case Kw::FSwiss: case Kw::FModern: case Kw::FScript: case Kw::FDecor:
      case Kw::FTech: case Kw::FBidi:
        if (s.dest == Dest::FontTable) {
          static constexpr int families[] = {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x00, 0x00};
          font_.family = families[static_cast<int>(kw) - static_cast<int>(Kw::FNil)];
        }
        break;
      case Kw::FCharset:
        if (s.dest == Dest::FontTable && hasParam && v >= 0 && v <= 255) {
          font_.charset = v;
          int cp = CodePageOfCharset(v);
          // The name that follows is written in the font's own charset, so decoding switches here.
          s.codePage = cp ? cp : ansiCodePage_;
        }
        break;
      case Kw::FPrq: if (s.dest == Dest::FontTable && hasParam) font_.pitch = std::clamp(v, 0, 2); break;
      case Kw::Cpg:
        if (s.dest == Dest::FontTable && hasParam && v > 0 && v < 70000) {
          font_.codePage = v;
          s.codePage = v;
        }
        break;
      case Kw::Red: red_ = std::clamp(v, 0, 255); colourSet_ = true; break;
      case Kw::Green: green_ = std::clamp(v, 0, 255); colourSet_ = true; break;
      case Kw::Blue: blue_ = std::clamp(v, 0, 255); colourSet_ = true; break;
      // Characters.
      case Kw::F:
        if (!hasParam) break;
        if (s.dest == Dest::FontTable) {
          BeginFont(v);
        } else if (auto it = fonts_.find(v); it != fonts_.end()) {
          SetFont(s, it->second);
          s.fontSet = true;
        }
        break;
      case Kw::Plain: {
        CharProps c;
        c.height = 240;
        s.chars = c;
        s.fontSet = false;
        s.codePage = ansiCodePage_;
        // The code page set above is the fallback; the default font brings its own face and page
        // if the table has it.
        if (auto it = fonts_.find(deff_); it != fonts_.end()) SetFont(s, it->second);
        break;
      }
      case Kw::B:
        s.chars.effects = on ? (s.chars.effects | CFE_BOLD) : (s.chars.effects & ~CFE_BOLD);
        // \b also rewrites the weight, so \vlweight takes effect only when it follows \b.
        s.chars.weight = on ? FW_BOLD : FW_NORMAL;
        break;
      case Kw::Weight:
        if (hasParam && v >= 1 && v <= 1000) s.chars.weight = static_cast<WORD>(v);
        break;
      case Kw::I: SetEffect(s, CFE_ITALIC, on); break;
      case Kw::Ul: case Kw::UlKind: SetEffect(s, CFE_UNDERLINE, on); break;
      case Kw::Hidden: SetEffect(s, CFE_HIDDEN, on); break;
      case Kw::UlNone: SetEffect(s, CFE_UNDERLINE, false); break;
      case Kw::Strike: case Kw::StrikeD: SetEffect(s, CFE_STRIKEOUT, on); break;
      case Kw::Protect: SetEffect(s, CFE_PROTECTED, on); break;
      case Kw::Shad: SetEffect(s, CFE_SHADOW, on); break;
      case Kw::Embo: SetEffect(s, CFE_EMBOSS, on); break;
      case Kw::Caps: SetEffect(s, CFE_ALLCAPS, on); break;
      // \fs counts half points and the model twips, ten to each: \fs24 gives 240, or 12 points.
      case Kw::Fs: if (hasParam && v > 0) s.chars.height = std::clamp(v, 1, 3276) * 10; break;
      case Kw::Cf:
        if (hasParam && v >= 0 && static_cast<std::size_t>(v) < colours_.size()) s.chars.color = colours_[v];
        break;
      // Superscript and subscript exclude each other, so switching one on clears the other.
      case Kw::Super: SetEffect(s, CFE_SUPERSCRIPT, on); if (on) SetEffect(s, CFE_SUBSCRIPT, false); break;
      case Kw::Sub: SetEffect(s, CFE_SUBSCRIPT, on); if (on) SetEffect(s, CFE_SUPERSCRIPT, false); break;
      case Kw::NoSuperSub: SetEffect(s, CFE_SUBSCRIPT | CFE_SUPERSCRIPT, false); break;
      // Also in half points. Without a parameter the shift is 6 of them, or 60 twips. The product
      // is formed in long long, as v may be anywhere in the range of int.
      case Kw::Up: s.chars.offset = hasParam ? ClampTwips(static_cast<long long>(v) * 10) : 60; break;
      case Kw::Dn: s.chars.offset = hasParam ? ClampTwips(-static_cast<long long>(v) * 10) : -60; break;
      case Kw::Lang: if (hasParam && v >= 0 && v <= 0xFFFF) s.chars.lcid = static_cast<LCID>(v); break;
      // Paragraphs.
      case Kw::Pard:
        s.para = ParaProps{};
        s.li = s.fi = s.sl = 0;
        s.slMult = false;
        s.tabAlign = 0;
        s.ls = 0;
        s.ilvl = 0;
        break;
      case Kw::Par: case Kw::Row: EndParagraph(); break;
      case Kw::Line: AddUnit(u'\v'); break;
      case Kw::Tab: case Kw::Cell: AddUnit(u'\t'); break;
      case Kw::Ql: s.para.alignment = PFA_LEFT; break;
      case Kw::Qc: s.para.alignment = PFA_CENTER; break;
      case Kw::Qr: s.para.alignment = PFA_RIGHT; break;
      case Kw::Qj: s.para.alignment = PFA_JUSTIFY; break;
      case Kw::Li: s.li = ClampTwips(v); Indents(s); break;
      case Kw::Fi: s.fi = ClampTwips(v); Indents(s); break;
      case Kw::Ri: s.para.rightIndent = ClampTwips(v); break;
      // Space in hundredths of a line wins over the same space in twips, whichever comes first.
      case Kw::Sb: if (s.para.spaceBefore >= 0) s.para.spaceBefore = std::clamp<LONG>(v, 0, kMaxTwips); break;
      case Kw::Sa: if (s.para.spaceAfter >= 0) s.para.spaceAfter = std::clamp<LONG>(v, 0, kMaxTwips); break;
      // A negative value marks hundredths of a line: \lisb50 stores -50, and a later \sb120 sees
      // the sign and leaves it.
      case Kw::Lisb: if (v > 0) s.para.spaceBefore = -std::min<LONG>(v, kMaxLineHundredths); break;
      case Kw::Lisa: if (v > 0) s.para.spaceAfter = -std::min<LONG>(v, kMaxLineHundredths); break;
      case Kw::Sl: s.sl = ClampTwips(v); LineSpacing(s); break;
      case Kw::SlMult: s.slMult = on; LineSpacing(s); break;
      case Kw::Tqc: s.tabAlign = 1; break;
      case Kw::Tqr: s.tabAlign = 2; break;
      case Kw::Tqdec: s.tabAlign = 3; break;
      case Kw::Tx: case Kw::Tb:
        if (hasParam && v > 0 && s.para.tabCount < MAX_TAB_STOPS) {
          int align = kw == Kw::Tb ? 4 : s.tabAlign;
          // The alignment sits in the top byte and the position in the low 24 bits: \tqr\tx1440
          // gives (2 << 24) | 1440 = 0x020005A0. Stops beyond MAX_TAB_STOPS are dropped.
          s.para.tabs[s.para.tabCount++] = (align << 24) | (std::min(v, 0xFFFFFF) & 0xFFFFFF);
        }
        s.tabAlign = 0;
        break;
      case Kw::NumTab: if (hasParam) s.para.numberingTab = static_cast<WORD>(std::clamp(v, 0, 0xFFFF)); break;
      case Kw::Ls:
        if (hasParam && s.dest == Dest::ListOverrideTable) {
          // Inside the override table \ls closes the pair that \listid began, so \listid has to
          // come first. Elsewhere \ls picks the list of a paragraph.
          if (overrides_.size() < kMaxLists) overrides_[v] = overrideList_;
        } else if (hasParam) {
          s.ls = v;
        }
        break;
      case Kw::ILvl: if (hasParam) s.ilvl = std::clamp(v, 0, static_cast<int>(kMaxListLevels) - 1); break;
      // The list table: lists of levels, and the overrides that paragraphs name with \ls.
      case Kw::ListTable:
        if (s.dest == Dest::Text || s.dest == Dest::Skip) s.dest = Dest::ListTable;
        break;
      case Kw::List:
        if (s.dest == Dest::ListTable) {
          // Past the limit inList_ turns false, and the properties of the surplus list are
          // ignored.
          inList_ = lists_.size() < kMaxLists;
          if (inList_) lists_.emplace_back();
        }
        break;
      case Kw::ListLevel:
        if (s.dest == Dest::ListTable && inList_ && lists_.back().levels.size() < kMaxListLevels)
          lists_.back().levels.emplace_back();
        break;
      case Kw::LevelNfc:
        if (s.dest == Dest::ListTable && hasParam)
          if (ListLevel* l = CurrentLevel()) l->numbering = NumberingOfNfc(v);
        break;
      case Kw::LevelStartAt:
        if (s.dest == Dest::ListTable && hasParam)
          if (ListLevel* l = CurrentLevel()) l->start = static_cast<WORD>(std::clamp(v, 0, 0xFFFF));
        break;
      case Kw::LevelText:
        if (s.dest == Dest::ListTable) {
          s.dest = Dest::LevelText;
          levelText_.clear();
        }
        break;
      case Kw::ListId:
        if (hasParam && s.dest == Dest::ListTable && inList_) lists_.back().id = v;
        if (hasParam && s.dest == Dest::ListOverrideTable) overrideList_ = v;
        break;
      case Kw::ListOverrideTable:
        if (s.dest == Dest::Text || s.dest == Dest::Skip) s.dest = Dest::ListOverrideTable;
        break;
      case Kw::ListOverride:
        if (s.dest == Dest::ListOverrideTable) overrideList_ = 0;
        break;
      // Numbering in \pn.
      case Kw::PnLvlBlt: if (s.dest == Dest::Pn) s.pnBullet = true; break;
      case Kw::PnLvlBody: case Kw::PnLvlCont: break;
      // The numbers 2 to 6 are the values of PFN_ARABIC, PFN_LCLETTER, PFN_UCLETTER, PFN_LCROMAN
      // and PFN_UCROMAN.
      case Kw::PnDec: if (s.dest == Dest::Pn) s.pnNumbering = 2; break;
      case Kw::PnLcLtr: if (s.dest == Dest::Pn) s.pnNumbering = 3; break;
      case Kw::PnUcLtr: if (s.dest == Dest::Pn) s.pnNumbering = 4; break;
      case Kw::PnLcRm: if (s.dest == Dest::Pn) s.pnNumbering = 5; break;
      case Kw::PnUcRm: if (s.dest == Dest::Pn) s.pnNumbering = 6; break;
      case Kw::PnIndent: if (s.dest == Dest::Pn && hasParam) s.pnTab = static_cast<WORD>(std::clamp(v, 0, 0xFFFF)); break;
      case Kw::PnStart: if (s.dest == Dest::Pn && hasParam) s.pnStart = static_cast<WORD>(std::clamp(v, 0, 0xFFFF)); break;
      case Kw::PnTxtB: if (s.dest == Dest::Pn) s.dest = Dest::PnTextBefore; break;
      case Kw::PnTxtA: if (s.dest == Dest::Pn) s.dest = Dest::PnTextAfter; break;
      // Special characters.
      case Kw::EmDash: AddUnit(0x2014); break;
      case Kw::EnDash: AddUnit(0x2013); break;
      case Kw::Bullet: AddUnit(0x2022); break;
      case Kw::LQuote: AddUnit(0x2018); break;
      case Kw::RQuote: AddUnit(0x2019); break;
      case Kw::LDblQuote: AddUnit(0x201C); break;
      case Kw::RDblQuote: AddUnit(0x201D); break;
      case Kw::EmSpace: AddUnit(0x2003); break;
      case Kw::EnSpace: AddUnit(0x2002); break;
      case Kw::QmSpace: AddUnit(0x2005); break;
      case Kw::Zwj: AddUnit(0x200D); break;
      case Kw::Zwnj: AddUnit(0x200C); break;
    }
  }

  // The code page of text in no font of its own.
  void SetDocumentCodePage(int cp) {
    ansiCodePage_ = cp;
    // Open groups already hold copies of the old page, so each state without an explicit font is
    // updated.
    for (State& o : states_)
      if (!o.fontSet) o.codePage = cp;
  }

  static void SetEffect(State& s, DWORD bit, bool on) {
    if (on)
      s.chars.effects |= bit;
    else
      s.chars.effects &= ~bit;
  }

  static void Indents(State& s) {
    // The model's start indent is that of the first line, and its offset is the distance from
    // there to the other lines: \li720\fi-360 gives 360 and 360.
    s.para.startIndent = ClampTwips(static_cast<long long>(s.li) + s.fi);
    s.para.offset = ClampTwips(-static_cast<long long>(s.fi));
  }

  static void LineSpacing(State& s) {
    ParaProps& p = s.para;
    if (s.sl == 0) {
      p.lineSpacingRule = 0;
      p.lineSpacing = 0;
    } else if (s.slMult) {
      // With \slmult1, \sl counts 240ths of a line: 360 is one and a half lines and 480 is double,
      // each with its own rule.
      if (s.sl == 360) {
        p.lineSpacingRule = 1;
        p.lineSpacing = 0;
      } else if (s.sl == 480) {
        p.lineSpacingRule = 2;
        p.lineSpacing = 0;
      } else {
        p.lineSpacingRule = 5;
        // Rule 5 counts twentieths of a line, hence the 12: \sl276 gives 23, or 1.15 lines.
        p.lineSpacing = std::abs(s.sl) / 12;
      }
    } else if (s.sl > 0) {
      // Without \slmult the sign decides: positive is a minimum height in twips, negative an exact
      // one.
      p.lineSpacingRule = 3;
      p.lineSpacing = s.sl;
    } else {
      p.lineSpacingRule = 4;
      p.lineSpacing = -s.sl;
    }
  }

  std::string_view in_;
  TextStory& story_;
  bool utf8_ = false;
  RtfReadStatus status_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  // Open groups beyond kMaxDepth. While it is above zero, text and control words are ignored.
  int tooDeep_ = 0;
  bool closed_ = false;
  bool pendingStar_ = false;
  int skipCount_ = 0;
  std::vector<State> states_;
  // Text read but not yet decoded; it comes after whatever text_ already holds.
  std::string bytes_;
  std::u16string text_;
  int ansiCodePage_ = 1252;
  int deff_ = 0;
  std::unordered_map<int, FontEntry> fonts_;
  bool fontOpen_ = false;
  int fontNumber_ = 0;
  FontEntry font_;
  std::u16string fontName_;
  std::vector<COLORREF> colours_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colourSet_ = false;
  std::vector<ListDef> lists_;
  bool inList_ = false;
  // Filled from the override table; LevelOf() follows it from \ls to the list's id.
  std::unordered_map<int, int> overrides_;  // \ls number -> list id
  int overrideList_ = 0;
  std::u16string levelText_;
  std::u16string pnBefore_, pnAfter_;
  // Set when the current paragraph brought its own list text, which is not stored but shows that
  // the paragraph is numbered.
  bool listText_ = false;
  bool listTextDigits_ = false;
  CharProps lastChar_;
  bool haveLastChar_ = false;
  std::uint32_t lastCharIndex_ = 0;
  ParaProps lastPara_;
  bool haveLastPara_ = false;
  std::uint32_t lastParaIndex_ = 0;
};

}  // namespace

bool LooksLikeRtf(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  // The index is at most the size, so substr() cannot throw, and input that is too short simply
  // compares unequal.
  return bytes.substr(i, 5) == "{\\rtf";
}

RtfReadStatus ReadRtf(std::string_view bytes, TextStory& story, bool utf8Text) {
  if (!LooksLikeRtf(bytes)) {
    RtfReadStatus status;
    status.rtf = false;
    std::size_t zero = bytes.find('\0');
    // Text ends at the first NUL, as in a C string. Without one, find() returns npos and substr()
    // takes everything.
    std::u16string text = base::Utf8ToUtf16(bytes.substr(0, zero));
    auto& f = story.formats();
    story.SetText(text, f.chars.Intern(CharProps{}), f.paras.Intern(ParaProps{}));
    return status;
  }
  return Reader(bytes, story, utf8Text).Run();
}

}  // namespace textsvc
