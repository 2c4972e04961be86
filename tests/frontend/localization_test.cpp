// The label languages: the choice from the saved setting or the system locale, the label
// operations, the table's completeness and every keyed label fitting its box in every language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/Cli.h"
#include "assets/EmbeddedData.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "frontend/LocalizeAtlas.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Markup.h"
#include "platform/ui/Widgets.h"
#include "scenes/CarPrefabs.h"
#include "scenes/Content.h"
#include "scenes/GarageScene.h"
#include "scenes/RunHud.h"

namespace {

// Checks the choice of label language, the filling of placeholders and the embedded text table
// itself. The fixture swaps in an empty in-memory store and loads the embedded table in English,
// then puts the old store back and reloads the table, because the store, table and language are
// shared by the whole process. The completeness and glyph tests both walk the keys from
// keysUsedInCode, which joins the label operations' own list with literals found in the source
// tree. The fit test builds each screen in its own engine through expectKeyedLabelsFit.
class LocalizationTest : public ::testing::Test {
 protected:
  LocalizationTest() {
    previous_ = &eng::Prefs::get();
    eng::Prefs::set(&store);
    eng::Localization::get().loadFromString(assets::localizationJson());
    eng::Localization::get().setLanguage("English");
  }
  ~LocalizationTest() override {
    // The installed pointer leads to the member store, which is destroyed right after this body,
    // so the earlier store has to be back by then.
    eng::Prefs::set(previous_);
    // A test may have replaced the whole table, as the placeholder test does, so resetting the
    // language alone would not be enough.
    eng::Localization::get().loadFromString(assets::localizationJson());
    eng::Localization::get().setLanguage("English");
  }
  eng::MemoryPrefStore store;

