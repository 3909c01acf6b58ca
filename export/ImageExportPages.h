#pragma once
// The two pages of the image export wizard: the output page (folder, base name, which slides, the
// slide list such as "1;3;5-7") and the image page (format, extension variant, size).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/ui/Dialogs.h"

namespace ImageExportUI {

namespace ids {
constexpr std::uint32_t kOutputPageTemplate = 17208;
constexpr std::uint32_t kImagePageTemplate = 17209;
constexpr std::uint32_t kWizardCaption = 17423;
constexpr std::uint32_t kBrowseTitle = 17468;
constexpr std::uint32_t kMsgFolderOrNameMissing = 17469;
constexpr std::uint32_t kMsgBadSlideList = 17470;
constexpr std::uint32_t kMsgNoSize = 17471;
constexpr std::uint32_t kMsgFolderNotMade = 17472;

// Output page (17208).
constexpr int kOutputFolder = 55160;
constexpr int kBrowse = 55161;
constexpr int kAllSlides = 55163;
constexpr int kListedSlides = 55164;
constexpr int kCurrentSlide = 55165;
constexpr int kSlideList = 55166;
constexpr int kBaseName = 55167;

// Image page (17209).
constexpr int kSize640x480 = 55079;
constexpr int kSize800x600 = 55080;
constexpr int kSize1024x768 = 55081;
constexpr int kCustomSize = 55082;
constexpr int kWidth = 55083;
constexpr int kHeight = 55084;
constexpr int kSlideSize = 55085;
constexpr int kFormat = 55170;
constexpr int kExtension1 = 55171;  // to 55174
constexpr int kExtensionCount = 4;
}  // namespace ids

/// The format strings in list order ("display name|*.ext;*.ext2"); the third is chosen first.
inline constexpr std::uint32_t kFormatStrings[] = {5640, 5642, 5648, 5644, 5666, 5664, 5650,
                                                   5656, 5658, 5646, 5662, 5654, 5652};

/// True when every character is a decimal digit or a hyphen (also for an empty text).
bool IsSlideListItem(std::u16string_view text);
/// Keeps the first occurrence of each number, in order.
void RemoveDuplicateNumbers(std::vector<std::int32_t>& numbers);
/// "name|extensions": the first non-empty piece is the name, the second the extension list; missing
/// pieces are empty, further pieces ignored.
void SplitFormatString(std::u16string_view text, std::u16string& name, std::u16string& extensions);

/// Page 1: output folder (55160, chooser 55161), base name (55167), all / current / listed slides
/// (55163, 55165, 55164) and the slide list (55166, enabled with the listed choice).
class COutputPage : public framework::ui::CXHelpPropertyPage {
public:
  COutputPage();
  bool OnInitDialog() override;

  /// The slide count of the image export wizard holding the page; 0 outside one.
  std::int32_t GetSlideCount() const;
  /// Parses the slide list into `m_slideNumbers` (ascending, no duplicates, each 1 to the slide count).
  /// False for a text that is no list of numbers and ranges, a number out of range or a range whose low
  /// end lies above its high end; the list is then empty.
  bool ParseSlideList();

  void OnAllSlides();
  void OnCurrentSlide();
  void OnListedSlides();
  void OnBrowse();

  std::u16string m_strOutputFolder;
  std::u16string m_strBaseName;
  std::u16string m_strSlideList;
  std::int32_t m_nSlideChoice = 0;  ///< 0 all slides, 1 the current slide, 2 the listed slides
  std::vector<std::int32_t> m_slideNumbers;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
};

/// Page 2: format (combo 55170), up to four extension variants (55171-55174), the size as the slide
/// size (55085), 640 x 480, 800 x 600, 1024 x 768 (55079-55081) or custom (55082, edits 55083, 55084).
class CImgPage : public framework::ui::CXHelpPropertyPage {
public:
  CImgPage();
  bool OnInitDialog() override;

  void OnSlideSize();
  void OnSize640x480();
  void OnSize800x600();
  void OnSize1024x768();
  void OnSizeEditFocus();
  void OnFormatChanged();
  void OnExtensionChoice(int id);

  std::int32_t m_nWidth = 0;
  std::int32_t m_nHeight = 0;
  std::int32_t m_nSlideWidth = 0;
  std::int32_t m_nSlideHeight = 0;
  std::u16string m_strExtension = u".jpg";
  std::int32_t m_nFormat = 0;
  std::vector<std::u16string> m_formatExtensions;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FillFormatList();
  void UpdateExtensionChoices();
  void HideExtensionChoices();
  void ShowSize();
};

}  // namespace ImageExportUI
