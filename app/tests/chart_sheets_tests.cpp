// The chart's sheets, driven offscreen: the tree property sheet of 40245 (its pages in order, a series
// fill changing the chart's picture as one undo step, a cell of the data page, Cancel) and the data
// sheet of 40247 (one page, Close in Cancel's place, a typed value reaching the data sheet).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "app/CPChartGrid.h"
#include "app/ChartPropertyPages.h"
#include "app/tests/SelectionFixture.h"
#include "platform/chart/Chart.h"
#include "platform/drawing/ImageSource.h"

namespace {

using framework::ui::IDCANCEL;
using framework::ui::IDOK;

template <typename T>
void WhenOpen(std::function<void(T&)> act) {
  // The timer fires inside the modal dialog's own event loop, so WhenOpen has to be called before
  // the command that opens the dialog. The action is copied into the timer's function and may
  // outlive this call.
  QTimer::singleShot(0, [act] {
    auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(*dlg);
    // An action that has not closed the dialog gets it cancelled here; otherwise the command that
    // opened it would not return.
    if (dlg->isVisible()) dlg->EndDialog(IDCANCEL);
  });
}

// Adds a selected chart to the selection fixture. Both pointers stay null when inserting did not
// leave exactly one object selected, which is why the tests check chart first.
struct ChartSheets : sel_test::SelectionTest {
  CPChartObject* chart = nullptr;
  CPSlideObject* object = nullptr;

  ChartSheets() {
    vl::InstallChartSheets();
    slide->OnInsertChart();
    if (selection->GetObjectCount() == 1) {
      object = selection->GetSelectedObjects()->GetAt(0).get();
      chart = dynamic_cast<CPChartObject*>(object->OwnContent());
    }
    // Inserting the chart is not to count as a step of the test.
    doc->UndoHistory().Clear();
  }
  ~ChartSheets() override { vl::UninstallChartSheets(); }

