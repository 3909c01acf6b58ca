#pragma once
// A notes page (the speaker notes of one slide) or the document's notes master. A page holds the
// picture of its slide (placeholder 11) and the notes body (placeholder 12), whose text is the notes.
#include <cstdint>
#include <map>
#include <string>

#include "document/CPSlide.h"

class CPText;

class CPNotesSlide : public CPSlide {
public:
  static constexpr std::int32_t kSlidePicture = 11, kNotesBody = 12;
  static CPRectF PictureRect() { return CPRectF(90, 54, 450, 324); }
  static CPRectF BodyRect() { return CPRectF(54, 342, 486, 666); }

  static CPSlide* Make() { return new CPNotesSlide; }

  bool Init() override;
  bool InitForImport() override;
  bool EndImport() override;
  HRESULT AttachDrawing() override;
  CPSlide* GetMaster() const override { return master_; }
  void SetMaster(CPSlide* master) override { master_ = master; }
  void AddPlaceholder(CPRef<CPSlideObject> object, std::int32_t placeholderType) override;
  /// Draws the page over its notes master: the master's background and objects where the page
  /// follows them, then the page's drawings, its slide picture showing its slide and its notes body
  /// the notes through the painter's text renderer. The notes master draws its own background and
  /// drawings. Takes the document lock, the master drawing lock for the master's part only.
  void Draw(IDrawingsDrawContext* target) override;
  /// The notes master's part of a page's draw (draw_flags).
  void DrawAsMaster(IDrawingsDrawContext* target, std::uint32_t flags, const CPSlide* coloursOf) override;
  std::int32_t RemoveObject(CPSlideObject* object) override { return DetachObject(object); }
  bool AddObject(CPSlideObject* object, std::int32_t position) override;

  /// The notes text, or null when the page has none.
  const std::u16string* GetNotesText() const;
  /// Replaces the notes with one plain run; nothing without a notes text.
  void SetNotesText(const std::u16string& text);
  CPText* NotesText() const { return notes_; }

private:
  /// A rectangle at `bounds` on top of the page, made a placeholder of `type`.
  CPSlideObject* CreatePlaceholderShape(const CPRectF& bounds, std::int32_t type);
  void SetBackgroundDefaults();

  CPText* notes_ = nullptr;  // the body of the notes placeholder, owned by it
  CPSlide* master_ = nullptr;
  std::map<std::int32_t, CPRef<CPSlideObject>> placeholders_;
};
