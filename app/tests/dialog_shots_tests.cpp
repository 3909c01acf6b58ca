// Pictures of the dialogs at their default size, for checking their layout by eye: written only when
// VL_SHOTS_DIR names a folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>

#include "app/CPColorSchemeSheet.h"
#include "app/CPGridDlg.h"
#include "app/CPOptionsSheet.h"
#include "app/tests/AppFixture.h"

namespace {

struct DialogShots : app_test::ShellTest {
  // Read once when the fixture is made; an unset variable gives an empty string, on which the test
  // skips.
  QString folder = qEnvironmentVariable("VL_SHOTS_DIR");
  void Shoot(QWidget& w, const QString& name) {
    w.adjustSize();
    w.show();
    // The pending layout and paint events have to run before grab, or the picture could show an
    // unfinished dialog.
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
  }
};

TEST_F(DialogShots, EveryDialogAndSheetPage) {
  if (folder.isEmpty()) GTEST_SKIP() << "VL_SHOTS_DIR not set";
  QDir().mkpath(folder);
  CPColorSchemes list;
  // Fills the list first, because GetAt(1) is dereferenced for the sheet below.
  list.AddBuiltIn();
  {
    CPColorSchemeSheet sheet(QStringLiteral("Color Scheme"), list, *list.GetAt(1), nullptr);
    sheet.Build();
    Shoot(sheet, QStringLiteral("color-scheme-standard"));
    sheet.SetActivePage(&sheet.m_custom);
    Shoot(sheet, QStringLiteral("color-scheme-custom"));
  }
  {
    CPOptionsPropertySheet sheet(QStringLiteral("Options"), nullptr, 0, nullptr);
    // A fixed list keeps the picture independent of the dictionaries installed on the machine.
    sheet.m_spell.languages = [] { return std::vector<std::u16string>{u"", u"English (United States)", u"German"}; };
    sheet.Build();
    Shoot(sheet, QStringLiteral("options-view"));
    sheet.SetActivePage(&sheet.m_recent);
    Shoot(sheet, QStringLiteral("options-recent-files"));
    sheet.SetActivePage(&sheet.m_spell);
    Shoot(sheet, QStringLiteral("options-spelling"));
  }
  {
    CPGridDlg dlg(nullptr);
    // Set before OnInitDialog, which is called by hand here because the dialog is shown without a
    // modal run.
    dlg.m_fSpacing = 7.2f;
    dlg.OnInitDialog();
    Shoot(dlg, QStringLiteral("grid-and-guides"));
  }
}

}  // namespace