  // Sends the command to the selection. For the commands that open a sheet, this returns after the
  // sheet has closed, so results can be read on the next line.
  bool Send(std::uint32_t id) {
    framework::CmdMsg m = framework::CmdMsg::Command(id);
    return selection->OnCmdMsg(m);
  }
  bool Enabled(std::uint32_t id) {
    framework::CCmdUI ui(id);
    ui.DoUpdate(*selection, true);
    return ui.Enabled();
  }
  /// The chart's picture as the store holds it.
  std::vector<std::byte> Picture() {
    // Property 260 holds the picture's id in the document's store. An empty result stands for a
    // failure at either stage, so a test has to check that it got bytes before comparing two
    // pictures.
    ComRef<IAttributeSet> set(object->GetProperties());
    std::int32_t id = 0;
    if (!set || set->Lookup(260, 0, &id) != S_OK) return {};
    ComRef<IImageSource> store(doc->GetImageSource());
    std::int32_t format = 0, count = 0;
    std::vector<std::byte> bytes;
    if (!store || FAILED(store->GetPictureData(id, 1, &format, &count, &bytes))) return {};
    return bytes;
  }
  static QStringList TreeTexts(QDialog& sheet) {
    QStringList out;
    // Without a tree the list stays empty, and IndexOf then gives -1.
    auto* tree = sheet.findChild<QTreeWidget*>(QStringLiteral("PageTree"));
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
    return out;
  }
  // The place among the tree's top-level items also serves as the page number for SetActivePage
  // and PageAt.
  static int IndexOf(QDialog& sheet, const QString& text) { return static_cast<int>(TreeTexts(sheet).indexOf(text)); }
};

TEST_F(ChartSheets, TheCommandsAreEnabledOnAChartWithSheetsInstalled) {
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(chart->GetChart(), nullptr);
  // The new chart lives in its container item.
  ASSERT_NE(chart->GetOleItem(), nullptr);
  EXPECT_TRUE(chart->GetOleItem()->IsChart());
  EXPECT_EQ(chart->GetOleItem()->GetChart(), chart->GetChart());
  EXPECT_TRUE(Enabled(content_menu::kChartProperties));
  EXPECT_TRUE(Enabled(content_menu::kChartData));
  // The fixture's destructor uninstalls the sheets once more, so a second call must do no harm.
  vl::UninstallChartSheets();
  EXPECT_FALSE(Enabled(content_menu::kChartProperties));
  EXPECT_FALSE(Enabled(content_menu::kChartData));
}

TEST_F(ChartSheets, ThePropertySheetListsTheChartsThePartsAndEachSeriesPages) {
  ASSERT_NE(chart, nullptr);
  // The action may capture this by reference because it runs while Send is still on the stack.
  QStringList texts;
  WhenOpen<vl::CPChartPropertySheet>([&](vl::CPChartPropertySheet& s) {
    texts = TreeTexts(s);
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Chart Properties"));
  });
  EXPECT_TRUE(Send(content_menu::kChartProperties));
  // Nine pages for the chart and its parts come first, then a fill and a line page for each of the
  // three series, in series order.
  const QStringList expected = {
      "Data",      "Chart Type",      "Chart Area",      "Plot Area",       "Value Axis",      "Category Axis",
      "Title",     "Legend",          "Data Layout",     "Series 1 - Fill", "Series 1 - Line", "Series 2 - Fill",
      "Series 2 - Line", "Series 3 - Fill", "Series 3 - Line"};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(Steps(), 0) << "a sheet closed without a change records nothing";
}

TEST_F(ChartSheets, ASeriesFillChangesThePictureAsOneUndoStep) {
  ASSERT_NE(chart, nullptr);
  const std::vector<std::byte> before = Picture();
  ASSERT_FALSE(before.empty());
  WhenOpen<vl::CPChartPropertySheet>([&](vl::CPChartPropertySheet& s) {
    const int at = IndexOf(s, QStringLiteral("Series 2 - Fill"));
    ASSERT_GE(at, 0);
    ASSERT_TRUE(s.SetActivePage(at));
    auto* mode = s.PageAt(at)->findChild<QComboBox*>(QString::fromLatin1(vl::chart_controls::kFillMode));
    auto* colour = s.PageAt(at)->findChild<QPushButton*>(QString::fromLatin1(vl::chart_controls::kFillColor));
    ASSERT_TRUE(mode && colour);
    mode->setCurrentIndex(2);
    // The colour is set through the button's property, without clicking the button.
    colour->setProperty("vlRgb", QVariant::fromValue<quint32>(0x0000FF));
    s.Button(IDOK)->click();
  });
  EXPECT_TRUE(Send(content_menu::kChartProperties));
  // Series count from 0 here, so At(1) is the one the tree calls "Series 2".
  chart::Series* series = chart->GetChart()->GetSeriesCollection()->At(1);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->Word(0x181, -1), 0x0000FF);
  EXPECT_EQ(series->Word(0x1BB, -1), 1);
  // The -1 is the fallback passed in: series 0 has no value of its own for this property.
  EXPECT_EQ(chart->GetChart()->series().At(0)->Word(0x181, -1), -1) << "the other series keep theirs";
  EXPECT_EQ(Steps(), 1);
  const std::vector<std::byte> after = Picture();
  EXPECT_NE(after, before);
  doc->Undo();
  EXPECT_EQ(chart->GetChart()->series().At(1)->Word(0x181, -1), -1);
  // Comparing the bytes shows that undo brings back the picture itself and not just the series'
  // property.
  EXPECT_EQ(Picture(), before);
  doc->Redo();
  EXPECT_EQ(chart->GetChart()->series().At(1)->Word(0x181, -1), 0x0000FF);
  EXPECT_EQ(Picture(), after);
}

