#pragma once
// The HTML export wizard on folders made by the test: a program folder with built-in templates, the
// design file beside them, a memory profile and scripted message boxes. The wizard is shown without
// a modal loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "document/CPColorScheme.h"
#include "export/CExportWizard.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "tests/support/TestPaths.h"

namespace html_wizard_test {

namespace fs = std::filesystem;

/// The wizard with its initialisation reachable by the tests.
class TestWizard : public HtmlExportUI::CExportWizard {
public:
  using CExportWizard::CExportWizard;
  void Start() {
    OnInitDialog();
    show();
    QApplication::setActiveWindow(this);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
  }
};

inline void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

/// A template folder with its sample page, whose heading names it.
inline void MakeTemplate(const fs::path& folder, const std::string& heading) {
  WriteFile(folder / "slidetempl.html", "<html><body><h1>" + heading + "</h1></body></html>");
}

inline std::u16string U(const fs::path& p) { return base::PathToText(p); }
inline std::u16string Folder(const fs::path& p) { return base::PathToText(p) + u"/"; }

/// The scheme's entries 0-7.
inline constexpr std::uint32_t kScheme[8] = {0x00FFFFFF, 0x00000000, 0x00808080, 0x00202020,
                                             0x0000CCFF, 0x00CC9900, 0x00FF0000, 0x00800080};

class WizardTest : public ::testing::Test {
public:
  void SetUp() override {
    root = vltest::TempDir("html-wizard");
    program = root / "prog";
    builtIn = program / "HTMLTemplate" / "en";
    MakeTemplate(builtIn / "Board", "Board sample");
    MakeTemplate(builtIn / "Plain", "Plain sample");
    MakeTemplate(builtIn / "common", "common");
    designFile = root / "data" / "vldesign.dat";
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    messages = host.get();
    base::SetMessageBoxHost(std::move(host));
    base::SetAppProfile(base::MakeMemoryProfile());
    scheme.SetColors(kScheme, 8);
  }
  void TearDown() override {
    wizard.reset();
    base::SetMessageBoxHost(nullptr);
    base::SetAppProfile(nullptr);
  }

  /// Makes the wizard over `settings` (started on `first`).
  TestWizard& Make(int first = 0, bool start = true) {
    wizard.reset();
    InitSettings(settings);
    wizard = std::make_unique<TestWizard>(&settings, &scheme, QStringLiteral("HTML Export"), nullptr, first,
                                          HtmlExportUI::WizardPlaces{program, designFile});
    if (start) wizard->Start();
    return *wizard;
  }
  bool Go(framework::ui::CXHelpPropertyPage* page) { return wizard->SetActivePage(page); }
  int MessagesOf(std::uint32_t id) const {
    int n = 0;
    const std::u16string text = base::LoadStringOrEmpty(id);
    for (const auto& m : messages->shown) n += m.text.rfind(text.substr(0, text.find(u'%')), 0) == 0;
    return n;
  }

  fs::path root, program, builtIn, designFile;
  CPColorScheme scheme;
  HtmlExportSettings settings;
  base::ScriptedMessageBoxHost* messages = nullptr;
  std::unique_ptr<TestWizard> wizard;
};

}  // namespace html_wizard_test
