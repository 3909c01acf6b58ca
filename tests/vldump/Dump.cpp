/*
 * Turns a document model into indented lines in a fixed order, so that two models can be compared
 * as text. Dump writes the settings, orders and names the masters, layouts and slides, and hands
 * each page to DumpPage, which adds text styles and objects as the section bits ask. DumpObjects
 * first gives the page's drawings place names and then writes them, going down into groups and
 * through each text body. Details that may differ between equal documents, such as picture ids,
 * font indexes, run splits and change markers, are replaced by content or left out. References
 * received from the drawing interfaces are held in ComRef or released by hand.
 */
#include "tests/vldump/Dump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "document/CPColorScheme.h"
#include "document/CPDoc.h"
#include "document/CPDocSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "document/CPTempMasterSlide.h"
#include "document/SlideColors.h"
#include "objects/CPSlideObject.h"
#include "objects/CPTextStyle.h"
#include "objects/ComRef.h"
#include "platform/base/Utf.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/PropertyIds.h"
#include "text/CPFontTable.h"
#include "text/CPText.h"

namespace vldump {
namespace {

// The width only pads and never cuts: Hex(10, 2) is "0A", Hex(300, 2) is "12C", and width 0 gives
// just the digits needed.
std::string Hex(std::uint32_t v, int width = 0) {
  char t[16];
  std::snprintf(t, sizeof t, "%0*X", width, v);
  return t;
}

/// A colour of the model: a scheme reference as "scheme:N", else RRGGBB.
std::string Colour(std::uint32_t c) {
  // The low byte of a reference is the scheme index. In a plain colour the low byte is red, so
  // 0x0000FF comes out as "FF0000".
  if (scheme::IsRef(c)) return "scheme:" + std::to_string(c & 0xFF);
  return Hex(c & 0xFF, 2) + Hex((c >> 8) & 0xFF, 2) + Hex((c >> 16) & 0xFF, 2);
}

// The names come in a fixed order, so equal flags give equal text: a page that follows objects and
// background gives "objects,background".
std::string Follow(const CPSlide& page) {
  std::string out;
  auto add = [&](bool on, const char* name) {
    if (!on) return;
    if (!out.empty()) out += ",";
    out += name;
  };
  add(page.FollowsMasterObjects(), "objects");
  add(page.FollowsMasterScheme(), "scheme");
  add(page.FollowsMasterBackground(), "background");
  return out.empty() ? "none" : out;
}

std::string Scheme(const CPColorScheme& s) {
  std::string out;
  for (std::int32_t i = 0; i < scheme::kEntries; ++i) out += (i ? " " : "") + Colour(s.GetColor(i));
  return out;
}

/// The own properties of a background, sorted by id: words as hexadecimal, strings quoted.
std::string Properties(IAttributeSet* set) {
  // A missing set and a set without properties of its own read differently, "(none)" against
  // "(empty)".
  if (!set) return "(none)";
  std::vector<std::int32_t> ids;
  IAttributeSetEnum* e = nullptr;
  if (SUCCEEDED(set->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(&e))) && e) {
    std::int32_t id = 0;
    ULONG got = 0;
    while (e->Next(1, &id, &got) == S_OK && got == 1) ids.push_back(id);
    e->Release();
  }
  // The change marker (the value of a repaint counter) is no property of the fill.
  std::erase(ids, slide_colors::kFillChanged);
  std::sort(ids.begin(), ids.end());
  // unique drops only neighbouring duplicates, so it depends on the sort above.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (ids.empty()) return "(empty)";
  std::string out;
  for (std::int32_t id : ids) {
    std::int32_t v = 0;
    std::u16string text;
    out += (out.empty() ? "" : " ") + std::to_string(id) + "=";
    // The value is asked for as a word first and as a string only when that fails. Only S_OK
    // counts as an answer; any other code, even a success code, moves on, and an id that answers
    // neither way shows "?" and keeps its place in the line.
    if (set->Lookup(id, 0, &v) == S_OK)
      out += Hex(static_cast<std::uint32_t>(v));
    else if (set->GetString(id, 0, &text) == S_OK)
      out += "\"" + base::Utf16ToUtf8(text) + "\"";
    else
      out += "?";
  }
  return out;
}

std::string Transition(CPSlide& page) {
  CPAnimationSettings& a = page.GetAnimationSettings();
  std::string out = "effect=" + std::to_string(a.effect) + " speed=" + std::to_string(a.speed) +
                    " click=" + std::to_string(a.IsAdvanceOnClick());
  // The time is shown only while timed advance is on, so a stored time that is switched off makes
  // no difference between two dumps.
  out += a.IsAdvanceOnTime() ? " time=" + std::to_string(a.GetAdvanceTime()) : " time=-";
  return out;
}

// Tells layouts from real masters by their class, as both sit in the masters collection. A null
// page answers false, which callers use for pages without a master.
bool IsLayout(const CPSlide* page) { return dynamic_cast<const CPTempMasterSlide*>(page) != nullptr; }

// The list holds bare pointers without references of their own, so it is good only as long as the
// collection keeps its pages.
std::vector<CPSlide*> Pages(CPSlideCollection& c) {
  std::vector<CPSlide*> out;
  for (std::int32_t i = 0; i < c.GetCount(); ++i) out.push_back(c.GetAt(i).get());
  return out;
}

// ---- objects ---------------------------------------------------------------------------------------

std::string Fixed(double v) {
  char t[48];
  // Infinities and NaN get fixed words instead of the C library's spelling; v != v is true only
  // for NaN.
  if (!std::isfinite(v)) return v != v ? "nan" : v < 0 ? "-inf" : "inf";
  std::snprintf(t, sizeof t, "%.2f", v);
  std::string s = t;
  // A tiny negative such as -0.001 rounds to "-0.00"; dropping the sign keeps it equal to a true
  // zero.
  return s == "-0.00" ? "0.00" : s;
}

/// The ids a set holds itself (not through its parent), sorted, the repaint marker left out.
std::vector<std::int32_t> OwnIds(IAttributeSet* set) {
  // A null set gives an empty list. The sorted order matters to DumpDrawing, which writes its
  // sections in the order their first ids turn up here.
  std::vector<std::int32_t> ids;
  if (!set) return ids;
  IAttributeSetEnum* e = nullptr;
  if (SUCCEEDED(set->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(&e))) && e) {
    std::int32_t id = 0;
    ULONG got = 0;
    while (e->Next(1, &id, &got) == S_OK && got == 1) ids.push_back(id);
    e->Release();
  }
  std::erase(ids, slide_colors::kFillChanged);
  // Two markers are dropped here, where Properties drops one: drawings can carry this one as well.
  std::erase(ids, drawing::prop::kColorsChanged);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

/// Text for the dump: UTF-8 in quotes, paragraph marks as \r, line breaks as \v, other controls as
/// \uXXXX.
std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  // Plain characters are gathered and converted together, because converting unit by unit would
  // split surrogate pairs. Each escape flushes first, which keeps the text in order.
  std::u16string plain;
  auto flush = [&] {
    out += base::Utf16ToUtf8(plain);
    plain.clear();
  };
  for (char16_t c : text) {
    const char* esc = c == u'\r' ? "\\r" : c == u'\v' ? "\\v" : c == u'\t' ? "\\t" : c == u'"' ? "\\\"" : c == u'\\' ? "\\\\" : nullptr;
    if (esc || c < 0x20) {
      flush();
      out += esc ? esc : "\\u" + Hex(c, 4);
    } else {
      plain += c;
    }
  }
  flush();
  return out + "\"";
}

