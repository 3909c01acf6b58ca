#pragma once
// The format bridge between the text body of one slide object and one windowless rich edit.
//
// A text body stores only what differs from its master text styles. Its paragraphs' outline levels
// pick a level of up to two styles chosen by the body's text kind (a primary one and a secondary one
// below it), and the body's own ruler overrides the styles' margins. Loading a body into the rich
// edit fills in what the styles say below the body's own runs; reading the rich edit back strips again
// what the styles already say. Faces go through the document's font table, colours through the
// slide's colour scheme.
//
// The bridge can also work with no text services at all: a selected object formats its whole body
// with ApplyCharFormatToText, ApplyParaFormatToText and GetTextCharFormat.
//
// It holds no reference to the text services, the object, its styles or its slide; their owners keep
// them alive while it works. Without object, slide, document, style or body it does less: no styles
// means no inherited formats, no font table no faces, no slide no colours.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/textsvc/TextServices.h"
#include "text/CPTextOpBase.h"
#include "text/CPTextRun.h"

class CPDoc;
class CPFontTable;
class CPSlide;
class CPSlideObject;
class CPText;
class CPTextStyle;
class IPTextBuffer;

class CPRich_Ctrl_Helper : public CPTextOpBase {
public:
  /// The rich edit's undo depth while editing.
  static constexpr LONG kEditUndoLimit = 100;

  /// `services` may be null: then only the whole-body operations and the conversions do anything.
  explicit CPRich_Ctrl_Helper(ITextServices* services);
  ~CPRich_Ctrl_Helper() override = default;

  // ---- set-up ----
  /// Binds the bridge to an object (null detaches) and selects the styles of its body's kind (0 when
  /// it has no body).
  void Attach(CPSlideObject* object);
  /// Clears both style sources, then sets them for `textKind` from the object's slide (the document's
  /// default style for kind 4). False without object, slide or document.
  bool SelectStyleSources(std::int32_t textKind);
  CPSlideObject* AttachedObject() const { return object_; }
  CPTextStyle* PrimaryStyle() const { return primary_; }
  CPTextStyle* SecondaryStyle() const { return secondary_; }
  ITextServices* Services() const { return services_; }

  // ---- inherited formats ----
  /// The effective character record of `level`: the secondary style's overlaid by the primary's. True
  /// when either style answered.
  bool GetInheritedCharAttr(std::int32_t level, CPCharAttr& out) const;
  /// The same for paragraphs; the body ruler's margin and indent of that level replace the styles'
  /// (the answer does not count the ruler).
  bool GetInheritedParaAttr(std::int32_t level, CPParaAttr& out) const;
  /// The level whose bullet indent equals a first-line indent given in twips: the primary style's,
  /// else the secondary's, else the ruler's; -1 when none has it.
  std::int32_t FindLevelForIndent(LONG twips) const;
  /// The number of levels of the primary style, else of the secondary one, else 0.
  std::int32_t GetStyleLevelCount() const;

  // ---- conversions with the font table and the slide's colours ----
  /// The rich-edit format of a record: the face from the font table, the colour resolved on the slide
  /// (no slide: no colour).
  void CharAttrToCharFormat(const CPCharAttr& attr, CHARFORMAT2W& out) const;
  /// The record of a rich-edit format, the face as a font index, the colour as the scheme reference of
  /// the body's text colour when it is that colour, else as an explicit colour.
  void CharFormatToCharAttr(const CHARFORMAT2W& cf, CPCharAttr& out) const;
  /// A run of a rich-edit format read back: East Asian languages put the face into the East Asian
  /// font, and the body's text colour is dropped (it is what the body shows anyway).
  void CharFormatToRunAttr(const CHARFORMAT2W& cf, std::int32_t start, std::int32_t end, CPCharRun& out) const;
  /// A paragraph run read back: level from the indent, tab stops never kept.
  CPParaRun ParaFormatToRun(const PARAFORMAT2& pf, std::int32_t start, std::int32_t end) const;
  /// The record of a paragraph format with its level from the indent (tab stops as given).
  CPParaAttr ParaFormatToParaAttr(const PARAFORMAT2& pf) const;
  /// A tab stop in master units with its alignment code as the rich edit keeps it.
  static LONG TabStopValue(std::int32_t position, std::int32_t alignment);

