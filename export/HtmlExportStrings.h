#pragma once
// Ids of the HTML export's strings and of the controls of its dialog templates.
#include <cstdint>

namespace HtmlExportUI {

namespace strings {
constexpr std::uint32_t kStandardStructure = 17343;  // page structure while flag 0x1 is clear
constexpr std::uint32_t kColorsCaption = 17381;      // design view: the colour choice
constexpr std::uint32_t kSelectDesignFirst = 17425;  // delete or view with nothing selected
constexpr std::uint32_t kTypeNames = 17429;          // 17429-17432: the page structures 0-3
constexpr std::uint32_t kDesignName = 17433;
constexpr std::uint32_t kPageExtension = 17434;
constexpr std::uint32_t kSeparateImageFolder = 17435;
constexpr std::uint32_t kImageFolder = 17436;
constexpr std::uint32_t kOn = 17437;
constexpr std::uint32_t kOff = 17438;
constexpr std::uint32_t kTemplateFolder = 17439;
constexpr std::uint32_t kPageStructure = 17440;
constexpr std::uint32_t kChosenStructure = 17441;
constexpr std::uint32_t kSlideText = 17443;
constexpr std::uint32_t kAutoAdvance = 17444;
constexpr std::uint32_t kLoop = 17445;
constexpr std::uint32_t kInterval = 17446;  // holds one integer placeholder: the seconds
constexpr std::uint32_t kTitlePage = 17447;
constexpr std::uint32_t kTitle = 17448;
constexpr std::uint32_t kFurtherInformation = 17449;
constexpr std::uint32_t kAuthor = 17450;
constexpr std::uint32_t kEmail = 17451;
constexpr std::uint32_t kExportDate = 17452;
constexpr std::uint32_t kFileName = 17453;
constexpr std::uint32_t kSlidePages = 17454;
constexpr std::uint32_t kSlideLine = 17455;
constexpr std::uint32_t kSlideCounter = 17456;
constexpr std::uint32_t kPictures = 17457;
constexpr std::uint32_t kPictureFormat = 17458;
constexpr std::uint32_t kPictureSize = 17459;
constexpr std::uint32_t kIndexOfSlides = 17460;
constexpr std::uint32_t kThumbnailSize = 17461;
constexpr std::uint32_t kColorNames = 17462;  // 17462-17464: the colour choices 0-2
constexpr std::uint32_t kOutput = 17465;
constexpr std::uint32_t kPages = 17466;
constexpr std::uint32_t kColumns = 17467;
}  // namespace strings

/// Templates and their controls.
namespace ids {
constexpr std::uint32_t kSaveDesignTemplate = 17203;
constexpr std::uint32_t kViewDesignTemplate = 17206;
constexpr std::uint32_t kDesignPageTemplate = 17207;

constexpr int kDefaultDesignRadio = 55087;
constexpr int kSavedDesignRadio = 55088;
constexpr int kDesignList = 55089;
constexpr int kSaveDesignName = 55132;
constexpr int kDeleteDesign = 55133;
constexpr int kViewDesign = 55135;
constexpr int kSettingsTree = 55146;
}  // namespace ids

}  // namespace HtmlExportUI
