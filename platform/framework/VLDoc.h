#pragma once
// The document base of the framework: the modified flag, the path and the title, the save-modified
// question, and the views that show the document, reached through an interface so that the model
// stays free of windows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/CmdTarget.h"

namespace framework {

class CVLDoc;

/// What a document knows of a view that shows it.
class IVLDocView {
public:
  virtual ~IVLDocView() = default;
  /// The document changed: `sender` is the view that made the change (or null), `hint` says what.
  virtual void OnDocUpdate(IVLDocView* sender, std::uintptr_t hint) = 0;
  /// Bring the frame of this view to the front (activate the document's window).
  virtual void ActivateViewFrame() = 0;
  /// The document is closing: the view's frame goes.
  virtual void OnDocumentClosing() = 0;
};

/// Who keeps the document (its template): told when the document closes, then lets it go.
class IVLDocOwner {
public:
  virtual ~IVLDocOwner() = default;
  virtual void OnDocumentClosed(CVLDoc* document) = 0;
};

class CVLDoc : public CCmdTarget {
public:
  CVLDoc() = default;
  ~CVLDoc() override;

  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool on = true) { modified_ = on; }
  const std::u16string& GetPathName() const { return pathName_; }
  void SetPathName(std::u16string path) { pathName_ = std::move(path); }
  const std::u16string& GetTitle() const { return title_; }
  void SetTitle(std::u16string title) { title_ = std::move(title); }

  /// A new, empty document; false refuses it.
  virtual bool OnNewDocument();
  /// Reads the document from a file; false when it could not be opened (the document then goes).
  virtual bool OnOpenDocument(const std::u16string& path);
  /// Writes the document to a file.
  virtual bool OnSaveDocument(const std::u16string& path);
  /// Closes the document: its views' frames go, then its owner lets it go (which may delete it).
  virtual void OnCloseDocument();
  /// Empties the document before it is reused or closed.
  virtual void DeleteContents() {}
  /// Before the document closes: true when it may close. A document without changes may always
  /// close; otherwise the answer of AskSaveModified.
  virtual bool SaveModified();

  // Views.
  void AddView(IVLDocView* view);
  void RemoveView(IVLDocView* view);
  const std::vector<IVLDocView*>& Views() const { return views_; }
  IVLDocView* GetFirstView() const { return views_.empty() ? nullptr : views_.front(); }
  void UpdateAllViews(IVLDocView* sender, std::uintptr_t hint = 0);

  void SetOwner(IVLDocOwner* owner) { owner_ = owner; }
  IVLDocOwner* GetOwner() const { return owner_; }

protected:
  /// The save-modified question (the document asks the user and saves); true lets the document close.
  /// The base lets it close.
  virtual bool AskSaveModified() { return true; }

private:
  std::vector<IVLDocView*> views_;
  IVLDocOwner* owner_ = nullptr;
  std::u16string pathName_, title_;
  bool modified_ = false;
  bool closing_ = false;
};

}  // namespace framework