TEST_F(ChartSheets, AValueOnTheDataPageChangesThatCellAndCancelChangesNothing) {
  ASSERT_NE(chart, nullptr);
  // Cancel: the typed value goes nowhere.
  WhenOpen<vl::CPChartPropertySheet>([&](vl::CPChartPropertySheet& s) {
    auto* table = s.findChild<QTableWidget*>(QString::fromLatin1(vl::chart_controls::kDataTable));
    ASSERT_NE(table, nullptr);
    // The table counts row first and the data sheet column first, so cell (1, 2) here is
    // GetValue(2, 1) below.
    table->setItem(1, 2, new QTableWidgetItem(QStringLiteral("99")));
    s.Button(IDCANCEL)->click();
  });
  EXPECT_TRUE(Send(content_menu::kChartProperties));
  EXPECT_EQ(chart->GetDataSheet()->GetValue(2, 1).r8(), 5.0);
  EXPECT_EQ(Steps(), 0);
  WhenOpen<vl::CPChartPropertySheet>([&](vl::CPChartPropertySheet& s) {
    auto* table = s.findChild<QTableWidget*>(QString::fromLatin1(vl::chart_controls::kDataTable));
    ASSERT_NE(table, nullptr);
    // Row 0 holds the series names and column 0 the categories, so cell (1, 2) is the value of
    // Series 2 in Category 1.
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Series 1"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("Category 1"));
    EXPECT_EQ(table->item(3, 3)->text(), QStringLiteral("9"));
    table->item(1, 2)->setText(QStringLiteral("12.5"));
    s.Button(IDOK)->click();
  });
  EXPECT_TRUE(Send(content_menu::kChartProperties));
  EXPECT_EQ(chart->GetDataSheet()->GetValue(2, 1).r8(), 12.5);
  com::Variant v;
  // Index 0 of the series' values is Category 1, because the series' own data has no heading row.
  ASSERT_TRUE(chart->GetChart()->series().At(1)->GetData(chart::kValues)->GetValue(0, 0, v));
  EXPECT_EQ(v.r8(), 12.5) << "the series follow the sheet";
  // One step in total: the cancelled sheet before added none.
  EXPECT_EQ(Steps(), 1);
}

TEST_F(ChartSheets, TheDataSheetShowsOnePageAndCloseAndTakesATypedValue) {
  ASSERT_NE(chart, nullptr);
  WhenOpen<vl::CPChartGrid>([&](vl::CPChartGrid& g) {
    EXPECT_EQ(g.windowTitle(), QStringLiteral("Chart Data"));
    EXPECT_EQ(g.GetPageCount(), 1);
    EXPECT_FALSE(g.findChild<QTreeWidget*>(QStringLiteral("PageTree")));
    // Cancel still exists as a button but is hidden and disabled; the OK button carries the
    // caption Close and commits the value.
    EXPECT_FALSE(g.Button(IDCANCEL)->isVisible());
    EXPECT_FALSE(g.Button(IDCANCEL)->isEnabled());
    EXPECT_FALSE(g.Button(framework::ui::ID_APPLY_NOW)->isVisible());
    EXPECT_EQ(g.Button(IDOK)->text(), QStringLiteral("Close"));
    ASSERT_NE(g.DataPage(), nullptr);
    g.DataPage()->Table()->setItem(2, 3, new QTableWidgetItem(QStringLiteral("-3")));
    g.Button(IDOK)->click();
  });
  EXPECT_TRUE(Send(content_menu::kChartData));
  EXPECT_EQ(chart->GetDataSheet()->GetValue(3, 2).r8(), -3.0);
  EXPECT_EQ(Steps(), 1);
  doc->Undo();
  EXPECT_EQ(chart->GetDataSheet()->GetValue(3, 2).r8(), 6.0);
}

TEST_F(ChartSheets, Shots) {
  // Pictures of every page of both sheets for checking their layout by eye: only with VL_SHOTS_DIR.
  const QString folder = qEnvironmentVariable("VL_SHOTS_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "VL_SHOTS_DIR not set";
  QDir().mkpath(folder);
  auto shoot = [&](QWidget& w, const QString& name) {
    // Lets the page just chosen be laid out and painted before it is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
  };
  WhenOpen<vl::CPChartPropertySheet>([&](vl::CPChartPropertySheet& s) {
    for (int i = 0; i < s.GetPageCount(); ++i) {
      s.SetActivePage(i);
      // The number is padded to two digits, as in 03, so the files sort in page order.
      shoot(s, QStringLiteral("chart-properties-%1").arg(i, 2, 10, QLatin1Char('0')));
    }
  });
  Send(content_menu::kChartProperties);
  // The action does not close the sheet; WhenOpen cancels it after the picture is taken.
  WhenOpen<vl::CPChartGrid>([&](vl::CPChartGrid& g) { shoot(g, QStringLiteral("chart-data")); });
  Send(content_menu::kChartData);
}

}  // namespace
