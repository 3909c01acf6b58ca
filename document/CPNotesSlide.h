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
