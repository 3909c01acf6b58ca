/*
 * Maps the parts of a chart to their property pages and builds the page list of the chart's tree
 * sheet. PagesOf holds the fixed lists, and PageTextId answers for a page only if it is in the
 * part's list. PropertySheetPages goes through the COM page list of each part, as an outside
 * caller would, and adds one SheetPage per class id. The PartRef stored with each page is later
 * turned back into an object by Resolve.
 */
#include "platform/chart/ChartPages.h"

#include <array>

#include "platform/base/Resources.h"

namespace chart {
namespace {

constexpr std::array kChartPages{pages::kData, pages::kType};
constexpr std::array kTitlePages{pages::kTitle};
constexpr std::array kAreaPages{pages::kArea};
constexpr std::array kAxisPages{pages::kAxis};
constexpr std::array kSheetPages{pages::kDataLayout};
constexpr std::array kSeriesPages{pages::kSeriesFill, pages::kSeriesLine};

std::u16string Text(std::uint32_t id) { return base::LoadStringOrEmpty(id); }

/// `pattern` with "%1" and "%2" replaced (once each).
std::u16string Fill2(std::u16string pattern, const std::u16string& one, const std::u16string& two) {
  // A missing string resource comes back empty; without this pattern both the name and the page
  // text would be lost.
  if (pattern.empty()) pattern = u"%1 - %2";
  if (auto at = pattern.find(u"%1"); at != std::u16string::npos) pattern.replace(at, 2, one);
  if (auto at = pattern.find(u"%2"); at != std::u16string::npos) pattern.replace(at, 2, two);
  return pattern;
}

class PageList final : public com::Object<ISpecifyPropertyPages, IVLPageText> {
public:
  explicit PageList(PartKind kind) : kind_(kind) {}
  HRESULT GetPages(CAUUID* out) override { return drawing::CopyPages(PagesOf(kind_), out); }
  HRESULT GetPageTextId(const GUID& page, std::uint32_t* id) override {
    if (!id) return E_INVALIDARG;
    *id = PageTextId(kind_, page);
    // An id of 0 means the part does not name the page. The output has been written by then, so a
    // caller that ignores the result still reads 0.
    return *id ? S_OK : E_INVALIDARG;
  }

private:
  PartKind kind_;
};

}  // namespace

Component* Resolve(Chart& chart, const PartRef& part) {
  switch (part.kind) {
    case PartKind::Title: return chart.GetTitle();
    case PartKind::Legend: return chart.GetLegend();
    case PartKind::ChartArea: return chart.GetChartArea();
    case PartKind::PlotArea: return chart.GetPlotArea();
    case PartKind::ValueAxis: return chart.GetValueAxis();
    case PartKind::CategoryAxis: return chart.GetCategoryAxis();
    case PartKind::Series:
      // The sign is tested before the cast, because -1 would turn into a huge unsigned index.
      return part.index >= 0 ? chart.GetSeriesCollection()->At(static_cast<std::size_t>(part.index)) : nullptr;
    case PartKind::Chart:
    case PartKind::DataSheet: return nullptr;
  }
  // Reached for a kind outside the enumeration, for instance one cast from a stored integer.
  return nullptr;
}

std::span<const GUID> PagesOf(PartKind kind) {
  switch (kind) {
    case PartKind::Chart: return kChartPages;
    case PartKind::Title: return kTitlePages;
    case PartKind::Legend:
    case PartKind::ChartArea:
    case PartKind::PlotArea: return kAreaPages;
    case PartKind::ValueAxis:
    case PartKind::CategoryAxis: return kAxisPages;
    case PartKind::DataSheet: return kSheetPages;
    case PartKind::Series: return kSeriesPages;
  }
  return {};
}

std::uint32_t PageTextId(PartKind kind, const GUID& page) {
  bool named = false;
  // Membership is settled first, so the two-way choices below need to test one id: for the chart,
  // a page that is not kData must be kType.
  for (const GUID& g : PagesOf(kind)) named = named || g == page;
  if (!named) return 0;
  switch (kind) {
    case PartKind::Chart: return page == pages::kData ? page_strings::kData : page_strings::kType;
    case PartKind::Title: return page_strings::kTitle;
    case PartKind::Legend: return page_strings::kLegend;
    case PartKind::ChartArea: return page_strings::kChartArea;
    case PartKind::PlotArea: return page_strings::kPlotArea;
    case PartKind::ValueAxis: return page_strings::kValueAxis;
    case PartKind::CategoryAxis: return page_strings::kCategoryAxis;
    case PartKind::DataSheet: return page_strings::kDataLayout;
    case PartKind::Series: return page == pages::kSeriesFill ? page_strings::kFill : page_strings::kLine;
  }
  return 0;
}

ISpecifyPropertyPages* CreatePageList(PartKind kind) { return com::MakeObject<PageList>(kind); }

GUID FirstPageOf(PartKind kind) {
  const std::span<const GUID> list = PagesOf(kind);
  // A kind without pages gives the null GUID, since front() on an empty span is undefined.
  return list.empty() ? GUID{} : list.front();
}

std::vector<SheetPage> PropertySheetPages(const Chart& chart) {
  std::vector<SheetPage> out;
  // Each part's pages through its page list, titled with `title` (none: the page's text alone).
  auto add = [&](PartRef part, bool withChart, const std::u16string& title) {
    ISpecifyPropertyPages* list = CreatePageList(part.kind);
    IVLPageText* texts = nullptr;
    list->QueryInterface(IVLPageText::kIID, reinterpret_cast<void**>(&texts));
    CAUUID ids;
    // The id array belongs to this caller once GetPages succeeds, hence TaskMemFree inside the
    // branch; the two interface references are released either way.
    if (list->GetPages(&ids) == S_OK) {
      for (ULONG i = 0; i < ids.cElems; ++i) {
        std::uint32_t textId = 0;
        if (texts) texts->GetPageTextId(ids.pElems[i], &textId);
        const std::u16string text = textId ? Text(textId) : std::u16string();
        // With the pattern "%1 - %2", a series "Sales" and the page text "Fill" give "Sales -
        // Fill".
        out.push_back({part, ids.pElems[i], withChart,
                       title.empty() ? text : Fill2(Text(page_strings::kTitledPage), title, text)});
      }
      drawing::TaskMemFree(ids.pElems);
    }
    if (texts) texts->Release();
    list->Release();
  };
  add({PartKind::Chart}, false, {});
  for (PartKind k : {PartKind::ChartArea, PartKind::PlotArea, PartKind::ValueAxis, PartKind::CategoryAxis,
                     PartKind::Title, PartKind::Legend})
    add({k}, false, {});
  add({PartKind::DataSheet}, true, {});
  const SeriesCollection& all = chart.series();
  for (std::int32_t i = 0; i < all.GetCount(); ++i) {
    // A series with no name and one with an empty name are treated alike and get a numbered title.
    std::u16string name = all.At(static_cast<std::size_t>(i))->Name().value_or(u"");
    if (name.empty()) {
      name = Text(page_strings::kSeriesPagesTitle);
      const std::string n = std::to_string(i + 1);
      const std::u16string digits(n.begin(), n.end());
      // The first series has index 0 and shows "1". A string without "%d" gets the number at its
      // end, so that unnamed series stay distinguishable.
      if (auto at = name.find(u"%d"); at != std::u16string::npos) name.replace(at, 2, digits);
      else name += digits;
    }
    add({PartKind::Series, i}, false, name);
  }
  return out;
}

}  // namespace chart
