#pragma once
// The application-wide settings: the user's preferences kept in the profile sections "Options" and
// "View", a few facts about the screen and the locale measured at construction, the slide-show
// resolution chosen while the program runs, and which commands stay enabled in viewer mode.
// Load reads the profile at start-up; from then on every setter writes its value at once, and Save
// rewrites everything at exit.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace base {
class IProfile;
}

/// The speller's settings face (the spelling engine implements it).
class ISpellerSettings {
public:
  virtual ~ISpellerSettings() = default;
  virtual void setPrimarySpellLanguage(std::int32_t language) = 0;
  virtual void setUseUserDictionary(bool use) = 0;
  virtual void setUserDictionaryName(const std::filesystem::path& path) = 0;
  /// Language numbers 1 to 20.
  virtual bool IsSpellDictionaryPresent(std::int32_t language) = 0;
  virtual std::int32_t GetDefaultLang() = 0;
};

/// What the application framework answers about viewer mode.
class IViewerModeHost {
public:
  virtual ~IViewerModeHost() = default;
  virtual bool IsViewerMode() = 0;
  virtual bool IsCommonIDEnabledInViewer(std::uint32_t command) = 0;
};

namespace global_settings {
inline constexpr char16_t kOptions[] = u"Options";
inline constexpr char16_t kView[] = u"View";
/// Suffixes of the saved pane layouts, one per editing view.
inline constexpr char16_t kNormalViewName[] = u"NormalView";
inline constexpr char16_t kMasterViewName[] = u"MasterView";
inline constexpr char16_t kSortViewName[] = u"SortView";
/// The message the slide-show window sends itself to draw from its slide cache.
inline constexpr char16_t kDrawSlideCacheMessage[] = u"DrawSlideCache";
/// The spelling language used when no speller is installed.
constexpr std::int32_t kLibraryDefaultLanguage = 1;
}  // namespace global_settings

class CPGlobalSettings {
public:
  CPGlobalSettings();
  virtual ~CPGlobalSettings();
  CPGlobalSettings(const CPGlobalSettings&) = delete;
  CPGlobalSettings& operator=(const CPGlobalSettings&) = delete;

  /// Remembers the profile and reads every value (missing ones take their defaults).
  void Load(base::IProfile* profile);
  /// Writes every value; nothing without a profile.
  void Save(base::IProfile* profile) const;

  /// The speller whose options follow the settings (not owned; null for none).
  void SetSpeller(ISpellerSettings* speller) { speller_ = speller; }
  ISpellerSettings* GetSpeller() const { return speller_; }
  void SetViewerModeHost(IViewerModeHost* host) { viewer_ = host; }

  std::int32_t GetPixelsPerInchX() const { return dpiX_; }
  std::int32_t GetPixelsPerInchY() const { return dpiY_; }
  std::int32_t GetScreenWidth() const { return screenWidth_; }
  std::int32_t GetScreenHeight() const { return screenHeight_; }
  bool IsImperial() const { return imperial_ != 0; }
  std::int32_t GetViewDistance() const { return viewDistance_; }
  std::int32_t GetViewTolerance() const { return viewTolerance_; }
  /// The slide-show resolution for this run; 0 × 0 is the screen's own. Not kept in the profile.
  std::int32_t GetShowWidth() const { return showWidth_; }
  std::int32_t GetShowHeight() const { return showHeight_; }
  void SetShowResolution(std::int32_t width, std::int32_t height) {
    showWidth_ = width;
    showHeight_ = height;
  }

  bool GetNewSlideDlg() const { return newSlideDlg_ != 0; }
  bool GetBlackSlide() const { return blackSlide_ != 0; }
  bool GetPopupMenu() const { return popupMenu_ != 0; }
  bool GetStatusBar() const { return statusBar_ != 0; }
  bool GetShowSlidePane() const { return showSlidePane_ != 0; }
  bool GetSnapObjectToSlideSide() const { return snapToSlideSide_ != 0; }
  bool GetDisplayGrid() const { return displayGrid_ != 0; }
  bool GetDisplayGuides() const { return displayGuides_ != 0; }
  std::int32_t GetDistanceToSlideSide() const { return distanceToSlideSide_; }
  bool GetUseOnlyMainDictionary() const { return useOnlyMainDictionary_ != 0; }
  std::int32_t GetLanguage() const { return language_; }
  std::filesystem::path GetUserDictionary() const { return userDictionary_; }

  void SetNewSlideDlg(bool value);
  void SetBlackSlide(bool value);
  void SetPopupMenu(bool value);
  void SetStatusBar(bool value);
  void SetShowSlidePane(bool value);
  void SetSnapObjectToSlideSide(bool value);
  void SetDisplayGrid(bool value);
  void SetDisplayGuides(bool value);
  void SetLanguage(std::int32_t language);
  void SetUseOnlyMainDictionary(bool value);
  void SetUserDictionary(const std::filesystem::path& path);

  /// The language the checker should use: the chosen one when its dictionary is present, else the
  /// first present one, else the chosen one; the speller's default when none is chosen or installed.
  std::int32_t GetSpellLanguage() const;
  bool IsViewerMode() const;
  bool IsCommandEnabledInViewer(std::uint32_t command) const;

  /// The user dictionary's default place: the application data folder + "USER.LEX".
  static std::filesystem::path DefaultUserDictionary();

private:
  /// Keeps the value and, once the profile is known, writes it at once.
  void Store(std::int32_t& field, std::int32_t value, const char16_t* section, const char16_t* key);

  std::int32_t dpiX_ = 96, dpiY_ = 96;
  std::int32_t screenWidth_ = 0, screenHeight_ = 0;
  std::int32_t imperial_ = 1;
  std::int32_t viewDistance_ = 50;
  std::int32_t viewTolerance_ = 5;
  std::int32_t showWidth_ = 0, showHeight_ = 0;
  std::int32_t newSlideDlg_ = 0;
  std::int32_t blackSlide_ = 0;
  std::int32_t popupMenu_ = 0;
  std::int32_t statusBar_ = 0;
  std::int32_t showSlidePane_ = 0;
  std::int32_t snapToSlideSide_ = 0;
  std::int32_t displayGrid_ = 0;
  std::int32_t displayGuides_ = 0;
  std::int32_t distanceToSlideSide_ = 10;
  std::int32_t useOnlyMainDictionary_ = 0;
  std::int32_t language_ = 0;
  std::filesystem::path userDictionary_;
  base::IProfile* profile_ = nullptr;
  ISpellerSettings* speller_ = nullptr;
  IViewerModeHost* viewer_ = nullptr;
  std::vector<std::int32_t> viewerCommands_;
};

/// The one settings object of the process (made on first use, destroyed at exit).
CPGlobalSettings& GlobalSettings();