 private:
  eng::PrefStore* previous_ = nullptr;
};

// Sets or clears an environment variable for the test's lifetime.
class EnvVar {
 public:
  // Only the pointer to the name is kept, so the name must outlive this object; string literals
  // do. A null value means the variable is removed.
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string, since a later setenv or unsetenv may invalidate what
    // getenv returned.
    if (const char* v = std::getenv(name)) old_ = v;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty when the variable was not set at all, which differs from being set to an empty text; the
  // destructor unsets it in the first case only.
  std::optional<std::string> old_;
};

TEST_F(LocalizationTest, SystemLocalesMapOntoTheTwelveLanguages) {
  // Region, encoding and modifier do not matter: pt_PT and pt_BR.UTF-8 give the same language, and
  // de_AT@euro is German. Languages outside the twelve, the C and POSIX locales and an empty text
  // fall back to English. The last row is a language word instead of a code.
  const std::pair<const char*, const char*> cases[] = {
      {"pt_BR.UTF-8", "Brazilian_Portuguese"}, {"pt_PT", "Brazilian_Portuguese"}, {"de_DE.UTF-8", "German"},
      {"de_AT@euro", "German"},                {"ru_RU.KOI8-R", "Russian"},     {"tr_TR.UTF-8", "Turkish"},
      {"nl_BE", "Dutch"},                      {"fr_CA", "French"},            {"hu_HU", "Hungarian"},
      {"it_IT", "Italian"},                    {"pl_PL", "Polish"},            {"es_MX.UTF-8", "Spanish"},
      {"sv_SE", "Swedish"},                    {"en_GB.UTF-8", "English"},     {"el_GR.UTF-8", "English"},
      {"ro_RO", "English"},                    {"th_TH.UTF-8", "English"},     {"he_IL", "English"},
      {"C", "English"},                        {"C.UTF-8", "English"},         {"POSIX", "English"},
      {"", "English"},                         {"Portuguese", "Brazilian_Portuguese"},
  };
  for (const auto& [locale, language] : cases) EXPECT_EQ(LocalizeAtlas::languageForLocale(locale), language) << locale;
}

TEST_F(LocalizationTest, TheSystemLocaleIsLcAllThenLcMessagesThenLang) {
  struct Case {
    const char *all, *messages, *lang, *expected;
  };
  // A null entry leaves the variable unset. The second row shows that an empty LC_ALL counts as
  // unset too, so LC_MESSAGES decides.
  const Case cases[] = {
      {"de_DE.UTF-8", "fr_FR", "ru_RU", "de_DE.UTF-8"},
      {"", "fr_FR", "ru_RU", "fr_FR"},
      {nullptr, nullptr, "ru_RU", "ru_RU"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // All three variables are set or cleared in each round, so the locale of the machine running
    // the test cannot leak in. The guards end with the loop body, which restores the environment
    // before the next case.
    EnvVar a("LC_ALL", c.all), m("LC_MESSAGES", c.messages), l("LANG", c.lang);
    EXPECT_EQ(LocalizeAtlas::systemLocale(), c.expected);
  }
}

TEST_F(LocalizationTest, TheFirstChoiceIsSavedAndTheSavedLanguageWins) {
  // The store is empty here, so the locale decides and the result is written back as the saved
  // choice.
  LocalizeAtlas::choose("pt_BR.UTF-8");
  EXPECT_EQ(LocalizeAtlas::current(), "Brazilian_Portuguese");
  EXPECT_EQ(Saver::getLanguage(), "Brazilian_Portuguese");
  // The cloud names are static texts filled in by choose, not by reading the table.
  EXPECT_EQ(LocalizeAtlas::cloudName, "GOOGLE CLOUD");
  EXPECT_EQ(LocalizeAtlas::cloudAcc, "GOOGLE+");
  // A later change of the system language changes nothing.
  LocalizeAtlas::choose("de_DE.UTF-8");
  EXPECT_EQ(LocalizeAtlas::current(), "Brazilian_Portuguese");
  EXPECT_EQ(Saver::getLanguage(), "Brazilian_Portuguese");
  // The settings page or --lang overrides it, for good.
  EXPECT_TRUE(LocalizeAtlas::select("Russian"));
  LocalizeAtlas::choose("de_DE.UTF-8");
  EXPECT_EQ(LocalizeAtlas::current(), "Russian");
  // An unknown name is refused and leaves the saved choice as it was, which the next line
  // confirms.
  EXPECT_FALSE(LocalizeAtlas::select("Klingon"));
  EXPECT_EQ(Saver::getLanguage(), "Russian");
}

TEST_F(LocalizationTest, TheMailSubjectIsEnglishInEveryLanguageButTurkish) {
  for (const char* language : LocalizeAtlas::kLanguages) {
    // The language is set directly on the table, so nothing is written to the store during the
    // walk.
    eng::Localization::get().setLanguage(language);
    const std::string subject = LocalizeAtlas::getMailSubjectLabel();
    const std::string message = LocalizeAtlas::getTypeMessageLabel();
    // Converted to a string so that the texts are compared and not the two pointers.
    if (std::string(language) == "Turkish") {
      EXPECT_EQ(subject, eng::Localization::get().text("label_mail_subject"));
      // Without this the equality above would also hold if the Turkish entry merely repeated the
      // English text.
      EXPECT_NE(subject, "Suggestion/Bug Report from user:");
      EXPECT_EQ(message, eng::Localization::get().text("label_type_message"));
    } else {
      EXPECT_EQ(subject, "Suggestion/Bug Report from user:") << language;
      EXPECT_EQ(message, "Type your message here in English please") << language;
    }
  }
}

TEST_F(LocalizationTest, EveryPlaceholderIsReplacedWhereverItOccurs) {
  // This replaces the entire table, so keys not listed here have no text for the rest of the test.
  ASSERT_TRUE(eng::Localization::get().loadFromString(R"({"English": {
      "label_buy_upgrade": "%1 for %2? %1 costs %2!",
      "label_need_cash": "%1 / %1",
      "label_reward": "+%1",
      "label_data_summary": "%4 %3 %2 %1 %1",
      "label_manage_cloud": "%1-%1",
      "label_google_cloud_desc": "[%1]",
      "label_upg_speed": "SPEED", "label_upg_braking": "BRAKES", "label_upg_handling": "GRIP",
      "label_high": "HI", "label_normal": "LO"}})"));
  LocalizeAtlas::choose("en_US.UTF-8");  // sets the cloud names
  // BRAKING picks label_upg_braking, which is BRAKES in this table, and 12500 is written with a
  // thousands separator. Both placeholders occur twice, so replacing just the first of each would
  // fail.
  EXPECT_EQ(LocalizeAtlas::getAreYouSureUpgradeCarLabel("BRAKING", 12500), "BRAKES for 12,500? BRAKES costs 12,500!");
  // An unknown upgrade fills %1 with the text of the empty key (which the table lacks).
  EXPECT_EQ(LocalizeAtlas::getUpgradeLabel("TURBO"), "");
  // With %1 empty, "%1 for %2? %1 costs %2!" keeps the spaces around it: one at the start and two
  // before "costs".
  EXPECT_EQ(LocalizeAtlas::getAreYouSureUpgradeCarLabel("TURBO", 5), " for 5?  costs 5!");
  EXPECT_EQ(LocalizeAtlas::getNeedMoreCashLabel(1234567), "1,234,567 / 1,234,567");
  EXPECT_EQ(LocalizeAtlas::getRewardLabel(2500), "+2500") << "the reward is a plain integer";
  // The template runs backwards, which ties each number to its argument position: %4 is the last
  // argument, 2, and %1 is the date. The 15000 stays ungrouped here, unlike the price above.
  EXPECT_EQ(LocalizeAtlas::getDataSummaryLabel("2026-01-02", 15000, 3, 2), "2 3 15000 2026-01-02 2026-01-02");
  EXPECT_EQ(LocalizeAtlas::getManageCloudLabel(), "GOOGLE CLOUD-GOOGLE CLOUD");
  EXPECT_EQ(LocalizeAtlas::getCloudDescLabel(), "[GOOGLE+]");
  EXPECT_EQ(LocalizeAtlas::getQualityLabel(0), "LO");
  EXPECT_EQ(LocalizeAtlas::getQualityLabel(2), "HI");
  // The search has to go on behind the inserted text. Scanning the value again would find %1
  // inside %1x and never finish.
  EXPECT_EQ(LocalizeAtlas::replaceAll("%1%1", "%1", "%1x"), "%1x%1x") << "a value holding the placeholder is kept";
  // The small table lacks this key, and a missing text comes back as the key itself, so the check
  // reads the mapping from mode name to key directly.
  EXPECT_EQ(LocalizeAtlas::getModeLabel("Endless (Two-Way)"), "label_endless_twoway");
  EXPECT_EQ(LocalizeAtlas::getModeLabel("Police Chase"), "label_time_trial_small");
  EXPECT_EQ(LocalizeAtlas::getCloudLabel(), "CLOUD (GOOGLE+)");
}

// Every "label_..." literal in the game's sources, and every key the label operations read.
std::set<std::string> keysUsedInCode() {
  std::set<std::string> keys;
  for (const std::string& k : LocalizeAtlas::operationKeys()) keys.insert(k);
  // Group 1 is the key without its quotes. A key joined from pieces at run time would not match,
  // so such keys have to come from operationKeys.
  const std::regex literal("\"(label_[a-z0-9_]+)\"");
  // Names of scene objects and fields that share the prefix but are no keys.
  const std::set<std::string> notKeys = {"label_top_right_money", "label_reward_info", "label_steering_type",
                                         "label_acceleration_type", "label_selected_gfx_quality", "label_language",
                                         // the garage's labels, named as its controllers' fields
                                         "label_car_cost", "label_car_name", "label_notification",
                                         "label_purchase_success", "label_try_again"};
  // The sources are read when the test runs, so the tree must still be at the path given at build
  // time; a missing directory makes the iterator throw.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(REDLINE_SOURCE_DIR) / "src")) {
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    // The regex iterators point into this string, so it needs a name and must outlive the loop
    // below.
    const std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it)
      if (!notKeys.count((*it)[1])) keys.insert((*it)[1]);
  }
  return keys;
}