// Takes a word before a string, as Properties does, but escapes the string through Quoted. The set
// must not be null.
std::string Value(IAttributeSet* set, std::int32_t id) {
  std::int32_t v = 0;
  std::u16string text;
  if (set->Lookup(id, 0, &v) == S_OK) return Hex(static_cast<std::uint32_t>(v));
  if (set->GetString(id, 0, &text) == S_OK) return Quoted(text);
  return "?";
}

/// The section of a drawing property by the ranges of its id.
const char* Section(std::int32_t id) {
  // Tested first, so an adjust id gets this name even where a range below would take it too. The
  // later tests give only upper bounds and rely on the ones before having failed: 400 is not below
  // 384 but is below 448, so it is "fill", and 700 is "3d". Their order must stay ascending.
  if (id >= drawing::prop::kAdjustValue && id < drawing::prop::kAdjustValue + drawing::prop::kAdjustCount) return "adjust";
  if (id < 64) return "transform";
  if (id < 128) return "protection";
  if (id < 192) return "text-frame";
  if (id < 256) return "text-art";
  if (id < 320) return "picture-props";
  if (id < 384) return "geometry";
  if (id < 448) return "fill";
  if (id < 512) return "line";
  if (id < 576) return "shadow";
  if (id < 640) return "perspective";
  if (id < 768) return "3d";
  if (id < 832) return "shape";
  if (id < 896) return "callout";
  if (id < 960) return "group-shape";
  return "other";
}

