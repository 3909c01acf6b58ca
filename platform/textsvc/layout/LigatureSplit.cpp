/*
 * Rewrites a glyph run so that ligature glyphs no character maps to give way to the glyphs they
 * were built from. SplitLigatures asks Face for what is known of the run's font; on first use of a
 * font, Read probes its character map and parses its GSUB table, and the result stays in a cache
 * shared by all threads. Expand then turns a glyph into its parts, and each part is placed by
 * adding up advances. Parsing is tolerant: a table or rule that does not read is skipped, leaving
 * its ligatures whole.
 */
#include "platform/textsvc/layout/LigatureSplit.h"

#include <QByteArray>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace textsvc::layout {
namespace {

/// What a face tells about its glyphs: which have a character, and what each ligature is made of.
struct FaceGlyphs {
  // Only as long as the highest mapped glyph needs, so a glyph beyond the end counts as having no
  // character.
  std::vector<bool> hasCharacter;  // by glyph id
  // Keyed by the ligature glyph; the parts stand in the order of the rule, first glyph included.
  std::unordered_map<quint32, std::vector<quint32>> components;

  bool Mapped(quint32 glyph) const { return glyph < hasCharacter.size() && hasCharacter[glyph]; }
};

/// Big-endian reads inside the table; every offset is checked.
struct Table {
  const unsigned char* data;
  std::size_t size;
  // Compares n with what is left after at, since at + n could wrap around.
  bool Has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
  // A read past the end gives 0, so a count that cannot be read ends its loop at once.
  quint16 U16(std::size_t at) const { return Has(at, 2) ? quint16(data[at] << 8 | data[at + 1]) : 0; }
  quint32 U32(std::size_t at) const { return (quint32(U16(at)) << 16) | U16(at + 2); }
};

/// The glyphs of a coverage table in coverage order (empty for a table that does not read).
std::vector<quint16> Coverage(const Table& t, std::size_t at) {
  std::vector<quint16> out;
  if (!t.Has(at, 4)) return out;
  const quint16 format = t.U16(at), count = t.U16(at + 2);
  if (format == 1) {
    if (!t.Has(at + 4, std::size_t(count) * 2)) return {};
    for (quint16 i = 0; i < count; ++i) out.push_back(t.U16(at + 4 + std::size_t(i) * 2));
  } else if (format == 2) {
    if (!t.Has(at + 4, std::size_t(count) * 6)) return {};
    for (quint16 i = 0; i < count; ++i) {
      const std::size_t r = at + 4 + std::size_t(i) * 6;
      const quint16 first = t.U16(r), last = t.U16(r + 2), index = t.U16(r + 4);
      if (last < first) continue;
      // A range fills the slots from its start index on: glyphs 10 to 12 with index 3 need a size
      // of 6 and land in slots 3, 4 and 5. Slots that no range fills stay 0.
      if (out.size() < std::size_t(index) + (last - first) + 1) {
        // Glyph ids have 16 bits, so a longer coverage makes no sense; the limit also bounds the
        // memory a malformed table can claim.
        if (std::size_t(index) + (last - first) + 1 > 65536) continue;
        out.resize(std::size_t(index) + (last - first) + 1, 0);
      }
      for (quint32 g = first; g <= last; ++g) out[index + (g - first)] = quint16(g);
    }
  }
  return out;
}

/// One ligature substitution subtable (format 1).
void ReadLigatures(const Table& t, std::size_t at, FaceGlyphs& face) {
  if (!t.Has(at, 6) || t.U16(at) != 1) return;
  // Ligature set s belongs to the glyph at coverage index s, so the order Coverage returns
  // matters.
  const std::vector<quint16> firsts = Coverage(t, at + t.U16(at + 2));
  const quint16 sets = t.U16(at + 4);
  for (quint16 s = 0; s < sets && s < firsts.size(); ++s) {
    const std::size_t set = at + t.U16(at + 6 + std::size_t(s) * 2);
    const quint16 count = t.U16(set);
    for (quint16 l = 0; l < count; ++l) {
      const std::size_t lig = set + t.U16(set + 2 + std::size_t(l) * 2);
      if (!t.Has(lig, 4)) continue;
      const quint16 glyph = t.U16(lig), parts = t.U16(lig + 2);
      // The part count includes the first glyph, which the rule itself does not store: with 2
      // parts a single id follows at lig + 4, and the first comes from the coverage. Requiring two
      // parts also lets SplitLigatures tell a split glyph by the size of its result.
      if (parts < 2 || !t.Has(lig + 4, std::size_t(parts - 1) * 2)) continue;
      std::vector<quint32> glyphs{firsts[s]};
      for (quint16 k = 1; k < parts; ++k) glyphs.push_back(t.U16(lig + 4 + std::size_t(k - 1) * 2));
      face.components.emplace(glyph, std::move(glyphs));  // the first rule for a glyph wins
    }
  }
}

/// Every ligature substitution of the face's glyph substitution table (type 4, or 7 holding 4).
void ReadSubstitutions(const QByteArray& gsub, FaceGlyphs& face) {
  const Table t{reinterpret_cast<const unsigned char*>(gsub.constData()), std::size_t(gsub.size())};
  if (!t.Has(0, 10) || t.U16(0) != 1) return;
  const std::size_t list = t.U16(8);
  const quint16 lookups = t.U16(list);
  for (quint16 i = 0; i < lookups; ++i) {
    const std::size_t lookup = list + t.U16(list + 2 + std::size_t(i) * 2);
    if (!t.Has(lookup, 6)) continue;
    const quint16 type = t.U16(lookup), subtables = t.U16(lookup + 4);
    for (quint16 s = 0; s < subtables; ++s) {
      std::size_t sub = lookup + t.U16(lookup + 6 + std::size_t(s) * 2);
      if (type == 7) {
        if (!t.Has(sub, 8) || t.U16(sub) != 1 || t.U16(sub + 2) != 4) continue;
        // The 32-bit offset counts from the extension subtable itself; from here the target is
        // read like a plain type 4 subtable.
        sub += t.U32(sub + 4);
      } else if (type != 4) {
        continue;
      }
      ReadLigatures(t, sub, face);
    }
  }
}

std::shared_ptr<const FaceGlyphs> Read(const QRawFont& raw) {
  auto face = std::make_shared<FaceGlyphs>();
  // The glyphs reached from a character of the Basic Multilingual Plane; a private-use character
  // names no text a reader knows.
  std::vector<QChar> chars;
  chars.reserve(0x10000);
  // The gap leaves out the surrogates too, which are no characters by themselves.
  for (char32_t c = 0x20; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xF8FF) chars.push_back(QChar(char16_t(c)));
  std::vector<quint32> glyphs(chars.size());
  int n = static_cast<int>(glyphs.size());
  if (raw.glyphIndexesForChars(chars.data(), static_cast<int>(chars.size()), glyphs.data(), &n)) {
    for (int i = 0; i < n; ++i) {
      const quint32 g = glyphs[std::size_t(i)];
      // Glyph 0 is the font's missing glyph, so it does not show that a character is mapped.
      if (g == 0 || g > 0xFFFF) continue;
      if (face->hasCharacter.size() <= g) face->hasCharacter.resize(g + 1, false);
      face->hasCharacter[g] = true;
    }
  }
  ReadSubstitutions(raw.fontTable("GSUB"), *face);
  return face;
}

std::shared_ptr<const FaceGlyphs> Face(const QRawFont& raw) {
  static std::mutex lock;
  static std::unordered_map<QString, std::shared_ptr<const FaceGlyphs>> faces;
  // The names, and the font file's own checksum (the head table), which tells faces of one name apart.
  const QString key = raw.familyName() + QChar(u'|') + raw.styleName() + QChar(u'|') +
                      QString::number(int(raw.weight())) + QChar(u'|') + QString::number(int(raw.style())) +
                      QChar(u'|') + QString::fromLatin1(raw.fontTable("head").mid(8, 4).toHex());
  // Held while Read runs, so two threads meeting a new face do not both parse it. The result is
  // not changed afterwards and can be used without the lock.
  std::lock_guard guard(lock);
  auto& entry = faces[key];
  if (!entry) entry = Read(raw);
  return entry;
}

/// The glyphs a ligature stands for, themselves split again where they are ligatures without a
/// character (a few levels at most).
void Expand(const FaceGlyphs& face, quint32 glyph, int depth, std::vector<quint32>& out) {
  // Expansion stops at a glyph with a character, or at depth 4, where the glyph is kept as it is;
  // rules that refer to each other in a circle therefore end.
  const auto it = face.Mapped(glyph) || depth > 3 ? face.components.end() : face.components.find(glyph);
  if (it == face.components.end()) {
    out.push_back(glyph);
    return;
  }
  for (quint32 part : it->second) Expand(face, part, depth + 1, out);
}

}  // namespace

