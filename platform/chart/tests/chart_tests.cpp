/*
 * Exercises the chart model through its public calls: the modified mark, cell sources, series
 * built from a data sheet, copies, property pages and the container item that holds a chart. The
 * sheet tests share one path: cells go into the data sheet, ApplyDataSheet turns them into series,
 * and the series are read back through Name and GetData. Independence of copies is shown by
 * changing the source afterwards and reading the copy again.
 */
#include <gtest/gtest.h>

#include "platform/chart/Chart.h"
#include "platform/chart/ChartItem.h"
#include "platform/chart/ChartPages.h"

namespace {

using chart::Chart;
using com::Variant;

TEST(ChartModel, TypeCallsKeepTheLastAndMarkTheChartModified) {
  Chart c;
  EXPECT_FALSE(c.IsModified());
  c.SetChartType(0, 8);
  c.SetChartType(2, 4);
  EXPECT_EQ(c.GetChartType(), 2);
  EXPECT_EQ(c.GetChartSubType(), 4);
  EXPECT_TRUE(c.IsModified());
  c.ClearModified();
  EXPECT_FALSE(c.IsModified());
}

TEST(ChartModel, DataSourcesGrowAndReadColumnByColumn) {
  chart::DataSource s;
  EXPECT_TRUE(s.SetValue(2, 1, Variant::R8(5)));
  EXPECT_TRUE(s.SetValue(0, 0, Variant::Bstr(u"a")));
  EXPECT_EQ(s.GetRowCount(), 3);
  EXPECT_EQ(s.GetColumnCount(), 2);
  Variant v;
  EXPECT_TRUE(s.GetValue(2, 1, v));
  EXPECT_EQ(v, Variant::R8(5));
  // Row 3 is one past the end. The failed read must also empty v, which still holds 5 from the
  // read before.
  EXPECT_FALSE(s.GetValue(3, 0, v));
  EXPECT_TRUE(v.empty());
  // With 3 rows, cell (row, column) lies at column * 3 + row: (0, 0) is element 0 and (2, 1) is
  // element 1 * 3 + 2 = 5.
  std::vector<Variant> all = s.Values();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0], Variant::Bstr(u"a"));
  EXPECT_EQ(all[5], Variant::R8(5));
  EXPECT_FALSE(s.SetValue(-1, 0, v));
  // A refused write must not grow the source, so the row count below is still 3.
  EXPECT_FALSE(s.SetValue(1 << 25, 0, v)) << "past the cell limit";
  EXPECT_EQ(s.GetRowCount(), 3);
  EXPECT_EQ(chart::DataSource::Number(Variant::Bstr(u" 1.5")), 1.5);
  EXPECT_FALSE(chart::DataSource::Number(Variant::Bstr(u"abc")));
}

TEST(ChartModel, SeriesCollectionAnswersByIntegerIndexOnly) {
  Chart c;
  chart::SeriesCollection* all = c.GetSeriesCollection();
  chart::Series* a = all->Add();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(all->GetItem(Variant::I4(0)), a);
  EXPECT_EQ(all->GetItem(Variant::I4(1)), nullptr);
  EXPECT_EQ(all->GetItem(Variant::I4(-1)), nullptr);
  // The text "0" is not converted to an index, although index 0 exists here.
  EXPECT_EQ(all->GetItem(Variant::Bstr(u"0")), nullptr);
  auto name = std::make_shared<chart::DataSource>();
  name->SetValue(0, 0, Variant::R8(2.5));
  a->SetData(chart::kName, name);
  a->SetData(9, name);  // unknown kind: ignored
  // The numeric name cell is turned into text. The null kValues below shows that the call with the
  // unknown kind did not land in that slot.
  EXPECT_EQ(a->Name(), u"2.5");
  EXPECT_EQ(a->GetData(chart::kValues), nullptr);
}

// The new chart's data: names in row 0, categories in column 0, one column a series.
void FillDefault(chart::DataSheet& sheet) {
  // The lock is still on when this function returns; the test that uses this sheet expects it to
  // be off after ApplyDataSheet.
  sheet.SetUpdateLock(true);
  for (int i = 1; i <= 3; ++i) {
    // The sheet is addressed as (column, row), the reverse of DataSource's (row, column). Adding i
    // to u'0' gives the right digit for one-digit numbers only.
    sheet.SetValue(0, i, Variant::Bstr(u"Category " + std::u16string(1, char16_t(u'0' + i))));
    sheet.SetValue(i, 0, Variant::Bstr(u"Series " + std::u16string(1, char16_t(u'0' + i))));
  }
  // values[k - 1] is sheet row k, and series i reads down column i - 1 of the table: series 2
  // holds 5, 5, 8.
  const double values[3][3] = {{4, 5, 6}, {4, 5, 6}, {7, 8, 9}};
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i) sheet.SetValue(i, k, Variant::R8(values[k - 1][i - 1]));
}