// Each byte is xored in and the result multiplied, wrapping at 64 bits, so the order of bytes
// counts. An empty picture gives the start value. The number is only compared with other dumps, so
// changing a constant changes the line of each picture and breaks comparison with stored dumps.
std::uint64_t Fnv1a(const std::vector<std::byte>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::byte b : bytes) h = (h ^ std::to_integer<std::uint8_t>(b)) * 1099511628211ull;
  return h;
}

/// The picture of a picture id: its format, size and a hash of its bytes (editor ids are not shown).
std::string Picture(CPDoc* doc, std::int32_t id) {
  ComRef<IImageSource> images(doc ? doc->GetImageSource() : nullptr);  // the document adds a reference
  if (!images) return "no-store";
  std::int32_t format = 0, count = 0;
  std::vector<std::byte> bytes;
  // "no-store" means the document or its image source is absent, "missing" that the source has no
  // data to give for this id.
  if (FAILED(images->GetPictureData(id, 1, &format, &count, &bytes))) return "missing";
  char t[24];
  // The cast matches %llX on platforms where a 64-bit integer is an unsigned long. Sixteen digits
  // and the terminator fit the buffer.
  std::snprintf(t, sizeof t, "%016llX", static_cast<unsigned long long>(Fnv1a(bytes)));
  return "format=" + std::to_string(format) + " bytes=" + std::to_string(bytes.size()) + " hash=" + t;
}

// Fonts are shown by name because two documents with the same look may number their font tables
// differently. Without a table, or for an index it cannot fill, the number is shown, as in "#3".
std::string FontName(CPDoc* doc, std::uint16_t index) {
  CPFontTable* fonts = doc ? doc->FontTable() : nullptr;
  CHARFORMAT2W cf{};
  if (!fonts || !fonts->FillCharFormatFace(index, cf)) return "#" + std::to_string(index);
  return Quoted(cf.szFaceName);
}

// Text colours carry their kind in the top byte, unlike the colours that Colour reads: 0x08000002
// gives "scheme:2" and 0xFE0000FF gives "FF0000". Any other top byte is printed whole after
// "raw:", so an unexpected value still shows up as a difference.
std::string TextColour(std::uint32_t c) {
  if ((c >> 24) == 0x08) return "scheme:" + std::to_string(c & 0xFF);
  if ((c >> 24) == 0xFE) return Hex(c & 0xFF, 2) + Hex((c >> 8) & 0xFF, 2) + Hex((c >> 16) & 0xFF, 2);
  return "raw:" + Hex(c, 8);
}

// Only what the masks state is written. A field whose bit is off is left out, so a leftover value
// in it cannot make two runs look different.
std::string CharAttr(CPDoc* doc, const CPCharAttr& a) {
  std::ostringstream o;
  o << "mask=" << Hex(a.mask);
  static const std::pair<std::uint16_t, const char*> kEffects[] = {
      {textattr::kBold, "b"},         {textattr::kItalic, "i"},       {textattr::kUnderline, "u"},
      {textattr::kShadow, "shadow"},  {textattr::kEffect20, "e20"},   {textattr::kEffect80, "e80"},
      {textattr::kStrike, "strike"},  {textattr::kEmboss, "emboss"}};
  // Starts with all stated effects and loses each bit that has a name below; what is left is
  // printed as values over mask, so a bit unknown to the table is not lost. A leftover 4000 that
  // is switched off gives "effects=0/4000".
  std::uint16_t rest = a.effectMask;
  for (auto [bit, name] : kEffects)
    if (a.effectMask & bit) {
      // An effect stated as off prints 0, which differs from one not stated at all.
      o << " " << name << "=" << ((a.effects & bit) ? 1 : 0);
      rest &= static_cast<std::uint16_t>(~bit);
    }
  if (rest) o << " effects=" << Hex(a.effects & rest) << "/" << Hex(rest);
  if (a.Has(textattr::kCharFont)) o << " font=" << FontName(doc, a.font);
  if (a.Has(textattr::kCharEastAsianFont)) o << " ea=" << FontName(doc, a.eastAsianFont);
  if (a.Has(textattr::kCharAnsiFont)) o << " ansi=" << FontName(doc, a.ansiFont);
  if (a.Has(textattr::kCharSymbolFont)) o << " symbol=" << FontName(doc, a.symbolFont);
  if (a.Has(textattr::kCharSize)) o << " size=" << a.size;
  if (a.Has(textattr::kCharColor)) o << " color=" << TextColour(a.color);
  if (a.Has(textattr::kCharPosition)) o << " position=" << a.position;
  return o.str();
}