TEST_F(LocalizationTest, EveryKeyTheCodeUsesIsInEveryLanguage) {
  const eng::Localization& loc = eng::Localization::get();
  const std::vector<std::string> names = loc.languages();
  const std::set<std::string> languages(names.begin(), names.end());
  // Comparing whole sets catches both a language missing from the table and one that the code's
  // list does not know.
  EXPECT_EQ(languages, std::set<std::string>(std::begin(LocalizeAtlas::kLanguages), std::end(LocalizeAtlas::kLanguages)));
  const std::set<std::string> keys = keysUsedInCode();
  // Guards against a scan that finds next to nothing, which would let the loops below pass without
  // checking much.
  EXPECT_GT(keys.size(), 80u);
  eng::Localization probe;
  probe.loadFromString(assets::localizationJson());
  for (const char* language : LocalizeAtlas::kLanguages) {
    // Only this language: a missing text would otherwise come back in English.
    probe.setLanguage(language);
    for (const std::string& key : keys) {
      const std::string t = probe.text(key);
      // A missing entry is returned as its key, so a text equal to the key counts as missing, as
      // does an empty one.
      EXPECT_TRUE(t != key && !t.empty()) << language << " has no text for " << key;
    }
  }
}

TEST_F(LocalizationTest, TheFontDrawsEveryCharacterOfEveryLanguage) {
  const eng::Font& font = eng::Font::ui();
  ASSERT_TRUE(font.ok());
  eng::Localization probe;
  probe.loadFromString(assets::localizationJson());
  for (const char* language : LocalizeAtlas::kLanguages) {
    probe.setLanguage(language);
    for (const std::string& key : keysUsedInCode()) {
      const std::string t = probe.text(key);
      eng::MarkupReader r(t, eng::Vec4(1.0f));
      char32_t c = 0;
      eng::Vec4 color;
      while (r.next(c, color)) {
        // Line breaks and spaces draw nothing, so the font need not have a glyph for them.
        if (c == U'\n' || c == U' ') continue;
        // The cast makes the stream print a number, in hexadecimal, so that the message names the
        // code point.
        EXPECT_TRUE(font.hasGlyph(c)) << language << " " << key << " U+" << std::hex << static_cast<uint32_t>(c);
      }
    }
  }
}