TEST(ChartModel, TheDataSheetBecomesSeriesAndTheCloneKeepsItsOwnCopy) {
  Chart c;
  FillDefault(*c.GetDataSheet());
  c.ApplyDataSheet();
  EXPECT_FALSE(c.GetDataSheet()->GetUpdateLock());
  ASSERT_EQ(c.series().GetCount(), 3);
  const chart::Series* second = c.series().At(1);
  EXPECT_EQ(second->Name(), u"Series 2");
  Variant v;
  // Rows of a series' source count from 0 below the name row, so row 2 is sheet row 3, where
  // series 2 has 8.
  second->GetData(chart::kValues)->GetValue(2, 0, v);
  EXPECT_EQ(v, Variant::R8(8));
  second->GetData(chart::kCategories)->GetValue(0, 0, v);
  EXPECT_EQ(v, Variant::Bstr(u"Category 1"));

  std::unique_ptr<Chart> copy = c.Clone();
  // The sheet cell and the series' own source are changed separately, as a copy could share either
  // one; both held 4.
  c.GetDataSheet()->SetValue(1, 1, Variant::R8(100));
  c.series().At(0)->GetData(chart::kValues)->SetValue(0, 0, Variant::R8(100));
  EXPECT_EQ(copy->sheet().GetValue(1, 1), Variant::R8(4));
  copy->series().At(0)->GetData(chart::kValues)->GetValue(0, 0, v);
  EXPECT_EQ(v, Variant::R8(4));
  EXPECT_EQ(copy->series().GetCount(), 3);
}

TEST(ChartModel, BubbleSheetsTakeThreeColumnsASeries) {
  Chart c;
  c.SetChartType(chart::kBubble, 0);
  chart::DataSheet& s = *c.GetDataSheet();
  // Series n takes columns 3n to 3n + 2. Column 3n becomes its categories, and the name stands in
  // row 0 of column 3n + 1.
  for (int series = 0; series < 2; ++series) {
    s.SetValue(3 * series + 1, 0, Variant::Bstr(series ? u"b" : u"a"));
    for (int k = 1; k <= 2; ++k) {
      s.SetValue(3 * series, k, Variant::R8(10 * series + k));
      s.SetValue(3 * series + 1, k, Variant::R8(k));
      s.SetValue(3 * series + 2, k, Variant::R8(3));
    }
  }
  c.ApplyDataSheet();
  ASSERT_EQ(c.series().GetCount(), 2);
  Variant v;
  c.series().At(1)->GetData(chart::kCategories)->GetValue(1, 0, v);
  // Sheet row 2 of column 3 holds 10 * 1 + 2 = 12, which is row 1 of the second series'
  // categories.
  EXPECT_EQ(v, Variant::R8(12));
  EXPECT_EQ(c.series().At(1)->Name(), u"b");
}

TEST(ChartModel, ResetEmptiesSeriesSheetTitleAndFormatting) {
  Chart c;
  c.SetChartType(3, 1);
  c.GetTitle()->SetText(u"T");
  c.GetSeriesCollection()->Add();
  c.GetDataSheet()->SetValue(1, 1, Variant::R8(1));
  c.GetLegend()->Attributes()->SetValue(0x181, 0xFF);
  c.GetValueAxis()->SetMajorGridlines(false);
  c.Reset(0, 0);
  EXPECT_EQ(c.series().GetCount(), 0);
  EXPECT_EQ(c.sheet().GetColumnCount(), 0);
  EXPECT_FALSE(c.title().GetText());
  // The second argument comes back when the attribute is not set, so -1 means the 0xFF from above
  // is gone.
  EXPECT_EQ(c.legend().Word(0x181, -1), -1);
  EXPECT_TRUE(c.valueAxis().GetMajorGridlines());
  // Unlike the other settings checked here, the chart type outlives Reset, even with 0, 0 as its
  // arguments.
  EXPECT_EQ(c.GetChartType(), 3);
}

}  // namespace