// Works like CharAttr: the mask decides which fields appear, in a fixed order, with fonts by name
// and colours through TextColour.
std::string ParaAttr(CPDoc* doc, const CPParaAttr& a) {
  using namespace textattr;
  std::ostringstream o;
  o << "mask=" << Hex(a.mask);
  if (a.Has(kParaLevel)) o << " level=" << a.level;
  if (a.Has(kParaBulletFlags)) o << " bullet=" << Hex(a.bulletFlags) << " bullet-size=" << a.bulletSize;
  if (a.Has(kParaBulletChar)) o << " bullet-char=U+" << Hex(a.bulletChar, 4);
  if (a.Has(kParaBulletFont)) o << " bullet-font=" << FontName(doc, a.bulletFont);
  if (a.Has(kParaBulletColor)) o << " bullet-color=" << TextColour(a.bulletColor);
  if (a.Has(kParaAlignment)) o << " align=" << a.alignment;
  if (a.Has(kParaLineSpacing)) o << " line=" << a.lineSpacing;
  if (a.Has(kParaSpaceBefore)) o << " before=" << a.spaceBefore;
  if (a.Has(kParaSpaceAfter)) o << " after=" << a.spaceAfter;
  if (a.Has(kParaLeftMargin)) o << " margin=" << a.leftMargin;
  if (a.Has(kParaIndent)) o << " indent=" << a.indent;
  if (a.Has(kParaDefaultTab)) o << " default-tab=" << a.defaultTab;
  if (a.Has(kParaTabs)) {
    o << " tabs=";
    // Each stop packs two values in one word, written as low half, colon, high half: 0x00010240
    // gives "576:1".
    for (int i = 0; i < a.TabStopCount(); ++i)
      o << (i ? "," : "") << (a.tabs[i] & 0xFFFF) << ":" << (a.tabs[i] >> 16);
    // The dash marks a tab list that is stated but empty; an unstated one writes no "tabs=" at
    // all.
    if (a.TabStopCount() == 0) o << "-";
  }
  if (a.Has(kParaFontAlign)) o << " font-align=" << a.fontAlign;
  // The casts make these fields print as numbers; a byte-sized one would be streamed as a
  // character.
  if (a.Has(kParaCharWrap)) o << " char-wrap=" << int(a.charWrap);
  if (a.Has(kParaWordWrap)) o << " word-wrap=" << int(a.wordWrap);
  if (a.Has(kParaOverflow)) o << " overflow=" << int(a.overflow);
  if (a.Has(kParaTextDirection)) o << " direction=" << a.textDirection;
  return o.str();
}

std::string LangAttr(const CPLangAttr& a) {
  std::ostringstream o;
  o << "mask=" << Hex(a.mask);
  if (a.Has(textattr::kLangSpelling)) o << " spelling=" << a.spelling;
  // Language ids are padded to four digits, so 0x409 reads "0409".
  if (a.Has(textattr::kLangId)) o << " lang=" << Hex(a.language, 4) << " alt=" << Hex(a.altLanguage, 4);
  return o.str();
}

/// Runs with equal attributes that touch are one run here: how a body splits its runs is no part of
/// what it says.
template <typename Run, typename Show, typename Skip>
void Runs(std::ostringstream& out, const std::string& indent, const char* name, const std::vector<Run>& runs, Show show,
          Skip skip) {
  for (std::size_t i = 0; i < runs.size();) {
    std::size_t j = i + 1;
    std::int32_t end = runs[i].end;
    while (j < runs.size() && runs[j].start == end && runs[j].attr == runs[i].attr) end = runs[j++].end;
    // The skip test comes after the joining, so a skipped run still separates its neighbours:
    // equal runs 0-3 and 5-8 around an empty 3-5 stay two lines.
    if (!skip(runs[i].attr)) out << indent << name << " " << runs[i].start << "-" << end << " " << show(runs[i].attr) << "\n";
    i = j;
  }
}

