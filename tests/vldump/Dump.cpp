#include "tests/vldump/Dump.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "document/CPColorScheme.h"
#include "document/CPDoc.h"
#include "document/CPDocSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "document/CPTempMasterSlide.h"
#include "document/SlideColors.h"
#include "platform/base/Utf.h"
#include "platform/drawing/DrawingInterfaces.h"

namespace vldump {
namespace {

std::string Hex(std::uint32_t v, int width = 0) {
  char t[16];
  std::snprintf(t, sizeof t, "%0*X", width, v);
  return t;
}

/// A colour of the model: a scheme reference as "scheme:N", else RRGGBB.
std::string Colour(std::uint32_t c) {
  if (scheme::IsRef(c)) return "scheme:" + std::to_string(c & 0xFF);
  return Hex(c & 0xFF, 2) + Hex((c >> 8) & 0xFF, 2) + Hex((c >> 16) & 0xFF, 2);
}

std::string Follow(const CPSlide& page) {
  std::string out;
  auto add = [&](bool on, const char* name) {
    if (!on) return;
    if (!out.empty()) out += ",";
    out += name;
  };
  add(page.FollowsMasterObjects(), "objects");
  add(page.FollowsMasterScheme(), "scheme");
  add(page.FollowsMasterBackground(), "background");
  return out.empty() ? "none" : out;
}

std::string Scheme(const CPColorScheme& s) {
  std::string out;
  for (std::int32_t i = 0; i < scheme::kEntries; ++i) out += (i ? " " : "") + Colour(s.GetColor(i));
  return out;
}

/// The own properties of a background, sorted by id: words as hexadecimal, strings quoted.
std::string Properties(IAttributeSet* set) {
  if (!set) return "(none)";
  std::vector<std::int32_t> ids;
  IAttributeSetEnum* e = nullptr;
  if (SUCCEEDED(set->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(&e))) && e) {
    std::int32_t id = 0;
    ULONG got = 0;
    while (e->Next(1, &id, &got) == S_OK && got == 1) ids.push_back(id);
    e->Release();
  }
  // The change marker (the value of a repaint counter) is no property of the fill.
  std::erase(ids, slide_colors::kFillChanged);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (ids.empty()) return "(empty)";
  std::string out;
  for (std::int32_t id : ids) {
    std::int32_t v = 0;
    std::u16string text;
    out += (out.empty() ? "" : " ") + std::to_string(id) + "=";
    if (set->Lookup(id, 0, &v) == S_OK)
      out += Hex(static_cast<std::uint32_t>(v));
    else if (set->GetString(id, 0, &text) == S_OK)
      out += "\"" + base::Utf16ToUtf8(text) + "\"";
    else
      out += "?";
  }
  return out;
}

std::string Transition(CPSlide& page) {
  CPAnimationSettings& a = page.GetAnimationSettings();
  std::string out = "effect=" + std::to_string(a.effect) + " speed=" + std::to_string(a.speed) +
                    " click=" + std::to_string(a.IsAdvanceOnClick());
  out += a.IsAdvanceOnTime() ? " time=" + std::to_string(a.GetAdvanceTime()) : " time=-";
  return out;
}

bool IsLayout(const CPSlide* page) { return dynamic_cast<const CPTempMasterSlide*>(page) != nullptr; }

std::vector<CPSlide*> Pages(CPSlideCollection& c) {
  std::vector<CPSlide*> out;
  for (std::int32_t i = 0; i < c.GetCount(); ++i) out.push_back(c.GetAt(i).get());
  return out;
}

}  // namespace

