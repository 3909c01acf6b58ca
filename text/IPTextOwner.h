#pragma once
class CPDoc;

/// What a text body asks of its owner: the document whose undo history records its edits. The slide
/// object that owns the body hands its object site in as the owner.
struct IPTextOwner {
  /// The document, or null when there is none (nothing is recorded then).
  virtual CPDoc* GetDocument() = 0;

protected:
  ~IPTextOwner() = default;
};