template <typename Run, typename Show>
void Runs(std::ostringstream& out, const std::string& indent, const char* name, const std::vector<Run>& runs, Show show) {
  Runs(out, indent, name, runs, show, [](const auto&) { return false; });
}

void DumpTextBody(std::ostringstream& out, CPDoc* doc, CPSlideObject* object, const std::string& indent) {
  // No object, no text, or text of another class writes nothing, so a drawing without a text body
  // simply has no text line.
  auto* text = object ? dynamic_cast<CPText*>(object->GetText()) : nullptr;
  if (!text) return;
  out << indent << "text kind=" << text->GetTextKind() << " anchor=" << object->GetTextAnchor() << " autofit=";
  if (text->HasAutoFitScale())
    out << Fixed(text->GetAutoFitScale());
  else
    out << "-";
  out << " field=" << text->GetFieldPosition() << " " << Quoted(text->GetText()) << "\n";
  const std::string in = indent + "  ";
  Runs(out, in, "para", text->ParaRuns(), [&](const CPParaAttr& a) { return ParaAttr(doc, a); });
  // A character run that states nothing is no run: a text without runs and one with an empty run
  // look alike (a master's prompt text has none; read back from a file it has an empty one).
  Runs(out, in, "chars", text->CharRuns(), [&](const CPCharAttr& a) { return CharAttr(doc, a); },
       [](const CPCharAttr& a) { return a.mask == 0 && a.effectMask == 0; });
  Runs(out, in, "lang", text->LangRuns(), [](const CPLangAttr& a) { return LangAttr(a); });
  const CPTextRuler& r = text->GetRuler();
  // A ruler that states nothing gets no line.
  if (r.mask) {
    out << in << "ruler mask=" << Hex(r.mask) << " default-tab=" << r.defaultTab << " levels=";
    for (int l = 0; l < 5; ++l) out << (l ? "," : "") << r.LeftMargin(l) << "/" << r.Indent(l);
    out << " tabs=";
    // The count comes from the model, so it is held to 0 to 32 before it drives the loop; a
    // negative count prints the dash like an empty list.
    const int n = std::clamp<int>(r.tabCount, 0, 32);
    for (int i = 0; i < n; ++i) out << (i ? "," : "") << r.TabStop(i).first << ":" << r.TabStop(i).second;
    if (n == 0) out << "-";
    out << "\n";
  }
}

/// The place names of the drawings of a page ("1", "3.2" for the second member of the third), so that
/// connectors name their ends by place.
using Names = std::map<IDrawing*, std::string>;

// Walks the groups depth first and fills names with one entry per drawing. The depth limit bounds
// the recursion.
void NameDrawings(IDrawingGroup* group, const std::string& prefix, Names& names, int depth) {
  std::int32_t count = 0;
  if (!group || FAILED(group->GetCount(&count)) || depth > 400) return;
  for (std::int32_t i = 0; i < count; ++i) {
    IDrawing* d = nullptr;
    // A member that cannot be fetched still uses up its number, so the ones after it keep their
    // true places.
    if (FAILED(group->GetItem(i, &d)) || !d) continue;
    // Gives back the reference from GetItem at the end of the turn. The map then holds a bare
    // pointer, which is used only as a key for lookup.
    ComRef<IDrawing> held(d);
    const std::string name = prefix + std::to_string(i + 1);
    names[d] = name;
    ComRef<IDrawingGroup> inner;
    // Only a drawing that offers the group interface is entered. Its name and a dot become the
    // prefix, so the second member of object 3 is "3.2".
    if (SUCCEEDED(inner.Attach(d)) && inner) NameDrawings(inner.get(), name + ".", names, depth + 1);
  }
}

std::string NameOf(const Names& names, IDrawing* d) {
  auto it = names.find(d);
  // "-" stands for no drawing at all, "elsewhere" for one that is not among the named drawings of
  // this page.
  return it == names.end() ? (d ? "elsewhere" : "-") : "object " + it->second;
}