std::string DumpPage(const CPSlide& constPage, const std::string& indent) {
  auto& page = const_cast<CPSlide&>(constPage);  // the model's getters are not all const
  std::ostringstream out;
  out << indent << "follow " << Follow(page) << "\n";
  std::int32_t geometry = 0;
  std::uint8_t types[8] = {};
  page.GetLayoutRecord(geometry, types);
  out << indent << "layout kind=" << page.GetLayoutKind() << " record=" << geometry << ":";
  for (int i = 0; i < 8; ++i) out << (i ? "," : "") << int(types[i]);
  out << "\n";
  out << indent << "scheme " << (page.FollowsMasterScheme() ? "follows" : "own") << " "
      << Scheme(page.GetEffectiveColorScheme()) << "\n";
  out << indent << "background ";
  if (page.FollowsMasterBackground())
    out << "follows\n";
  else
    out << Properties(page.GetBackgroundAttributes()) << "\n";
  out << indent << "transition " << Transition(page) << "\n";
  return out.str();
}

std::string Dump(CPDoc& doc) {
  std::ostringstream out;
  const CPPageSetupSettings& size = doc.Settings().PageSetup();
  out << "slide-size width=" << size.GetWidth() << " height=" << size.GetHeight() << " index=" << size.GetPageSize()
      << " orientation=" << size.GetOrientation() << " first=" << size.GetFirstSlideNumber() << "\n";
  const CPSlideShowSettings& show = doc.Settings().ShowSettings();
  std::int32_t first = 0, last = 0;
  show.GetRange(first, last);
  out << "show flags=" << Hex(show.GetFlags()) << " range=" << first << "-" << last
      << " pen=" << Colour(show.GetPenColor()) << " restart=" << show.GetRestartTime() << " named=\""
      << base::Utf16ToUtf8(show.GetNamedShow()) << "\" custom-shows=" << show.GetCustomShowCount() << "\n";

  // Masters in collection order, each with its layouts in the order the slides first use them and
  // then in collection order: a save writes the layouts as the slides ask for them, so this order
  // survives it.
  const std::vector<CPSlide*> all = Pages(doc.Masters());
  const std::vector<CPSlide*> slides = Pages(doc.Slides());
  std::vector<CPSlide*> layouts;
  for (CPSlide* s : slides)
    if (IsLayout(s->GetMaster()) && std::find(layouts.begin(), layouts.end(), s->GetMaster()) == layouts.end())
      layouts.push_back(s->GetMaster());
  for (CPSlide* l : all)
    if (IsLayout(l) && std::find(layouts.begin(), layouts.end(), l) == layouts.end()) layouts.push_back(l);
  std::map<const CPSlide*, std::string> names;
  int masterNo = 0;
  for (CPSlide* m : all) {
    if (IsLayout(m)) continue;
    names[m] = "master " + std::to_string(++masterNo);
    out << names[m] << "\n" << DumpPage(*m, "  ");
    int layoutNo = 0;
    for (CPSlide* l : layouts) {
      if (l->GetMaster() != m) continue;
      names[l] = "layout " + std::to_string(masterNo) + "." + std::to_string(++layoutNo);
      out << "  " << names[l] << "\n" << DumpPage(*l, "    ");
    }
  }
  int loose = 0;
  for (CPSlide* l : layouts)
    if (!names.count(l)) {
      names[l] = "layout -." + std::to_string(++loose);
      out << "  " << names[l] << " (no master)\n" << DumpPage(*l, "    ");
    }
  if (CPSlide* nm = doc.FindNotesMaster()) out << "notes-master\n" << DumpPage(*nm, "  ");

  int slideNo = 0;
  for (CPSlide* s : slides) {
    out << "slide " << ++slideNo << " hidden=" << s->GetAnimationSettings().IsHidden() << " on=";
    auto it = names.find(s->GetMaster());
    out << (it != names.end() ? it->second : s->GetMaster() ? "?" : "-") << "\n" << DumpPage(*s, "  ");
    if (CPSlide* notes = s->GetNotesSlide())
      out << "  notes\n" << DumpPage(*notes, "    ");
    else
      out << "  notes none\n";
  }
  return out.str();
}

}  // namespace vldump
