/*
 * Keeps the user's preferences as integers in memory and mirrors them to a profile. Load remembers
 * the profile it reads, and from then on each setter writes through to it; before that, setters
 * change memory only. The language and dictionary setters also forward to the speller, which has
 * to be attached before Load if it is to receive the loaded values, since attaching it later
 * pushes nothing. The viewer-mode queries combine a built-in command list with the answers of a
 * host object.
 */
#include "document/CPGlobalSettings.h"

#include <algorithm>

#include "platform/base/Folders.h"
#include "platform/base/Machine.h"
#include "platform/base/Profile.h"

using namespace global_settings;

namespace {

constexpr char16_t kNewSlideDlg[] = u"NewSlideDlg";
constexpr char16_t kStatusBar[] = u"StatusBar";
constexpr char16_t kPopupMenu[] = u"PopupMenu";
constexpr char16_t kBlackSlide[] = u"BlackSlide";
constexpr char16_t kShowSlidePane[] = u"ShowSlidePane";
constexpr char16_t kSnapObjectToSlideSide[] = u"SnapObjectToSlideSide";
constexpr char16_t kDisplayGrid[] = u"DisplayGrid";
constexpr char16_t kDisplayGuides[] = u"DisplayGuides";
constexpr char16_t kDistanceToSlideSide[] = u"DistanceToSlideSide";
constexpr char16_t kLanguage[] = u"Language";
constexpr char16_t kUseOnlyMainDictionary[] = u"Use Only Main Dictionary";
constexpr char16_t kUserDictionary[] = u"User Dictionary";

// Commands that stay enabled in viewer mode: views, panes, zoom, slide navigation, grid and guides.
constexpr std::int32_t kViewerCommands[] = {40201, 40202, 40203, 40234, 40249, 40250, 40251, 40252, 40253, 40256,
                                            40257, 40258, 40345, 40386, 40388, 42024, 42028, 45041, 17310};

}  // namespace

// The screen and locale facts are read once here, so later changes to the display are not
// followed.
CPGlobalSettings::CPGlobalSettings() : viewerCommands_(std::begin(kViewerCommands), std::end(kViewerCommands)) {
  base::IMachineFacts& machine = base::Machine();
  dpiX_ = machine.ScreenDpiX();
  dpiY_ = machine.ScreenDpiY();
  const base::Size screen = machine.ScreenSize();
  screenWidth_ = screen.cx;
  screenHeight_ = screen.cy;
  imperial_ = machine.Measurement() == base::MeasurementSystem::Metric ? 0 : 1;
  // IsCommandEnabledInViewer uses a binary search, which needs ascending order. The table is not
  // in that order: 17310 stands last and moves to the front.
  std::sort(viewerCommands_.begin(), viewerCommands_.end());
}

CPGlobalSettings::~CPGlobalSettings() = default;

std::filesystem::path CPGlobalSettings::DefaultUserDictionary() { return base::AppDataFolder() / "USER.LEX"; }

void CPGlobalSettings::Load(base::IProfile* profile) {
  // Set before the null test, so Load(nullptr) stops later setters from writing and leaves the
  // current values as they are.
  profile_ = profile;
  if (!profile) return;
  newSlideDlg_ = profile->GetInt(kOptions, kNewSlideDlg, 1);
  statusBar_ = profile->GetInt(kOptions, kStatusBar, 1);
  popupMenu_ = profile->GetInt(kOptions, kPopupMenu, 1);
  blackSlide_ = profile->GetInt(kOptions, kBlackSlide, 1);
  showSlidePane_ = profile->GetInt(kOptions, kShowSlidePane, 1);
  snapToSlideSide_ = profile->GetInt(kView, kSnapObjectToSlideSide, 1);
  displayGrid_ = profile->GetInt(kView, kDisplayGrid, 0);
  displayGuides_ = profile->GetInt(kView, kDisplayGuides, 0);
  distanceToSlideSide_ = profile->GetInt(kView, kDistanceToSlideSide, 10);
  std::int32_t language = profile->GetInt(kOptions, kLanguage, 0);
  // 0 means that no language is chosen. If the speller's default is 3, SetLanguage below stores 3
  // in the profile too, and the next Load reads 3 directly.
  if (language == 0 && speller_) language = speller_->GetDefaultLang();
  // These three values go through their setters rather than straight into the fields, so that the
  // speller hears of them. As a side effect they are written back to the profile just read.
  SetLanguage(language);
  SetUseOnlyMainDictionary(profile->GetInt(kOptions, kUseOnlyMainDictionary, 0) != 0);
  SetUserDictionary(
      std::filesystem::path(profile->GetString(kOptions, kUserDictionary, DefaultUserDictionary().u16string())));
}