void DumpDrawing(std::ostringstream& out, CPSlide& page, IDrawing* d, const Names& names, const std::string& indent,
                 int depth) {
  CPDoc* doc = page.GetDocument();
  CPRef<CPSlideObject> object;
  // The drawing may have no slide object, which leaves this reference empty; the uses below test
  // for that.
  page.FindObjectByDrawing(object, d);
  ComRef<IDrawingGroup> group;
  ComRef<IConnector> connector;
  ComRef<ICurve> curve;
  const bool isGroup = SUCCEEDED(group.Attach(d)) && group;
  const bool isConnector = SUCCEEDED(connector.Attach(d)) && connector;
  const bool isCurve = SUCCEEDED(curve.Attach(d)) && curve;
  IAttributeSet* set = nullptr;
  // Cleared on failure so that the ComRef below never takes over a pointer it does not own.
  if (FAILED(d->GetAttributes(&set))) set = nullptr;
  ComRef<IAttributeSet> attributes(set);
  std::int32_t type = 0, picture = 0;
  d->GetShapeType(&type);
  const bool hasPicture = attributes && attributes->Lookup(drawing::prop::kPictureId, 0, &picture) == S_OK;

  // The first test that fits decides. A picture needs both a picture id and type 75, so another
  // shape with a picture id goes on to the later kinds.
  const char* kind = isGroup ? "group" : isConnector ? "connector" : hasPicture && type == 75 ? "picture"
                   : isCurve ? "freeform" : object && object->IsTextArt() ? "text-art" : "shape";
  float l = 0, t = 0, r = 0, b = 0, rotation = 0;
  d->GetBounds(&l, &t, &r, &b);
  d->GetRotation(&rotation);
  std::string flips;
  // Reversed edges are how the bounds express a flip. They are reported here and the edges are
  // then written in order: left 100 and right 40 give 40 to 100 with flip=h.
  if (l > r) flips += "h";
  if (t > b) flips += "v";
  out << indent << NameOf(names, d) << " kind=" << kind << " type=" << type << " bounds=" << Fixed(std::min(l, r))
      << "," << Fixed(std::min(t, b)) << "," << Fixed(std::max(l, r)) << "," << Fixed(std::max(t, b))
      << " rotation=" << Fixed(rotation) << " flip=" << (flips.empty() ? "-" : flips) << "\n";
  const std::string in = indent + "  ";
  if (object && (object->GetPlaceholderType() > 0 || object->IsPlaceholder()))
    out << in << "placeholder type=" << object->GetPlaceholderType() << " area=" << object->GetPlaceholderArea()
        << " index=" << object->GetLayoutIndex() << "\n";

  // The drawing's own properties, one line a section; the picture as its bytes' hash.
  std::map<std::string, std::string> sections;
  // Remembers sections as their first id appears, because the map alone would sort them by name
  // and put "fill" before "transform".
  std::vector<std::string> order;
  if (attributes)
    for (std::int32_t id : OwnIds(attributes.get())) {
      const std::string section = Section(id);
      // The picture id is replaced by a description of its content, as the number may change when
      // a document is saved and opened again.
      std::string item = id == drawing::prop::kPictureId ? std::to_string(id) + "=(" + Picture(doc, picture) + ")"
                                                         : std::to_string(id) + "=" + Value(attributes.get(), id);
      if (!sections.count(section)) order.push_back(section);
      sections[section] += (sections[section].empty() ? "" : " ") + item;
    }
  for (const auto& s : order) out << in << s << " " << sections[s] << "\n";

  if (isConnector) {
    std::int32_t routing = 0;
    connector->GetRouting(&routing);
    out << in << "connector routing=" << routing;
    for (std::int32_t end = 0; end < 2; ++end) {
      float x = 0, y = 0;
      connector->GetEndPoint(end, &x, &y);
      out << (end ? " end=" : " start=") << Fixed(x) << "," << Fixed(y);
      std::int32_t glued = 0, site = -1;
      connector->IsConnected(end, &glued);
      IDrawing* target = nullptr;
      // The target is asked for only when the end is reported as connected. A free end shows just
      // its coordinates, and the site stays -1 if no number is given.
      if (glued > 0 && SUCCEEDED(connector->GetConnectedShape(end, &target)) && target) {
        ComRef<IDrawing> held(target);
        connector->GetConnectedSite(end, &site);
        out << " on " << NameOf(names, target) << " site " << site;
      }
    }
    out << "\n";
  }
  DumpTextBody(out, doc, object.get(), in);
  if (isGroup) {
    std::int32_t count = 0;
    group->GetCount(&count);
    out << in << "members " << count << "\n";
    // The same limit as in NameDrawings. The member count is already written, so a group cut off
    // here still shows its size.
    if (depth > 400) return;
    for (std::int32_t i = 0; i < count; ++i) {
      IDrawing* m = nullptr;
      if (FAILED(group->GetItem(i, &m)) || !m) continue;
      ComRef<IDrawing> held(m);
      DumpDrawing(out, page, m, names, in, depth + 1);
    }
  }
}

}  // namespace

