/*
 * Carries the slide-show settings between p:showPr and the document's show settings. On import,
 * Load parses the part and gives a SlideShowProperties item a pointer into the parsed tree, and
 * FinishLoad later has that item apply it to the document. On export, Collect makes an item
 * without an element and Save has it build a new p:showPr from the document.
 */
#include "pptx/PresentationProps.h"

#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include "document/CPDoc.h"
#include "drawingml/colour/Color.h"
#include "drawingml/colour/XmlColor.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/Presentation.h"
#include "pptx/Task.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace {
constexpr std::string_view kPmlNamespace = "http://schemas.openxmlformats.org/presentationml/2006/main";
// The show settings' flag bits.
[[maybe_unused]] constexpr std::uint32_t kTimings = 0x1, kNoAnimation = 0x2, kRange = 0x4, kNamedShow = 0x8, kBrowse = 0x10,
                        kKiosk = 0x20, kNoNarration = 0x40, kLoop = 0x80, kScrollBar = 0x100;
}  // namespace

PresentationProps::PresentationProps(Presentation* p, opc::Part* part) : PartRoot(p, p->GetTask(), part) {}
PresentationProps::~PresentationProps() = default;

void PresentationProps::Load() {
  if (!GetPart()) return;
  // The tree is a member because showProperties keeps a bare pointer into it until FinishLoad;
  // freeing it at the end of Load would leave that pointer dangling.
  element_ = GetIoScope()->Create<pml::C_CT_PresentationProperties>();
  LoadXml(element_.get());  // a part that does not parse keeps what was read (its failure is listed)
  if (const pml::C_CT_ShowProperties* show = element_->get_showPr()) {
    showProperties = new SlideShowProperties(this);
    showProperties->SetElement(show);
  }
}

void PresentationProps::FinishLoad() {
  if (showProperties) showProperties->Apply();
}

// Must run before Save, which writes a root without p:showPr while showProperties is null.
void PresentationProps::Collect() { showProperties = new SlideShowProperties(this); }

void PresentationProps::Save() {
  auto root = GetIoScope()->Create<pml::C_CT_PresentationProperties>();
  root->SetQName(kPmlNamespace, "pml", "presentationPr");
  if (showProperties) root->set_showPr(showProperties->Build());
  SaveXml(root.get());
}

void SlideShowProperties::Apply() {
  CPDoc* doc = GetDocument();
  if (!showPr || !doc) return;
  CPSlideShowSettings& s = doc->Settings().ShowSettings();

  if (const pml::C_CT_ShowInfoBrowse* browse = showPr->get_browse()) {
    s.SetFlag(kBrowse, true);
    s.SetFlag(kScrollBar, browse->get_showScrollbar().value_or(1) != 0);
  } else if (showPr->get_present()) {
    s.SetPresentMode();
  } else if (const pml::C_CT_ShowInfoKiosk* kiosk = showPr->get_kiosk()) {
    s.SetFlag(kKiosk, true);
    // An absent or zero restart leaves the document's time as it is; a value above 0x7FFFFFFF is
    // capped so that the cast cannot turn negative.
    if (auto restart = kiosk->get_restart(); restart && *restart != 0)
      s.SetRestartTime(static_cast<std::int32_t>(std::min<std::uint32_t>(*restart, 0x7FFFFFFF)));
  }

  if (showPr->get_sldAll()) {
    s.SetAllSlides();
  } else if (const pml::C_CT_IndexRange* range = showPr->get_sldRg()) {
    auto st = range->get_st(), end = range->get_end();
    // A range with only one end is ignored. Each end is capped at 65535, so 70000 becomes 65535.
    if (st && end)
      s.SetRange(static_cast<std::int32_t>(std::min<std::uint32_t>(*st, 0xFFFF)),
                 static_cast<std::int32_t>(std::min<std::uint32_t>(*end, 0xFFFF)));
  }
  // p:custShow is not carried.

  s.SetFlag(kLoop, showPr->get_loop().value_or(0) != 0);
  // The flag is the inverse of the attribute: a missing showNarration reads as 0 and sets
  // kNoNarration, whereas missing animation and timings attributes read as 1, that is, on.
  s.SetFlag(kNoNarration, showPr->get_showNarration().value_or(0) == 0);
  s.SetFlag(kNoAnimation, showPr->get_showAnimation().value_or(1) == 0);
  s.SetFlag(kTimings, showPr->get_useTimings().value_or(1) != 0);

  if (const mdml::C_CT_Color* pen = showPr->get_penClr()) {
    vlo::smart_pointer<dgxio::color::Manager> manager;
    GetColorManager(manager);
    dgxio::color::Value value;
    dgxio::XML_color(manager).LoadChoice(value, pen);
    // A scheme colour means nothing without the master's scheme: the pen keeps its colour.
    if (value && !dynamic_cast<const dgxio::color::SchemeEntry*>(value.get())) {
      dgxio::color::RGBA rgba{};
      value->Resolve(rgba, nullptr);
      s.SetPenColor(dgxio::color::ToColorRef(rgba));
    }
  }
}

std::unique_ptr<pml::C_CT_ShowProperties> SlideShowProperties::Build() {
  auto show = GetIoScope()->Create<pml::C_CT_ShowProperties>();
  CPDoc* doc = GetDocument();
  if (!doc) return show;
  const CPSlideShowSettings& s = doc->Settings().ShowSettings();
  const std::uint32_t flags = s.GetFlags();

  // Browse wins over the rest, and kiosk counts only outside present mode; with neither, present
  // is written.
  if (flags & kBrowse) {
    show->ensure_browse().set_showScrollbar((flags & kScrollBar) != 0);
  } else if (!s.IsPresentMode() && (flags & kKiosk)) {
    // A negative time becomes 0, since the cast to unsigned would turn -1 into 4294967295.
    show->ensure_kiosk().set_restart(static_cast<std::uint32_t>(std::max(0, s.GetRestartTime())));
  } else {
    show->ensure_present();
  }

  if (s.IsAllSlides()) {
    show->ensure_sldAll();
  } else if (!(flags & kNamedShow)) {
    std::int32_t first = 0, last = 0;
    s.GetRange(first, last);
    pml::C_CT_IndexRange& range = show->ensure_sldRg();
    range.set_st(static_cast<std::uint32_t>(std::max(0, first)));
    range.set_end(static_cast<std::uint32_t>(std::max(0, last)));
  }

  // Only departures from the defaults that Apply assumes are written: with kNoAnimation clear,
  // showAnimation is left out and reads back as on.
  if (flags & kLoop) show->set_loop(true);
  if (!(flags & kNoNarration)) show->set_showNarration(true);
  if (flags & kNoAnimation) show->set_showAnimation(false);
  if (!(flags & kTimings)) show->set_useTimings(false);

  const std::uint32_t pen = s.GetPenColor();  // 0x00BBGGRR
  // Swaps red and blue and drops the top byte: pen 0x00FF8000 (blue FF, green 80, red 00) gives
  // 0x0080FF.
  const std::uint32_t rgb = ((pen & 0xFF) << 16) | (pen & 0xFF00) | ((pen >> 16) & 0xFF);
  show->ensure_penClr().ensure_srgbClr().set_val(rgb);
  return show;
}

}  // namespace msoxie