// Writes to the profile passed in, which need not be the one Load remembered. It is the only code
// here that writes the distance to the slide side, as that value has no setter. Screen facts and
// the show resolution are not saved.
void CPGlobalSettings::Save(base::IProfile* profile) const {
  if (!profile) return;
  profile->WriteInt(kOptions, kNewSlideDlg, newSlideDlg_);
  profile->WriteInt(kOptions, kStatusBar, statusBar_);
  profile->WriteInt(kOptions, kPopupMenu, popupMenu_);
  profile->WriteInt(kOptions, kBlackSlide, blackSlide_);
  profile->WriteInt(kOptions, kShowSlidePane, showSlidePane_);
  profile->WriteInt(kView, kSnapObjectToSlideSide, snapToSlideSide_);
  profile->WriteInt(kView, kDisplayGrid, displayGrid_);
  profile->WriteInt(kView, kDisplayGuides, displayGuides_);
  profile->WriteInt(kView, kDistanceToSlideSide, distanceToSlideSide_);
  profile->WriteInt(kOptions, kLanguage, language_);
  profile->WriteInt(kOptions, kUseOnlyMainDictionary, useOnlyMainDictionary_);
  profile->WriteString(kOptions, kUserDictionary, userDictionary_.u16string());
}

// The field is updated whether or not a profile is known. Boolean settings arrive converted to 0
// or 1, and an unchanged value is written again.
void CPGlobalSettings::Store(std::int32_t& field, std::int32_t value, const char16_t* section, const char16_t* key) {
  field = value;
  if (profile_) profile_->WriteInt(section, key, value);
}

void CPGlobalSettings::SetNewSlideDlg(bool value) { Store(newSlideDlg_, value, kOptions, kNewSlideDlg); }
void CPGlobalSettings::SetBlackSlide(bool value) { Store(blackSlide_, value, kOptions, kBlackSlide); }
void CPGlobalSettings::SetPopupMenu(bool value) { Store(popupMenu_, value, kOptions, kPopupMenu); }
void CPGlobalSettings::SetStatusBar(bool value) { Store(statusBar_, value, kOptions, kStatusBar); }
void CPGlobalSettings::SetShowSlidePane(bool value) { Store(showSlidePane_, value, kOptions, kShowSlidePane); }
void CPGlobalSettings::SetSnapObjectToSlideSide(bool value) {
  Store(snapToSlideSide_, value, kView, kSnapObjectToSlideSide);
}
void CPGlobalSettings::SetDisplayGrid(bool value) { Store(displayGrid_, value, kView, kDisplayGrid); }
void CPGlobalSettings::SetDisplayGuides(bool value) { Store(displayGuides_, value, kView, kDisplayGuides); }

void CPGlobalSettings::SetLanguage(std::int32_t language) {
  if (speller_) speller_->setPrimarySpellLanguage(language);
  Store(language_, language, kOptions, kLanguage);
}

void CPGlobalSettings::SetUseOnlyMainDictionary(bool value) {
  // The speller's option has the opposite sense: using only the main dictionary turns the user
  // dictionary off.
  if (speller_) speller_->setUseUserDictionary(!value);
  Store(useOnlyMainDictionary_, value, kOptions, kUseOnlyMainDictionary);
}

void CPGlobalSettings::SetUserDictionary(const std::filesystem::path& path) {
  userDictionary_ = path;
  if (speller_) speller_->setUserDictionaryName(path);
  if (profile_) profile_->WriteString(kOptions, kUserDictionary, path.u16string());
}

// Works out a usable language without changing the stored choice. With 7 chosen but only
// dictionaries 2 and 9 present, it returns 2, and GetLanguage still reports 7. Without a speller
// the library default is returned even if a language is chosen.
std::int32_t CPGlobalSettings::GetSpellLanguage() const {
  if (!speller_) return kLibraryDefaultLanguage;
  if (language_ == 0) return speller_->GetDefaultLang();
  if (speller_->IsSpellDictionaryPresent(language_)) return language_;
  for (std::int32_t l = 1; l <= 20; ++l)
    if (speller_->IsSpellDictionaryPresent(l)) return l;
  return language_;
}

// Without a host the program counts as not being in viewer mode.
bool CPGlobalSettings::IsViewerMode() const { return viewer_ && viewer_->IsViewerMode(); }

bool CPGlobalSettings::IsCommandEnabledInViewer(std::uint32_t command) const {
  // Larger ids would turn negative in the cast, so they skip the table and are left to the host.
  // The answer does not depend on whether viewer mode is on; callers ask IsViewerMode for that.
  if (command <= 0x7FFFFFFFu &&
      std::binary_search(viewerCommands_.begin(), viewerCommands_.end(), static_cast<std::int32_t>(command)))
    return true;
  return viewer_ && viewer_->IsCommonIDEnabledInViewer(command);
}

// The first call runs the constructor, so base::Machine() must be ready to answer by then.
CPGlobalSettings& GlobalSettings() {
  static CPGlobalSettings settings;
  return settings;
}