namespace {

TEST(ChartPages, TheTreeSheetListsTheChartThePartsTheSheetAndEachSeries) {
  Chart c;
  chart::DataSheet* sheet = c.GetDataSheet();
  sheet->SetValue(1, 0, Variant::Bstr(u"North"));
  sheet->SetValue(1, 1, Variant::R8(1));
  sheet->SetValue(2, 1, Variant::R8(2));  // a series without a name
  c.ApplyDataSheet();
  // Column 2 has a value but no name, which is enough to make it a series.
  ASSERT_EQ(c.series().GetCount(), 2);
  std::vector<std::u16string> titles;
  std::vector<chart::PartRef> parts;
  for (const chart::SheetPage& p : chart::PropertySheetPages(c)) {
    titles.push_back(p.title);
    parts.push_back(p.part);
    EXPECT_EQ(p.withChart, p.part.kind == chart::PartKind::DataSheet);
  }
  // Each series adds a Fill and a Line page after the fixed ones. The unnamed series is titled by
  // its place counted from 1, while its PartRef below counts from 0.
  const std::vector<std::u16string> expected = {
      u"Data", u"Chart Type", u"Chart Area", u"Plot Area", u"Value Axis", u"Category Axis", u"Title", u"Legend",
      u"Data Layout", u"North - Fill", u"North - Line", u"Series 2 - Fill", u"Series 2 - Line"};
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(parts.back(), (chart::PartRef{chart::PartKind::Series, 1}));
  // Every part's list through ISpecifyPropertyPages; the chart's starts with the data page.
  EXPECT_EQ(chart::FirstPageOf(chart::PartKind::Chart), chart::pages::kData);
  ISpecifyPropertyPages* list = chart::CreatePageList(chart::PartKind::Series);
  CAUUID ids;
  ASSERT_EQ(list->GetPages(&ids), S_OK);
  ASSERT_EQ(ids.cElems, 2u);
  EXPECT_EQ(ids.pElems[0], chart::pages::kSeriesFill);
  // The id array comes from the task allocator and belongs to the caller.
  drawing::TaskMemFree(ids.pElems);
  chart::IVLPageText* text = nullptr;
  // A successful QueryInterface adds a reference of its own, so text and list are each released
  // once.
  ASSERT_EQ(list->QueryInterface(chart::IVLPageText::kIID, reinterpret_cast<void**>(&text)), S_OK);
  std::uint32_t id = 0;
  EXPECT_EQ(text->GetPageTextId(chart::pages::kSeriesLine, &id), S_OK);
  EXPECT_EQ(id, chart::page_strings::kLine);
  EXPECT_EQ(text->GetPageTextId(chart::pages::kData, &id), E_INVALIDARG) << "a page the series does not name";
  text->Release();
  list->Release();
  // A reference names the same part in a copy; one outside names nothing.
  std::unique_ptr<Chart> copy = c.Clone();
  EXPECT_EQ(chart::Resolve(*copy, {chart::PartKind::Series, 1}), copy->GetSeriesCollection()->At(1));
  EXPECT_EQ(chart::Resolve(*copy, {chart::PartKind::Series, 2}), nullptr);
  // The data sheet kind resolves to null even though a page of the tree refers to it, so callers
  // have to expect null for that page.
  EXPECT_EQ(chart::Resolve(*copy, {chart::PartKind::DataSheet}), nullptr);
}

TEST(ChartModel, CopyFromKeepsTheChartAndTakesAnIndependentCopy) {
  Chart edited;
  edited.SetChartType(chart::kLine, 3);
  edited.GetTitle()->SetText(u"T");
  edited.GetDataSheet()->SetValue(1, 1, Variant::R8(7));
  edited.ApplyDataSheet();
  edited.GetSeriesCollection()->At(0)->Attributes()->SetValue(0x181, 0xFF);
  Chart target;
  chart::Chart* same = &target;
  target.CopyFrom(edited);
  EXPECT_EQ(same, &target);
  // A new chart starts unmodified, so this mark comes from CopyFrom.
  EXPECT_TRUE(target.IsModified());
  EXPECT_EQ(target.GetChartType(), chart::kLine);
  EXPECT_EQ(target.GetChartSubType(), 3);
  EXPECT_EQ(target.title().GetText(), std::optional<std::u16string>(u"T"));
  ASSERT_EQ(target.series().GetCount(), 1);
  EXPECT_EQ(target.series().At(0)->Word(0x181, -1), 0xFF);
  edited.GetSeriesCollection()->At(0)->Attributes()->SetValue(0x181, 0xFF00);
  edited.GetDataSheet()->SetValue(1, 1, Variant::R8(8));
  EXPECT_EQ(target.series().At(0)->Word(0x181, -1), 0xFF) << "nothing is shared";
  EXPECT_EQ(target.sheet().GetValue(1, 1), Variant::R8(7));
}

TEST(ChartItems, TheChartClassMakesAnItemWithANewChartAndCopiesHoldTheirOwn) {
  chart::RegisterChartItemClass();
  std::unique_ptr<ole::ContainerItem> item = ole::ContainerItem::CreateNewItem(chart::kChartClassId);
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->IsChart());
  EXPECT_TRUE(item->SaveToBytes().empty()) << "a chart is saved as a chart part";
  std::shared_ptr<Chart> model = chart::ChartOf(item.get());
  ASSERT_TRUE(model);
  // The change made through this pointer shows up in the item's clone below, so ChartOf gives the
  // item's own chart and not a copy.
  model->SetChartType(chart::kPie, 1);
  std::unique_ptr<ole::ContainerItem> copy = item->Clone();
  std::shared_ptr<Chart> other = chart::ChartOf(copy.get());
  ASSERT_TRUE(other);
  // Shared pointers compare by address: the charts are two objects, and the type check below shows
  // that the content came along.
  EXPECT_NE(other, model);
  EXPECT_EQ(other->GetChartType(), chart::kPie);
  EXPECT_EQ(copy->GetClassID(), chart::kChartClassId);
  EXPECT_EQ(chart::ChartOf(nullptr), nullptr);
}

}  // namespace