void expectKeyedLabelsFit(const std::function<void(eng::Scene&)>& build, int minKeyed);

// Every keyed label of each bound screen, in every language, measured with the game's font
// against its box (virtual pixels of the 1280 x 720 layout).
TEST_F(LocalizationTest, EveryKeyedLabelOfTheBoundScreensFitsItsBoxInEveryLanguage) {
  struct Screen {
    const char* name;
    std::function<void(eng::Scene&)> build;
    int minKeyed;  // keyed labels per language, at least
  };
  const Screen screens[] = {
      {"main menu", [](eng::Scene& s) { scenes::buildMainMenu(s); }, 30},
      {"run HUD, pause, options and tally", [](eng::Scene& s) { scenes::buildRunHud(s); }, 35},
      {"mode and location select", [](eng::Scene& s) { scenes::buildModeSelect(s); }, 20},
      {"garage", [](eng::Scene& s) { scenes::buildGarage(s); }, 15},
  };
  for (const Screen& screen : screens) {
    // The checks fail inside the shared helper, so the trace is what tells which screen was being
    // measured.
    SCOPED_TRACE(screen.name);
    expectKeyedLabelsFit(screen.build, screen.minKeyed);
  }
}

void expectKeyedLabelsFit(const std::function<void(eng::Scene&)>& build, int minKeyed) {
  // A fresh registry for each screen, so that game state from the one before does not shape this
  // build.
  resetGameRegistry();
  scenes::cars::registerPlayerCars();
  eng::Engine engine;
  eng::Scene& s = engine.scene();
  s.beginBuild();
  build(s);
  s.endBuild();
  const eng::Font& font = eng::Font::ui();
  std::vector<eng::Label*> labels;
  for (const auto& o : s.objects())
    for (eng::Label* l : o->getAll<eng::Label>()) labels.push_back(l);
  int keyed = 0;
  eng::Localization& loc = eng::Localization::get();
  for (const char* language : LocalizeAtlas::kLanguages) {
    loc.setLanguage(language);
    for (eng::Label* l : labels) {
      // Labels without a key get their text some other way and are not covered by this check.
      if (l->key().empty()) continue;
      ++keyed;
      ASSERT_GT(l->size.x, 0.0f) << l->key() << " has no box";
      // The text is looked up and measured directly, so no frame has to run after a language
      // change. Wrapping uses the label's own maxWidth, and the wrapped height is checked as well.
      const eng::Vec2 m = font.measure(loc.text(l->key()), l->fontSize, l->maxWidth, l->lineSpacing);
      // Half a virtual pixel is allowed for rounding: a box 200 wide accepts a text of 200.5.
      EXPECT_LE(m.x, l->size.x + 0.5f) << language << " " << l->key() << " is too wide (" << m.x << " > " << l->size.x
                                       << ")";
      EXPECT_LE(m.y, l->size.y + 0.5f) << language << " " << l->key() << " is too tall (" << m.y << " > "
                                       << l->size.y << ")";
    }
  }
  // The counter runs over all twelve languages, so a minimum of 30 labels means at least 360 here.
  // This catches a screen that lost its keys and would otherwise pass with little measured.
  EXPECT_GE(keyed, 12 * minKeyed);
  loc.setLanguage("English");
  resetGameRegistry();
}

TEST_F(LocalizationTest, TheLangOptionTakesANameOrACode) {
  const std::pair<const char*, const char*> ok[] = {
      {"German", "German"}, {"russian", "Russian"}, {"tr", "Turkish"}, {"pt_BR.UTF-8", "Brazilian_Portuguese"},
      {"en", "English"},    {"BRAZILIAN_PORTUGUESE", "Brazilian_Portuguese"}};
  for (const auto& [arg, name] : ok) {
    // New options for each argument, so that a result from the case before cannot pass for this
    // one.
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::parseArgs({"--lang", arg}, o, error)) << arg << ": " << error;
    EXPECT_EQ(o.language, name);
  }
  // The option is stricter than the system locale: el_GR falls back to English there, but is
  // refused here together with the unknown name.
  for (const char* bad : {"Klingon", "el_GR", "th"}) {
    app::Options o;
    std::string error;
    EXPECT_FALSE(app::parseArgs({"--lang", bad}, o, error)) << bad;
    EXPECT_NE(error.find("--lang"), std::string::npos);
  }
}

}  // namespace
