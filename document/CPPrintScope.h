#pragma once
// The check made before any print job: whether the slides that would be printed have anything to
// print. The slide view builds a scope on the stack with the document, its print options and its
// print source, and asks it; each slide answers through CPSlide::CheckPrintable, which marks the
// scope as found.
#include <cstdint>

#include "document/TOrderIdCollection.h"
#include "document/CPRefCount.h"

class CPDoc;
class CPSlide;

/// An object of the view that may hold a slide collection of its own (the print host): when it holds
/// one, that collection is printed instead of the normal slides.
struct IPPrintSource {
  /// The slides this source prints (borrowed), or null when it holds none.
  virtual TOrderIdCollection<CPRef<CPSlide>>* GetPrintSlides() = 0;

protected:
  ~IPPrintSource() = default;
};

class CPPrintScope {
public:
  /// The string shown when nothing is found to print.
  static constexpr std::uint32_t kNothingToPrint = 17488;

  /// The options are passed through for the slides; the scope does not read them.
  CPPrintScope(CPDoc* doc, const void* options, IPPrintSource* source)
      : doc_(doc), options_(options), source_(source) {}

  CPDoc* Document() const { return doc_; }
  const void* Options() const { return options_; }
  IPPrintSource* Source() const { return source_; }
  bool Found() const { return found_; }
  /// A slide with something to print marks the scope.
  void SetFound() { found_ = true; }

  /// False without a document, else the document's answer for this scope.
  bool HasPrintableSlides();
  /// True when there is something to print; otherwise shows message 17488 (OK only) and answers false.
  bool CheckNotEmpty();

private:
  CPDoc* doc_;
  const void* options_;
  IPPrintSource* source_;
  bool found_ = false;
};
