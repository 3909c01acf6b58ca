#pragma once
// Ids of the HTML wizard's content pages, their dialogs and strings, and what those pages need of the
// wizard beside the design page's site.
#include <cstdint>
#include <string>

namespace HtmlExportUI {

namespace strings {
constexpr std::uint32_t kWizardCaption = 17422;       // the wizard's caption
constexpr std::uint32_t kMissingOutputFolder = 17426;  // Yes/No; %1 the folder
constexpr std::uint32_t kNoOutputPath = 17427;
constexpr std::uint32_t kNoTemplateFolder = 17428;
constexpr std::uint32_t kDesignFileNotWritten = 17442;  // %1 the design file
constexpr std::uint32_t kAllFiles = 17480;              // the save dialog's "*.*" entry
constexpr std::uint32_t kNoPreview = 17481;             // the template preview with nothing to show
}  // namespace strings

namespace ids {
// Templates.
constexpr std::uint32_t kTypePageTemplate = 17197;
constexpr std::uint32_t kTitlePageTemplate = 17198;
constexpr std::uint32_t kImagePageTemplate = 17199;
constexpr std::uint32_t kColorPageTemplate = 17200;
constexpr std::uint32_t kOutputPageTemplate = 17201;
constexpr std::uint32_t kTemplatePageTemplate = 17202;
constexpr std::uint32_t kAdvancedTemplate = 17204;
constexpr std::uint32_t kShowHtmlTemplate = 17216;
constexpr std::uint32_t kPreviewPicture = 17014;

// Colour page.
constexpr int kFirstColorButton = 55036;  // 55036-55040: background, text, accent, link, visited link
// Type page.
constexpr int kListChoiceOff = 55090;
constexpr int kListChoiceOn = 55091;
constexpr int kTypeList = 55092;
constexpr int kIntervalCheck = 55093;
constexpr int kLoopCheck = 55094;
constexpr int kTitleTextsCheck = 55095;
constexpr int kTitleText1 = 55096;  // 55096-55099
constexpr int kDateCheck = 55100;
constexpr int kFormatGif = 55101;
constexpr int kFormatJpg = 55102;
constexpr int kFormatPng = 55103;
constexpr int kSize640 = 55105;
constexpr int kSize800 = 55106;
constexpr int kSize1024 = 55107;
constexpr int kSizeCustom = 55108;
constexpr int kColorChoice1 = 55109;
constexpr int kColorChoice2 = 55110;
constexpr int kSlideCounterCheck = 55111;
constexpr int kTitleText5 = 55112;
constexpr int kSlideTextCheck = 55113;
constexpr int kOutputPath = 55114;
constexpr int kBrowseOutput = 55115;
constexpr int kTemplateList = 55116;
constexpr int kTemplateFolder = 55117;
constexpr int kBrowseTemplateFolder = 55118;
constexpr int kIntervalEdit = 55119;
constexpr int kWidthEdit = 55120;
constexpr int kHeightEdit = 55121;
constexpr int kPickColor = 55122;
constexpr int kColorButtonPlace = 55123;
constexpr int kColorPreview = 55124;
constexpr int kTitleLabel1 = 55125;  // labels of the title group: 55125, 55127, 55128, 55129
constexpr int kTitleLabel2 = 55127;
constexpr int kTitleLabel3 = 55128;
constexpr int kTitleLabel4 = 55129;
constexpr int kTypeListLabel = 55130;
constexpr int kIntervalSpin = 55131;
constexpr int kFileNameCheck = 55134;
constexpr int kColorChoice0 = 55136;
constexpr int kAdvanced = 55137;
constexpr int kExtension = 55138;
constexpr int kImageFolderCheck = 55139;
constexpr int kImageFolder = 55140;
constexpr int kTemplatePreview = 55144;
constexpr int kSampleLink = 55145;
constexpr int kThumbWidth = 55147;
constexpr int kThumbHeight = 55148;
constexpr int kColumns = 55149;
constexpr int kShownPath = 55195;
}  // namespace ids

/// What the output and template pages need of the wizard, their sheet, beside IExportWizardSite.
class IHtmlWizardContext {
public:
  virtual ~IHtmlWizardContext() = default;
  /// The presentation's display name (its path, or its title while it has never been saved).
  virtual std::u16string GetDocumentName() const = 0;
  /// The folder of the built-in templates: the program's data folder and the template sub-folder,
  /// ending with "/".
  virtual std::u16string BuiltInTemplateFolder() const = 0;
};

}  // namespace HtmlExportUI