std::string DumpObjects(const CPSlide& constPage, const std::string& indent) {
  auto& page = const_cast<CPSlide&>(constPage);
  IDrawingGroup* group = page.DrawingGroup();
  std::int32_t count = 0;
  // No group, a failed count and an empty page all read "objects 0".
  if (!group || FAILED(group->GetCount(&count)) || count <= 0) return indent + "objects 0\n";
  Names names;
  // All names must be known before the first drawing is written, as a connector may be attached to
  // one that comes later in the order.
  NameDrawings(group, "", names, 0);
  std::ostringstream out;
  out << indent << "objects " << count << "\n";
  for (std::int32_t i = 0; i < count; ++i) {
    IDrawing* d = nullptr;
    if (FAILED(group->GetItem(i, &d)) || !d) continue;
    ComRef<IDrawing> held(d);
    DumpDrawing(out, page, d, names, indent, 0);
  }
  return out.str();
}

std::string DumpTextStyle(const CPTextStyle& style, CPDoc* doc, const std::string& indent) {
  std::ostringstream out;
  out << indent << "text-style type=" << style.GetTextType() << " levels=" << style.LevelCount() << "\n";
  for (std::int32_t level = 0; level < 9; ++level) {
    CPCharAttr c;
    CPParaAttr p;
    // Both getters are called on purpose, without a short circuit, as both lines are written when
    // either answers true.
    const bool hasChars = style.GetLevelCharAttr(level, c), hasParas = style.GetLevelParaAttr(level, p);
    if (!hasChars && !hasParas) continue;
    out << indent << "  level " << level << " chars " << CharAttr(doc, c) << "\n";
    out << indent << "  level " << level << " para " << ParaAttr(doc, p) << "\n";
  }
  return out.str();
}

std::string DumpTextStyles(const CPSlide& constPage, const std::string& indent) {
  auto& page = const_cast<CPSlide&>(constPage);
  std::string out;
  // A page can answer with a style that belongs to another page. Such a style is passed over here,
  // which keeps inherited styles from being repeated on each page; one without an owner is
  // written.
  for (std::int32_t type = 0; type <= 8; ++type)
    if (const CPTextStyle* style = page.GetTextStyle(type))
      if (style->GetOwner() == &page || !style->GetOwner()) out += DumpTextStyle(*style, page.GetDocument(), indent);
  return out;
}

std::string DumpPage(const CPSlide& constPage, const std::string& indent, unsigned sections) {
  auto& page = const_cast<CPSlide&>(constPage);  // the model's getters are not all const
  std::ostringstream out;
  out << indent << "follow " << Follow(page) << "\n";
  std::int32_t geometry = 0;
  std::uint8_t types[8] = {};
  page.GetLayoutRecord(geometry, types);
  out << indent << "layout kind=" << page.GetLayoutKind() << " record=" << geometry << ":";
  // Without the cast the bytes would be streamed as characters.
  for (int i = 0; i < 8; ++i) out << (i ? "," : "") << int(types[i]);
  out << "\n";
  // The colours in effect are written even when the page follows its master, so a change in the
  // master's scheme also shows on the pages that use it. A followed background, by contrast, is
  // only named as such.
  out << indent << "scheme " << (page.FollowsMasterScheme() ? "follows" : "own") << " "
      << Scheme(page.GetEffectiveColorScheme()) << "\n";
  out << indent << "background ";
  if (page.FollowsMasterBackground())
    out << "follows\n";
  else
    out << Properties(page.GetBackgroundAttributes()) << "\n";
  out << indent << "transition " << Transition(page) << "\n";
  // The bits in sections choose the longer parts; the lines above are written regardless.
  if (sections & kTextStyles) out << DumpTextStyles(page, indent);
  if (sections & kObjects) out << DumpObjects(page, indent);
  return out.str();
}

