#include "document/DocIOSite.h"

// Placeholder bodies; the import operations of the document land with the package importer.
DocIOSite::DocIOSite(CPDoc* document) : document_(document) {}
DocIOSite::~DocIOSite() = default;
bool DocIOSite::BeginImport() { return true; }
CPSlide* DocIOSite::CreateMaster(CPSlide*, std::uint32_t) { return nullptr; }
CPSlide* DocIOSite::GetNotesMaster(std::uint32_t) { return nullptr; }
CPSlide* DocIOSite::CreateSlide(CPSlide*, std::uint32_t) { return nullptr; }
CPSlide* DocIOSite::GetNotesPage(CPSlide*, std::uint32_t) { return nullptr; }
bool DocIOSite::EndImport() { return false; }