  // ---- writing into the rich edit ----
  /// Selects (start, end) and sets the record's format; (0, -1) is the whole text.
  void SetCharAttrAt(std::int32_t start, std::int32_t end, const CPCharAttr& attr);
  void SetParaAttrAt(std::int32_t start, std::int32_t end, const CPParaAttr& attr);
  void SetLanguageAt(std::int32_t start, std::int32_t end, std::uint16_t language);
  /// Transfers the attached body's runs, with what the styles say below them, the tab stops and the
  /// languages. Needs an object with a text body.
  bool ApplyTextFormats();
  /// The styles of `textKind` on the whole text (after loading a plain string).
  bool ApplyStyleDefaults(std::int32_t textKind);
  /// The tab stops of one paragraph run: its own, else the ruler's, else its inherited ones, filled to
  /// 32 from the default distance.
  void ApplyParagraphTabs(const CPParaRun& run);
  /// The tab stops of the whole text: the ruler's, else the inherited ones of level 0.
  void ApplyDefaultTabs();
  bool SetPlainText(const char16_t* text, std::int32_t length);
  bool SetPlainTextString(const char16_t* text);
  /// The body's plain text; false without a body or while its plain text is not valid.
  bool SetPlainTextFromModel();

  // ---- RTF ----
  /// Loads the body's RTF image; false without a body, without a valid image, or when its buffer is
  /// busy.
  bool StreamInFromText();
  /// Stores the rich edit's content as the body's RTF image.
  bool StreamOutToText();
  bool StreamIn(IPTextBuffer* buffer);
  bool StreamOut(IPTextBuffer* buffer);

  // ---- rich-edit services ----
  bool DisableUndo();
  bool EnableUndo();
  bool CanPaste();
  /// Pastes from the clipboard in the first of `formats` that it offers and takes; when none does
  /// (or none is given), in the rich edit's own choice. True when that paste succeeded.
  bool PasteFromClipboard(const UINT* formats, std::int32_t count);

  // ---- reading the rich edit back ----
  /// The length of the rich edit's text with its final paragraph mark; 0 when it holds nothing else.
  std::int32_t GetTextLength() const;
  /// The text without the final paragraph mark.
  void GetText(std::u16string& out) const;
  /// The format of (start, end) as far as it is uniform; start -1 asks for the default format.
  void GetCharFormatAt(std::int32_t start, std::int32_t end, CHARFORMAT2W& out) const;
  void GetParaFormatAt(std::int32_t start, std::int32_t end, PARAFORMAT2& out) const;
  /// The positions from `start` at which ranges of one unit (tomWord, tomCharFormat, tomParaFormat)
  /// end, until `limit` is passed or the story ends; answers the number of ranges.
  std::int32_t CollectBoundaries(LONG unit, LONG start, LONG limit, std::vector<LONG>& out) const;
  void ReadCharRuns(CPCharRunList& out) const;
  void ReadParaRuns(CPParaRunList& out) const;
  void ReadLangRuns(CPLangRunList& out) const;
  /// Appends the run of one format range, stripped of what its level inherits.
  void AddCharRunFromRange(const CHARFORMAT2W& cf, std::int32_t start, std::int32_t end, CPCharRunList& out) const;
  /// Reads the three run lists and stores each that is not empty in the body (recorded for undo).
  void ReadBackFormats();

  // ---- whole-body formatting (false without a text body) ----
  bool ApplyCharFormatToText(const CHARFORMAT2W& cf);
  /// The character format that every run of the body shares, on top of the inherited one.
  bool GetTextCharFormat(CHARFORMAT2W& out) const;
  bool ApplyParaFormatToText(const PARAFORMAT2& pf);

private:
  CPText* Body() const;
  CPSlide* Slide() const;
  CPDoc* Document() const;
  /// The document's font table when object, slide and document are there.
  CPFontTable* Fonts() const;
  /// The kind of the attached body, 0 without one.
  std::int32_t BodyKind() const;
  /// The slide's colour of the body's text: title text for titles, text and lines for the rest.
  bool BodyTextColor(COLORREF& out) const;
  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) const;
  void Select(std::int32_t start, std::int32_t end) const;
  /// Sends a tab-stop list filled up to 32 from the default distance (0: none) to (start, end).
  void SendTabs(std::int32_t start, std::int32_t end, const std::vector<LONG>* stops, bool haveDistance,
                std::int32_t distance);

  ITextServices* services_ = nullptr;
  CPSlideObject* object_ = nullptr;
  CPTextStyle* primary_ = nullptr;
  CPTextStyle* secondary_ = nullptr;
};