std::string Dump(CPDoc& doc, unsigned sections) {
  std::ostringstream out;
  const CPPageSetupSettings& size = doc.Settings().PageSetup();
  out << "slide-size width=" << size.GetWidth() << " height=" << size.GetHeight() << " index=" << size.GetPageSize()
      << " orientation=" << size.GetOrientation() << " first=" << size.GetFirstSlideNumber() << "\n";
  const CPSlideShowSettings& show = doc.Settings().ShowSettings();
  std::int32_t first = 0, last = 0;
  show.GetRange(first, last);
  out << "show flags=" << Hex(show.GetFlags()) << " range=" << first << "-" << last
      << " pen=" << Colour(show.GetPenColor()) << " restart=" << show.GetRestartTime() << " named=\""
      << base::Utf16ToUtf8(show.GetNamedShow()) << "\" custom-shows=" << show.GetCustomShowCount() << "\n";
  if (const CPTextStyle* style = doc.GetDefaultTextStyle(); style && (sections & kTextStyles)) out << "default-text-style\n" << DumpTextStyle(*style, &doc, "  ");

  // Masters in collection order, each with its layouts in the order the slides first use them and
  // then in collection order: a save writes the layouts as the slides ask for them, so this order
  // survives it.
  const std::vector<CPSlide*> all = Pages(doc.Masters());
  const std::vector<CPSlide*> slides = Pages(doc.Slides());
  std::vector<CPSlide*> layouts;
  // With slides using layouts C, A, C and a collection of A, B, C, this loop gives C, A and the
  // next one adds B. The search keeps a layout from being listed twice.
  for (CPSlide* s : slides)
    if (IsLayout(s->GetMaster()) && std::find(layouts.begin(), layouts.end(), s->GetMaster()) == layouts.end())
      layouts.push_back(s->GetMaster());
  for (CPSlide* l : all)
    if (IsLayout(l) && std::find(layouts.begin(), layouts.end(), l) == layouts.end()) layouts.push_back(l);
  // Filled while masters and layouts are written and read when the slides name theirs, so the
  // slides must come last.
  std::map<const CPSlide*, std::string> names;
  int masterNo = 0;
  for (CPSlide* m : all) {
    if (IsLayout(m)) continue;
    names[m] = "master " + std::to_string(++masterNo);
    out << names[m] << "\n" << DumpPage(*m, "  ", sections);
    int layoutNo = 0;
    for (CPSlide* l : layouts) {
      // Layouts are numbered anew under each master by their order in the list: the first one of
      // the second master is "layout 2.1".
      if (l->GetMaster() != m) continue;
      names[l] = "layout " + std::to_string(masterNo) + "." + std::to_string(++layoutNo);
      out << "  " << names[l] << "\n" << DumpPage(*l, "    ", sections);
    }
  }
  // Layouts that no listed master claimed are still written, so none drops out of the comparison
  // unseen; a dash takes the place of the master number.
  int loose = 0;
  for (CPSlide* l : layouts)
    if (!names.count(l)) {
      names[l] = "layout -." + std::to_string(++loose);
      out << "  " << names[l] << " (no master)\n" << DumpPage(*l, "    ", sections);
    }
  if (CPSlide* nm = doc.FindNotesMaster()) out << "notes-master\n" << DumpPage(*nm, "  ", sections);

  int slideNo = 0;
  for (CPSlide* s : slides) {
    out << "slide " << ++slideNo << " hidden=" << s->GetAnimationSettings().IsHidden() << " on=";
    // A slide whose master has no name in the map shows "?", and one without a master shows "-".
    auto it = names.find(s->GetMaster());
    out << (it != names.end() ? it->second : s->GetMaster() ? "?" : "-") << "\n" << DumpPage(*s, "  ", sections);
    // Absent notes get a line of their own, so a lost notes page shows up as a changed line.
    if (CPSlide* notes = s->GetNotesSlide())
      out << "  notes\n" << DumpPage(*notes, "    ", sections);
    else
      out << "  notes none\n";
  }
  return out.str();
}

}  // namespace vldump
