#pragma once
// Observers of a document (views, the slide list, the show window) and the document's sites.
#include <cstdint>
#include <filesystem>

#include "document/CPRefCount.h"

class CPDoc;
class CPSelection;
class CPSlide;
struct IPObjectActivationHost;
struct IPSObserver;

struct IPDocObserver {
  virtual void OnDocEvent(void* sender, std::uint32_t hint, std::uintptr_t parameter) = 0;
  virtual void SetSite(IPSObserver* registry) = 0;
  /// The observer's id field, which the registry writes.
  virtual std::int32_t* GetIdSlot() = 0;
  /// The host of in-place activation of a slide editing view; every other observer has none.
  virtual IPObjectActivationHost* GetActivationHost() { return nullptr; }

protected:
  ~IPDocObserver() = default;
};

struct IPDocSite {
  virtual CPDoc* GetDocument() = 0;
  /// No reference added; null while no selection is installed.
  virtual CPSelection* GetSelection() = 0;

protected:
  ~IPDocSite() = default;
};

struct IPSObserver : IPDocSite {
  virtual void RemoveObserver(IPDocObserver* observer) = 0;
  virtual void Notify(void* sender, std::uint32_t hint, std::uintptr_t parameter) = 0;
  virtual void NotifyAndSelect(void* sender, std::uint32_t hint, std::uintptr_t parameter) = 0;

protected:
  ~IPSObserver() = default;
};

/// What a slide reaches its document and its collection through.
struct IPSSlide : IPDocSite {
  /// Adds a picture file to the document's picture store: its id and natural size in points, or -1
  /// (size 0, 0) for an empty path or a picture the store refuses.
  virtual std::int32_t AddPicture(const std::filesystem::path& path, float& width, float& height) = 0;
  virtual bool Activate(CPSlide* slide) = 0;
  virtual std::int32_t Remove(CPSlide* slide) = 0;
  virtual std::int32_t Insert(CPSlide* slide, std::int32_t position) = 0;
  virtual std::int32_t IndexOf(const CPSlide* slide) = 0;
  virtual std::int32_t Move(CPSlide* slide, std::int32_t steps) = 0;
  /// The master or layout with the id, else the first master, else null; no reference added.
  virtual CPSlide* FindMaster(std::int32_t masterId) = 0;
  virtual std::int32_t ProcessUpdates(CPSlide* slide, std::int32_t firstIndex) = 0;
  /// A new normal slide, not yet in a collection (normal site); null on the master site or when it
  /// cannot be made.
  virtual CPRef<CPSlide> CreateSlide() = 0;
  /// The slide's notes page (made when it has none); `flags` are the follow-master flags of an
  /// imported page. False when it cannot be made.
  virtual bool CreateNotesPage(CPSlide* slide, std::uint32_t flags, bool import) = 0;
  /// The activation host of the document's first slide editing view (in registration order), or null.
  virtual IPObjectActivationHost* GetActivationHost() = 0;

protected:
  ~IPSSlide() = default;
};

/// Hint values of CPDoc::NotifyObservers.
namespace hint {
constexpr std::uint32_t kStartTextEdit = 0x4;
constexpr std::uint32_t kTextEditStarted = 0x5;
constexpr std::uint32_t kTextEditEnded = 0x6;
constexpr std::uint32_t kCurrentSlide = 0x100;
constexpr std::uint32_t kObjectSelection = 0x101;
constexpr std::uint32_t kViewsRebuild = 0x102;
constexpr std::uint32_t kDocumentOpened = 0x200;
constexpr std::uint32_t kPageSetup = 0x201;
constexpr std::uint32_t kDocumentSaved = 0x202;
constexpr std::uint32_t kDocumentClosing = 0x203;
constexpr std::uint32_t kNewDocument = 0x204;
constexpr std::uint32_t kObjectsAdded = 0x10000;
constexpr std::uint32_t kSlideAdded = 0x10001;
constexpr std::uint32_t kObjectsChanged = 0x10002;
constexpr std::uint32_t kSlidesChanged = 0x10003;
constexpr std::uint32_t kObjectChanged = 0x10004;
constexpr std::uint32_t kGridChanged = 0x10005;
constexpr std::uint32_t kObjectsRemoved = 0x10006;
constexpr std::uint32_t kColorSchemes = 0x10007;
constexpr std::uint32_t kHiddenSlides = 0x10008;
constexpr std::uint32_t kAboutToDelete = 0x10009;
}  // namespace hint
