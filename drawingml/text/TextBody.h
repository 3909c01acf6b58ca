#pragma once
// The text items of a shape's text body (a:txBody): the body with its list style, its paragraphs and
// their runs. The body hands its text to a sink, paragraph by paragraph and run by run, as the
// editor's format records and strings, and can be filled the other way through its builder face. A
// text context made by the body carries the container's theme and colours and the shape style's font
// reference to the property sets.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drawingml/Item.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/colour/Color.h"
#include "drawingml/text/TextProperties.h"
#include "platform/textsvc/RichEditTypes.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_TextBody;
class C_CT_TextParagraph;
class C_CT_TextListStyle;
class C_CT_RegularTextRun;
class C_CT_TextLineBreak;
class C_CT_TextField;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio::tx {

class Body;
class Para;
class Style;

/// A character format with its size set and every other field 0.
extern const CHARFORMAT2W kEmptyCharFormat;

/// Receives a body's text.
class ATextSink {
public:
  virtual void BeginParagraph(const PARAFORMAT2* pf) = 0;
  virtual void EndParagraph(const PARAFORMAT2* pf) = 0;
  /// `text` is zero-terminated.
  virtual void InsertText(const CHARFORMAT2W* cf, const char16_t* text) = 0;

protected:
  ~ATextSink() = default;
};

/// What a text source fills a body through. Every run belongs to the paragraph appended last.
class ABrutalBuilder {
public:
  virtual void AppendParagraph(const PARAFORMAT2* pf) = 0;
  virtual void AppendRun(const CHARFORMAT2W* cf, const char16_t* text) = 0;

protected:
  ~ABrutalBuilder() = default;
};

class ATextSource {
public:
  virtual void Build(ABrutalBuilder* builder) = 0;

protected:
  ~ATextSource() = default;
};

class AStyleSheet {
public:
  /// One of the ten list styles, index 0 to 9; null outside that range.
  virtual Style* GetStyle(int index) = 0;

protected:
  ~AStyleSheet() = default;
};

/// The context the property sets see: the container's colours and theme, the font reference.
class AContext : public AShapePropsContext {
public:
  virtual const StyleRef* GetFontRef() = 0;
  virtual AStyleSheet* GetStyleSheet() = 0;

protected:
  ~AContext() = default;
};

class Context : public AItem, public AContext {
public:
  /// `parent` may be null (no colours, no theme); the font reference, when given, is copied.
  Context(AScope* scope, ThemeProvider* parent, const StyleRef* fontRef, AStyleSheet* styleSheet);
  virtual ~Context() = default;

  void GetColorScheme(vlo::smart_pointer<color::AScheme>& out) override;
  Theme* GetTheme() override;
  void GetColorTranslator(vlo::smart_pointer<color::DG_color_translator>& out) override;
  bool Flag() const override { return false; }
  const StyleRef* GetFontRef() override { return fontRef ? &*fontRef : nullptr; }
  AStyleSheet* GetStyleSheet() override { return styleSheet; }

  ThemeProvider* parent = nullptr;
  std::optional<StyleRef> fontRef;
  AStyleSheet* styleSheet = nullptr;
};

/// A list style: default paragraph properties and those of levels 1 to 9.
class Style : public AItem {
public:
  using AItem::AItem;
  virtual ~Style() = default;
  virtual Style* Clone() const;
  /// The target's Merge with this style; nothing for null.
  virtual void MergeInto(Style* target) const;
  /// Lays the other style over this one, set by set; nothing for null.
  virtual void Merge(const Style* other);
  /// a:defPPr and a:lvl1pPr to a:lvl9pPr (nothing for null).
  virtual void LoadXml(const msox::ooxml::dml::_2006::main::C_CT_TextListStyle* lstStyle);

  ParaPr* defPPr = nullptr;
  std::array<ParaPr*, 9> levels{};  // levels[0] is level 1
};

class StyleSheet : public AItem, public AStyleSheet {
public:
  explicit StyleSheet(AScope* scope);
  virtual ~StyleSheet() = default;
  Style* GetStyle(int index) override;

  std::array<Style*, 10> styles{};
};

class Run : public AItem {
public:
  explicit Run(Para* owner);
  virtual ~Run() = default;
  virtual void LoadField(const msox::ooxml::dml::_2006::main::C_CT_TextField* fld);
  virtual void LoadBreak(const msox::ooxml::dml::_2006::main::C_CT_TextLineBreak* br);
  virtual void LoadRun(const msox::ooxml::dml::_2006::main::C_CT_RegularTextRun* r);
  /// One run-level child of a:p (a:r, a:br or a:fld); anything else leaves the run empty.
  virtual void LoadXml(const sbind::Element* child);
  /// The paragraph's character set with the run's own laid over it, then the text, into the sink.
  virtual void ImportText(AContext* context, const CharPr* paraChars, ATextSink* sink);
  virtual void FromEditor(AContext* context, const CHARFORMAT2W* cf, const char16_t* text);

  Para* owner = nullptr;
  CharPr* runPr = nullptr;
  std::u16string text;
};

class Para : public AItem {
public:
  explicit Para(Body* owner);
  virtual ~Para() = default;
  virtual void LoadXml(const msox::ooxml::dml::_2006::main::C_CT_TextParagraph* p);
  /// The paragraph into the sink, its properties over level 1 of `listStyle` (may be null).
  virtual void ImportText(AContext* context, const Style* listStyle, ATextSink* sink);
  virtual void AppendRun(AContext* context, const CHARFORMAT2W* cf, const char16_t* text);
  virtual void FromEditor(AContext* context, const PARAFORMAT2* pf, const CHARFORMAT2W* cf);

  Body* owner = nullptr;
  ParaPr* paraPr = nullptr;
  std::vector<Run*> runs;
};

class Body : public AItem, public ABrutalBuilder {
public:
  explicit Body(AScope* scope);
  virtual ~Body() = default;
  /// The list style and the paragraphs of a:txBody; nothing for null. a:bodyPr is not read.
  virtual void LoadXml(const msox::ooxml::dml::_2006::main::C_CT_TextBody* txBody);
  /// Every paragraph into the sink, with a new context over `parent` and the font reference.
  virtual void ImportText(ThemeProvider* parent, const StyleRef* fontRef, ATextSink* sink);
  /// Lets the source fill the body, with a new context over `parent` and the font reference.
  virtual void BuildFromEditor(ThemeProvider* parent, const StyleRef* fontRef, ATextSource* source);

  void AppendParagraph(const PARAFORMAT2* pf) override;
  void AppendRun(const CHARFORMAT2W* cf, const char16_t* text) override;

  Context* context = nullptr;
  Style* listStyle = nullptr;
  StyleSheet* styleSheet = nullptr;
  std::vector<Para*> paragraphs;
};

}  // namespace dgxio::tx
