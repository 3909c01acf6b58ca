/*
 * Checks the settings object against in-memory profiles and small fake collaborators. Load fills
 * in the values, taking defaults for absent keys; from then on a setter also writes its key to
 * that profile, while before Load it changes memory only. Save writes the current values to
 * whichever profile it is handed. A speller attached before Load receives the spelling values from
 * it and is asked later which languages are present, and a viewer host widens the set of commands
 * allowed in viewer mode.
 */
#include <gtest/gtest.h>

#include <map>

#include "document/CPGlobalSettings.h"
#include "platform/base/Profile.h"

namespace {

using namespace global_settings;

// Keeps what the settings push into it, so a test can read back the last value of each kind. The
// language starts at -1, which no test sets, so a different number means a push took place.
class FakeSpeller final : public ISpellerSettings {
public:
  void setPrimarySpellLanguage(std::int32_t l) override { language = l; }
  void setUseUserDictionary(bool use) override { useUser = use; }
  void setUserDictionaryName(const std::filesystem::path& p) override { dictionary = p; }
  // Only the key decides: the mapped bool is not read, so an entry {3, false} would count as
  // present too.
  bool IsSpellDictionaryPresent(std::int32_t l) override { return present.count(l) != 0; }
  // 7 differs from the 0 that a fresh profile gives without a speller, so a language of 7 can only
  // come from here.
  std::int32_t GetDefaultLang() override { return 7; }
  std::int32_t language = -1;
  bool useUser = false;
  std::filesystem::path dictionary;
  std::map<std::int32_t, bool> present;
};

TEST(GlobalSettings, FreshProfileGivesTheDefaults) {
  auto profile = base::MakeMemoryProfile();
  CPGlobalSettings s;
  EXPECT_FALSE(s.GetNewSlideDlg());  // nothing before the profile is read
  s.Load(profile.get());
  EXPECT_TRUE(s.GetNewSlideDlg());
  EXPECT_TRUE(s.GetStatusBar());
  EXPECT_TRUE(s.GetPopupMenu());
  EXPECT_TRUE(s.GetBlackSlide());
  EXPECT_TRUE(s.GetShowSlidePane());
  EXPECT_TRUE(s.GetSnapObjectToSlideSide());
  EXPECT_FALSE(s.GetDisplayGrid());
  EXPECT_FALSE(s.GetDisplayGuides());
  EXPECT_EQ(s.GetDistanceToSlideSide(), 10);
  EXPECT_EQ(s.GetLanguage(), 0);
  EXPECT_FALSE(s.GetUseOnlyMainDictionary());
  EXPECT_EQ(s.GetUserDictionary(), CPGlobalSettings::DefaultUserDictionary());
  EXPECT_EQ(s.GetUserDictionary().filename(), "USER.LEX");
  EXPECT_EQ(s.GetViewDistance(), 50);
  EXPECT_EQ(s.GetViewTolerance(), 5);
  EXPECT_EQ(s.GetShowWidth(), 0);
}

TEST(GlobalSettings, EachSetterWritesAtOnceUnderItsSection) {
  auto profile = base::MakeMemoryProfile();
  CPGlobalSettings s;
  s.SetStatusBar(false);  // before Load: memory only
  // The fallback of -1 comes back only when the key is absent, which tells "not written" apart
  // from a stored 0 or 1.
  EXPECT_EQ(profile->GetInt(kOptions, u"StatusBar", -1), -1);
  s.Load(profile.get());

  struct Case {
    void (CPGlobalSettings::*set)(bool);
    const char16_t* section;
    const char16_t* key;
  };
  // The last setter's value is false by default already, so its 0 shows that the key is in the
  // profile even when the value does not change.
  const Case cases[] = {
      {&CPGlobalSettings::SetNewSlideDlg, kOptions, u"NewSlideDlg"},
      {&CPGlobalSettings::SetStatusBar, kOptions, u"StatusBar"},
      {&CPGlobalSettings::SetPopupMenu, kOptions, u"PopupMenu"},
      {&CPGlobalSettings::SetBlackSlide, kOptions, u"BlackSlide"},
      {&CPGlobalSettings::SetShowSlidePane, kOptions, u"ShowSlidePane"},
      {&CPGlobalSettings::SetSnapObjectToSlideSide, kView, u"SnapObjectToSlideSide"},
      {&CPGlobalSettings::SetUseOnlyMainDictionary, kOptions, u"Use Only Main Dictionary"},
  };
  for (const Case& c : cases) {
    (s.*c.set)(false);
    // The failure message copies the first three UTF-16 units of the key into a narrow string; a
    // key added to the table therefore needs at least three characters.
    EXPECT_EQ(profile->GetInt(c.section, c.key, -1), 0) << std::string(c.key, c.key + 3);
  }
  s.SetDisplayGrid(true);
  s.SetDisplayGuides(true);
  EXPECT_EQ(profile->GetInt(kView, u"DisplayGrid", -1), 1);
  EXPECT_EQ(profile->GetInt(kView, u"DisplayGuides", -1), 1);
  s.SetLanguage(5);
  EXPECT_EQ(profile->GetInt(kOptions, u"Language", -1), 5);
  s.SetUserDictionary("/tmp/mine.lex");
  EXPECT_EQ(profile->GetString(kOptions, u"User Dictionary", u""), u"/tmp/mine.lex");

  // A second object sees only what reached the profile. The values differ from the defaults, so
  // none of them can pass by falling back.
  CPGlobalSettings next;
  next.Load(profile.get());
  EXPECT_FALSE(next.GetStatusBar());
  EXPECT_FALSE(next.GetSnapObjectToSlideSide());
  EXPECT_TRUE(next.GetDisplayGrid());
  EXPECT_EQ(next.GetLanguage(), 5);
  EXPECT_EQ(next.GetUserDictionary(), std::filesystem::path("/tmp/mine.lex"));
}

TEST(GlobalSettings, SaveWritesEveryValueAndNothingWithoutProfile) {
  auto profile = base::MakeMemoryProfile();
  // 25 instead of the default 10, so the value can be followed through Load and then into the
  // second profile.
  profile->WriteInt(kView, u"DistanceToSlideSide", 25);
  CPGlobalSettings s;
  s.Save(nullptr);
  s.Load(profile.get());
  EXPECT_EQ(s.GetDistanceToSlideSide(), 25);
  auto other = base::MakeMemoryProfile();
  // The other profile starts empty, so the keys found there come from this call, including
  // PopupMenu and DisplayGuides, which the test never set.
  s.Save(other.get());
  EXPECT_EQ(other->GetInt(kView, u"DistanceToSlideSide", -1), 25);
  EXPECT_EQ(other->GetInt(kOptions, u"PopupMenu", -1), 1);
  EXPECT_EQ(other->GetInt(kView, u"DisplayGuides", -1), 0);
  EXPECT_EQ(other->GetString(kOptions, u"User Dictionary", u""), CPGlobalSettings::DefaultUserDictionary().u16string());
}

TEST(GlobalSettings, SpellerFollowsTheSettings) {
  auto profile = base::MakeMemoryProfile();
  profile->WriteInt(kOptions, u"Use Only Main Dictionary", 1);
  FakeSpeller speller;
  CPGlobalSettings s;
  // Attached before Load, so the speller has its language and dictionary path as soon as the
  // profile has been read.
  s.SetSpeller(&speller);
  s.Load(profile.get());
  EXPECT_EQ(s.GetLanguage(), 7);  // unset language takes the speller's default
  EXPECT_EQ(speller.language, 7);
  EXPECT_FALSE(speller.useUser);
  EXPECT_EQ(speller.dictionary, CPGlobalSettings::DefaultUserDictionary());

  // Chosen language present; else the first present; else the chosen one.
  speller.present = {{3, true}, {9, true}};
  s.SetLanguage(9);
  EXPECT_EQ(s.GetSpellLanguage(), 9);
  s.SetLanguage(12);
  EXPECT_EQ(s.GetSpellLanguage(), 3);
  speller.present.clear();
  EXPECT_EQ(s.GetSpellLanguage(), 12);

  CPGlobalSettings none;
  EXPECT_EQ(none.GetSpellLanguage(), kLibraryDefaultLanguage);
}

TEST(GlobalSettings, ViewerModeCommands) {
  // Allows exactly one common command, so the change in the answer for 57600 below can be put down
  // to the host.
  struct Host final : IViewerModeHost {
    bool IsViewerMode() override { return true; }
    bool IsCommonIDEnabledInViewer(std::uint32_t id) override { return id == 57600; }
  } host;
  CPGlobalSettings s;
  EXPECT_FALSE(s.IsViewerMode());
  // These are enabled without a host. 40204 lies between 40201 and 40252 and is refused, so the
  // enabled ids are not one continuous range.
  for (std::uint32_t id : {17310u, 40201u, 40252u, 45041u}) EXPECT_TRUE(s.IsCommandEnabledInViewer(id)) << id;
  EXPECT_FALSE(s.IsCommandEnabledInViewer(40204));
  EXPECT_FALSE(s.IsCommandEnabledInViewer(57600));
  s.SetViewerModeHost(&host);
  EXPECT_TRUE(s.IsViewerMode());
  EXPECT_TRUE(s.IsCommandEnabledInViewer(57600));
  EXPECT_FALSE(s.IsCommandEnabledInViewer(0xFFFFFFFFu));
}

}  // namespace
