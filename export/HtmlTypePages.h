#pragma once
// The type, title and image pages of the HTML export wizard: the page structure and the automatic
// advance, the title block and the line on every slide page, the picture format and size and the
// index of slides.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/framework/ui/Dialogs.h"
#include "platform/framework/ui/SmallControls.h"

namespace HtmlExportUI {

/// A number as the C library's decimal conversion reads it: leading blanks, a sign, the digits up to
/// the first other character; 0 without digits. Values beyond 32 bits saturate.
std::int32_t ReadDecimal(const std::u16string& text);

/// The interval edit: a time edit that, left empty while the interval is switched off (when it shows
/// nothing), keeps its time.
class CIntervalEdit : public framework::ui::CPMinuteEdit {
public:
  explicit CIntervalEdit(QWidget* parent = nullptr) : CPMinuteEdit(parent) {}
  /// True while the edit shows no time because the interval is off.
  std::function<bool()> showsNothing;

protected:
  void focusOutEvent(QFocusEvent* event) override;
};

class CTypePage : public framework::ui::CXHelpPropertyPage {
public:
  CTypePage();
  ~CTypePage() override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnListChoiceOff();
  void OnListChoiceOn();
  void OnIntervalCheck();
  /// The up-down control's notice: a change of zero or more takes a second off, a negative one adds
  /// one; the interval is switched on. Answers 0 (the change is allowed).
  int OnIntervalSpin(int delta);

  CIntervalEdit* m_pIntervalEdit;
  int m_bInterval = 0;        // 0x2
  int m_bIntervalOption = 0;  // 0x40
  int m_bTypeOption = 0;      // 0x8
  int m_nListChoice = 0;      // typeChoice
  int m_bListChoice = 0;      // 0x1

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  void ExchangeSettings(bool load);
  void EnableList(bool on);
};

class CTitlePage : public framework::ui::CXHelpPropertyPage {
public:
  CTitlePage();

  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnTitleTextsCheck();

  std::u16string m_strTitleText5;
  int m_bTitleOption = 0;  // 0x80
  std::u16string m_strTitleText1, m_strTitleText2, m_strTitleText3, m_strTitleText4;
  int m_bTitleTexts = 0;         // 0x4
  int m_bTitleTextsOption1 = 0;  // 0x100
  int m_bTitleTextsOption2 = 0;  // 0x200

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  void ExchangeSettings(bool load);
  void EnableTitleGroup(bool on);
};

class CImagePage : public framework::ui::CXHelpPropertyPage {
public:
  CImagePage();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnFormat(int format);
  void OnSizePreset(int width, int height);
  void OnSizeCustom();
  void OnChangeWidth();
  void OnChangeHeight();

  int m_nImageFormat = 1;
  int m_nImageWidth = 800;
  int m_nImageHeight = 600;
  int m_nExtraWidth = 0;
  int m_nExtraHeight = 0;
  int m_nExtraValue = 0;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  void ExchangeSettings(bool load);
  void EnableCustomSize(bool on);
};

}  // namespace HtmlExportUI
