#pragma once
// The door through which the package importer and exporter reach the document. The document makes
// one for every package it opens or saves; whoever receives it owns it. Pages are named by the
// CPSlide objects the site returned; a missing page stands for id -1. Flags carry the follow-master
// bits of a page: bit 0 objects, bit 1 scheme, bit 2 background.
#include <cstdint>

class CPDoc;
class CPSlide;

class DocIOSite {
public:
  explicit DocIOSite(CPDoc* document);
  virtual ~DocIOSite();
  DocIOSite(const DocIOSite&) = delete;
  DocIOSite& operator=(const DocIOSite&) = delete;

  CPDoc* GetDocument() const { return document_; }

  /// Prepares the document for an import; true.
  bool BeginImport();
  /// A new master (no parent) or slide layout (with its master), made for import and added at the end
  /// of the master collection; null when it cannot be made.
  CPSlide* CreateMaster(CPSlide* parent, std::uint32_t flags);
  /// The notes master, made for import when there is none.
  CPSlide* GetNotesMaster(std::uint32_t flags);
  /// A new normal slide following the layout, added at the end of the normal slides; null when it
  /// cannot be made. Without a layout it follows the first master this site made (the package's own),
  /// else id -1, which the end of the import resolves to the document's first master.
  CPSlide* CreateSlide(CPSlide* layout, std::uint32_t flags);
  /// The slide's notes page, made for import when it has none; null when it cannot be made.
  CPSlide* GetNotesPage(CPSlide* slide, std::uint32_t flags);
  /// Ends the import of every page and removes unused masters and layouts; false when a page cannot
  /// end its import.
  bool EndImport();

private:
  CPDoc* document_;
  /// The id of the first master (not layout) made through this site since BeginImport; -1 for none.
  std::int32_t firstMasterId_ = -1;
};