bool KeepsTextOfGlyphs(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Pdf;
}

QGlyphRun SplitLigatures(const QGlyphRun& run) {
  if (run.isRightToLeft()) return run;
  const QRawFont raw = run.rawFont();
  if (!raw.isValid()) return run;
  const QList<quint32> glyphs = run.glyphIndexes();
  const std::shared_ptr<const FaceGlyphs> face = Face(raw);
  if (face->components.empty()) return run;
  bool any = false;
  // The same test Expand makes at depth 0, so a run with nothing to split is returned before
  // anything is built.
  for (quint32 g : glyphs) any |= !face->Mapped(g) && face->components.count(g) != 0;
  if (!any) return run;

  const QList<QPointF> positions = run.positions();
  QList<quint32> outGlyphs;
  QList<QPointF> outPositions;
  std::vector<quint32> parts;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const QPointF at = i < positions.size() ? positions[i] : QPointF();
    parts.clear();
    Expand(*face, glyphs[i], 0, parts);
    // Every stored rule has at least two parts, so a single one means the glyph was not split.
    if (parts.size() == 1) {
      outGlyphs.push_back(glyphs[i]);
      outPositions.push_back(at);
      continue;
    }
    QList<quint32> list(parts.begin(), parts.end());
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(list, QRawFont::UseDesignMetrics);
    // With the ligature at x = 100 and a first part 5 wide, the parts go to 100 and 105. The
    // glyphs after it keep their own positions, so a difference between the parts' total and the
    // ligature's width does not shift the rest of the line.
    QPointF pen = at;
    for (qsizetype k = 0; k < list.size(); ++k) {
      outGlyphs.push_back(list[k]);
      outPositions.push_back(pen);
      if (k < advances.size()) pen += advances[k];
    }
  }
  // Starting from a copy keeps the run's font and decorations.
  QGlyphRun out = run;
  out.setGlyphIndexes(outGlyphs);
  out.setPositions(outPositions);
  return out;
}

}  // namespace textsvc::layout
