// The run controller's scoring: the run step, close overtakes and combos, best scores and the
// end-of-run tally.
#include <gtest/gtest.h>

#include <string>

#include "assets/EmbeddedData.h"
#include "platform/ui/Localization.h"
#include "run_rig.h"

namespace {


// Drives the run controller frame by frame and checks its points, labels, colours and coins
// against worked numbers. A test puts the mode in the registry, counts a run in, then either holds
// a speed or car position over some frames or calls the overtake, game-over and tally methods
// directly. The mover is disabled, so a speed stays until the test changes it. A stopped run
// scores nothing more, yet frames still move its labels, timers and tally rows. Tables that need a
// new run for each case call fresh() first; it resets the registry and empties the store, so modes
// and stored values are set after it.
class ScoringTest : public run_rig::RunRig {
 protected:
  // A run that is over as far as the run step goes (nothing more is scored), for tests that
  // set the statistics by hand.
  void startStoppedRun(GameMode mode, DifficultyMode traffic = DifficultyMode::TEK_YON) {
    // Mode and traffic go into the registry before startRun, because the controller starts in the
    // first frame of the build and finds them there.
    GameStateManager.gameMode = mode;
    GameStateManager.difficultyMode = traffic;
    startRun();
    // Set only after the countdown has reached RUNNING. From here frames add no points, so exact
    // score comparisons hold even when time passes between two overtakes.
    GameStateManager.gameState = GameState::FINISHED;
  }
  std::string text(const eng::Label* l) const { return l ? l->text() : "<none>"; }
  // A tally row made visible (its result panel may not be up in these tests).
  static bool shown(const eng::GameObject* row) { return row && row->activeSelf(); }
};

// --- Formats -------------------------------------------------------------------------------

TEST(ScoringFormat, LabelFormats) {
  // The grouping has to leave three digits alone, add a second comma at seven, and keep the minus
  // sign outside the groups.
  struct Case {
    long long value;
    const char* grouped;
  };
  for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                        Case{-4321, "-4,321"}})
    EXPECT_EQ(runtext::groupThousands(c.value), c.grouped) << c.value;
  // The speed label: whole numbers, and nothing at all for 0.
  EXPECT_EQ(runtext::wholeOrEmpty(0.0f), "");
  // The emptiness is decided after rounding: 0.4 rounds to 0 and so gives no text, just like 0
  // itself.
  EXPECT_EQ(runtext::wholeOrEmpty(0.4f), "");
  EXPECT_EQ(runtext::wholeOrEmpty(101.5f), "102");
  EXPECT_EQ(runtext::fixed(1.234f, 2), "1.23");
  EXPECT_EQ(runtext::fixed(12.34f, 1), "12.3");
  // Times at top speed carry the language's unit, coins the language's word (here English).
  eng::Localization& loc = eng::Localization::get();
  // This test has no rig to load the table, so it loads it itself. The assertion comes before any
  // language change, so a failed load leaves nothing to restore.
  ASSERT_TRUE(loc.loadFromString(assets::localizationJson()));
  const std::string language = loc.language();
  loc.setLanguage("English");
  EXPECT_EQ(runtext::seconds(4.94f), "4.9 s");
  EXPECT_EQ(runtext::seconds(0.0f), "0.0 s");
  // Only a count of exactly 1 takes the singular; 0 is plural in English.
  for (const auto& [count, word] : {std::pair{1LL, "COIN"}, std::pair{0LL, "COINS"}, std::pair{2LL, "COINS"},
                                    std::pair{268LL, "COINS"}, std::pair{3000LL, "COINS"}})
    EXPECT_EQ(runtext::coinWord(count), word) << count;
  // The number replaces the placeholder inside the localized text, so the X comes from the table
  // and not from the caller.
  EXPECT_EQ(runtext::filled("label_hud_combo_count", "12"), "12X");
  loc.setLanguage("Turkish");
  EXPECT_EQ(runtext::seconds(4.94f), "4.9 sn") << "the number format stays, the unit follows the language";
  EXPECT_EQ(runtext::coinWord(268), "JETON");
  // The language is process-wide, so the one found at the start is put back for the tests that
  // follow.
  loc.setLanguage(language);
}

// A half goes to the even neighbour: 2.5 falls to 2 while 3.5 rises to 4, and -1.5 goes to -2.
// Values that are not halves round as usual, so 2.6 gives 3.
TEST(ScoringFormat, HalvesRoundToEven) {
  struct Case {
    float value;
    int rounded;
  };
  for (const Case& c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{0.5f, 0}, Case{1234.5f, 1234}, Case{2.6f, 3},
                        Case{-1.5f, -2}})
    EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
}

// How long a tally row counts, by its coins. The upper bound of each band is inclusive: 100 coins
// still take 0.25 s and 101 take 0.5 s. Zero coins take no time, while a negative amount lands in
// the longest band, 2 s.
TEST(ScoringFormat, CoinTimeTable) {
  struct Case {
    int money;
    float seconds;
  };
  for (const Case& c : {Case{0, 0.0f}, Case{-5, 2.0f}, Case{1, 0.25f}, Case{100, 0.25f}, Case{101, 0.5f},
                        Case{500, 0.5f}, Case{501, 1.0f}, Case{1000, 1.0f}, Case{1001, 1.5f}, Case{2000, 1.5f},
                        Case{2001, 2.0f}, Case{100000, 2.0f}})
    EXPECT_EQ(MUIGame::CoinTime(c.money), c.seconds) << c.money;
}

// --- Run step ---------------------------------------------------------------------------------

TEST_F(ScoringTest, SpeedThresholds) {
  GameStateManager.gameMode = GameMode::TIME_ATTACK;  // no opposite lane to muddle the score
  startRun();
  // For each speed: whether the cubic speed points are paid, whether the top-speed bonus runs, and
  // whether the slow-driving clock is set back to zero.
  struct Case {
    float speed;
    bool speedScore, topSpeed, slowClockReset;
  };
  // The cases stand on both sides of each bound. Speed points need more than 60, top speed starts
  // at exactly 100, and the slow clock is reset from exactly 26 upwards.
  for (const Case& c : {Case{60.0f, false, false, true}, Case{60.5f, true, false, true},
                        Case{99.9f, true, false, true}, Case{100.0f, true, true, true}, Case{26.0f, false, false, true},
                        Case{25.9f, false, false, false}}) {
    MUIGame::curScore = 0.0f;
    mui->curTopSpeedTimer = 0.0f;
    // A start of 5 makes both outcomes visible: a reset gives 0, and one more slow frame gives 5 +
    // 0.02 = 5.02.
    mui->noGasPressedTimer = 5.0f;
    setSpeed(c.speed);
    frames(1);
    const float v = c.speed;
    // The points of a single 0.02 s frame. At 100 the cubic part is 1,000,000 x 0.000001 / 10 =
    // 0.1 and the top-speed part 10,000 / 30,000 = 0.333, together 0.433. At 60.5 only the cubic
    // part counts, about 0.022.
    float expected = c.speedScore ? v * v * v * 0.000001f / 10.0f : 0.0f;
    if (c.topSpeed) expected += v * v / 30000.0f;
    EXPECT_NEAR(MUIGame::curScore, expected, 1e-4f) << c.speed;
    EXPECT_EQ(mui->curTopSpeedTimer > 0.0f, c.topSpeed) << c.speed;
    if (c.slowClockReset) EXPECT_EQ(mui->noGasPressedTimer, 0.0f) << c.speed;
    else EXPECT_NEAR(mui->noGasPressedTimer, 5.02f, 1e-4f) << c.speed;
  }
}

// The cap rises with running time, not with score. Each pair of marks brackets a step: 78 s gives
// 7, 169 s gives 8 and 520 s gives 11, where it stays up to 800 s.
TEST_F(ScoringTest, TrafficCapRampsFromSixToEleven) {
  GameStateManager.gameMode = GameMode::SPRINT;
  startRun();
  ASSERT_EQ(spawner->MaxActiveTrafficNo(), 6);
  setSpeed(50.0f);  // fast enough never to end the run, too slow to score
  struct Mark {
    double at;  // seconds of running
    int cap;
  };
  double now = 0.0;
  for (const Mark& m : {Mark{77.9, 6}, Mark{78.1, 7}, Mark{168.9, 7}, Mark{169.1, 8}, Mark{519.9, 10},
                        Mark{520.1, 11}, Mark{800.0, 11}}) {
    // Marks are absolute times, so only the difference is stepped. From 77.9 to 78.1 that is 0.2
    // s, or 10 frames.
    seconds(m.at - now);
    now = m.at;
    EXPECT_EQ(spawner->MaxActiveTrafficNo(), m.cap) << "after " << m.at << " s";
    // The controller's own count and the spawner's cap have to agree, since the spawner is what
    // acts on the number.
    EXPECT_EQ(mui->activeTrafficNo, m.cap) << "after " << m.at << " s";
  }
}

// With right-hand traffic the bonus lies at negative x, with left-hand traffic at positive x. The
// bound is exclusive: a car at exactly 5.45 on the bonus side earns nothing.
TEST_F(ScoringTest, OppositeLaneFollowsTheTrafficSide) {
  struct Case {
    bool leftHand;
    float carX;
    bool bonus;
  };
  for (const Case& c : {Case{false, -6.0f, true}, Case{false, 6.0f, false}, Case{false, -5.45f, false},
                        Case{true, 6.0f, true}, Case{true, -6.0f, false}, Case{true, 5.45f, false}}) {
    // Each case needs its own run, because the opposite-lane time adds up and would carry a bonus
    // from one case into the next.
    fresh();
    GameStateManager.gameMode = GameMode::SPRINT;
    GameStateManager.difficultyMode = DifficultyMode::CIFT_YON;
    GameStateManager.leftHandTrafficEnabled = c.leftHand;
    startRun();
    // 110 is above the top-speed bound, so the car is fast enough throughout and only its position
    // decides the outcome.
    setSpeed(110.0f);
    setCarX(c.carX);
    frames(10);
    EXPECT_EQ(mui->totalTimeAtOpposite > 0.0f, c.bonus) << c.leftHand << " " << c.carX;
    EXPECT_EQ(mui->karsiSeritBonusuAlabilir, c.bonus) << c.leftHand << " " << c.carX;
  }
}

TEST_F(ScoringTest, ScoreColourFollowsTheBonuses) {
  GameStateManager.gameMode = GameMode::SPRINT;
  GameStateManager.difficultyMode = DifficultyMode::CIFT_YON;
  startRun();
  const eng::Vec4 startColour = mui->scoreText->color;
  EXPECT_EQ(startColour, mui->white);
  setSpeed(110.0f);
  frames(20);  // top speed: the panel slides in and the score turns yellow (two-way)
  EXPECT_EQ(mui->scoreText->color, mui->yellow);
  EXPECT_TRUE(active(mui->high_speed_panel));
  EXPECT_NEAR(x(mui->high_speed_panel), mui->topSpeedShownX(), 0.01f);
  setCarX(-30.0f);
  frames(20);  // and the opposite lane: green
  EXPECT_EQ(mui->scoreText->color, mui->green);
  // The modifier counts the bonuses in force: 2 with top speed and the opposite lane together, 0
  // once both are gone.
  EXPECT_EQ(mui->curScoreModifier, 2);
  setCarX(0.0f);
  frames(20);
  EXPECT_EQ(mui->scoreText->color, mui->yellow);
  // 50 is below top speed, so the panel slides back out; 20 frames are 0.4 s, enough for the slide
  // to end and the panel to be switched off.
  setSpeed(50.0f);
  frames(20);
  EXPECT_EQ(mui->scoreText->color, mui->white);
  EXPECT_EQ(mui->curScoreModifier, 0);
  EXPECT_FALSE(active(mui->high_speed_panel));
  EXPECT_NEAR(x(mui->high_speed_panel), mui->topSpeedHiddenX(), 0.01f);
}

TEST_F(ScoringTest, SlidingPanelSwitchesOnlyOnceItRests) {
  GameStateManager.gameMode = GameMode::SPRINT;
  startRun();
  setSpeed(110.0f);
  // Two frames are 0.04 s, so the slide has begun but is far from over when the speed drops.
  frames(2);  // the top-speed panel is sliding in
  ASSERT_TRUE(mui->topSpeedIndicatorActive);
  setSpeed(90.0f);
  frames(1);
  EXPECT_TRUE(mui->topSpeedIndicatorActive) << "not switched off mid-slide";
  // The modifier follows the panel's state and not the speed, so it keeps its 1 until the slide
  // has ended and the panel can switch.
  EXPECT_EQ(mui->curScoreModifier, 1);
  seconds(1.0);  // it came to rest shown, then went out
  EXPECT_FALSE(mui->topSpeedIndicatorActive);
  EXPECT_EQ(mui->curScoreModifier, 0);
  EXPECT_EQ(mui->scoreText->color, mui->white);
  EXPECT_FALSE(active(mui->high_speed_panel));
  EXPECT_NEAR(x(mui->high_speed_panel), mui->topSpeedHiddenX(), 0.01f);
}

TEST_F(ScoringTest, HudTextsRefreshEveryPointFifteenSeconds) {
  GameStateManager.gameMode = GameMode::SPRINT;
  startRun();
  setSpeed(0.0f);
  // The fraction .7 shows that the score label cuts off rather than rounds: 12345.7 reads 12,345.
  // A standing car adds no speed points that could change it.
  MUIGame::curScore = 12345.7f;
  frames(8);  // more than 0.15 s: the gate has opened at least once
  EXPECT_EQ(mui->scoreText->text(), "12,345");
  EXPECT_EQ(mui->speedText->text(), "");
  EXPECT_EQ(mui->distanceText->text(), "0.00");
}

// The top-speed panel counts the seconds held at top speed, and says they are seconds.
TEST_F(ScoringTest, TopSpeedPanelShowsSecondsAtTopSpeed) {
  GameStateManager.gameMode = GameMode::SPRINT;
  startRun();
  setSpeed(120.0f);
  seconds(2.0);
  // The label is refreshed every 0.15 s, so it may trail the timer by that much.
  const std::string shown = mui->high_speed_text->text();
  // The length is asserted first because size() - 2 would wrap around on a shorter text and substr
  // would throw.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 2), " s") << shown;
  // stof stops at the space before the unit. The tolerance of 0.2 covers the 0.15 s refresh and up
  // to 0.05 from showing one decimal.
  EXPECT_NEAR(std::stof(shown), mui->curTopSpeedTimer, 0.2f) << shown;
  EXPECT_GT(mui->curTopSpeedTimer, 1.5f);
}

// --- Close overtakes ---------------------------------------------------------------------------

TEST_F(ScoringTest, LongCombosAreCappedBySpeed) {
  // The points column holds the doubled value where the opposite lane pays: 1436 is 2 x 718. The
  // green column goes with it, as the label's colour tells the player of the doubling.
  struct Case {
    DifficultyMode traffic;
    bool leftHand;
    float carX;
    int points;
    bool green;
  };
  // One-way traffic never doubles here, even at x = -6. Two-way overtakes double nearer the middle
  // than the run step's 5.45: 1.5 is enough with left-hand traffic, while -1 is not with
  // right-hand traffic.
  for (const Case& c : {Case{DifficultyMode::TEK_YON, false, -6.0f, 718, false},
                        Case{DifficultyMode::CIFT_YON, false, -6.0f, 1436, true},
                        Case{DifficultyMode::CIFT_YON, false, 6.0f, 718, false},
                        Case{DifficultyMode::CIFT_YON, false, -1.0f, 718, false},
                        Case{DifficultyMode::CIFT_YON, true, 1.5f, 1436, true}}) {
    fresh();
    GameStateManager.leftHandTrafficEnabled = c.leftHand;
    startStoppedRun(GameMode::SPRINT, c.traffic);
    // Combos grow only during top speed, so the timer is made positive by hand; the run is stopped
    // and would not advance it.
    mui->curTopSpeedTimer = 1.0f;
    mui->curOverTakeCombos = 7;
    mui->carPosX = c.carX;
    MUIGame::curScore = 0.0f;
    // The eighth overtake would be worth 8 x 100 = 800, but at 101.5 the speed cap is 1 x 18 + 700
    // = 718, and the smaller one is paid. The first argument is the x at which the label appears.
    mui->playWow(40.0f, 101.5f);  // the eighth: min(800, floor(1.5) x 18 + 700)
    EXPECT_EQ(MUIGame::curScore, static_cast<float>(c.points)) << c.carX;
    EXPECT_EQ(mui->curOverTakeCombos, 8);
    EXPECT_EQ(mui->combo_text->text(), "8X");
    const eng::Label* label = mui->wowTexts[0];
    EXPECT_EQ(label->text(), "+" + std::to_string(c.points));
    EXPECT_EQ(label->color, c.green ? mui->green : mui->wowYellow);
    EXPECT_EQ(label->transform().localPosition(), eng::Vec3(40.0f, -80.0f, 0.0f));
  }
}

TEST_F(ScoringTest, ComboPanelShowsFromTheSecondOvertake) {
  GameStateManager.gameMode = GameMode::SPRINT;
  startRun();
  setSpeed(110.0f);
  frames(20);
  // The combo depends on this timer; at zero the second overtake would be worth 100 again and the
  // panel would stay away.
  ASSERT_GT(mui->curTopSpeedTimer, 0.0f);
  MUIGame::curScore = 0.0f;
  mui->playWow(0.0f, 110.0f);
  EXPECT_EQ(MUIGame::curScore, 100.0f);
  frames(20);
  EXPECT_FALSE(active(mui->combo_panel)) << "a combo of 1 shows no panel";
  // The frames just stepped at 110 have added running points, so the score is cleared to leave the
  // overtake's 200 alone. No frame runs before the check.
  MUIGame::curScore = 0.0f;
  mui->playWow(0.0f, 110.0f);
  EXPECT_EQ(MUIGame::curScore, 200.0f);
  EXPECT_EQ(mui->combo_text->text(), "2X");
  EXPECT_TRUE(mui->comboIndicatorActive);
  frames(20);  // 0.4 s: the slide is over
  EXPECT_TRUE(active(mui->combo_panel));
  EXPECT_NEAR(x(mui->combo_panel), mui->comboShownX(), 0.01f);

  // Leaving top speed ends the combo at once, though its 4 s have not run out.
  setSpeed(90.0f);
  frames(1);
  EXPECT_EQ(mui->curOverTakeCombos, 0);
  // The timer still being positive shows that the speed ended the combo and not the timeout.
  EXPECT_GT(mui->comboTimer, 0.0f);
  frames(20);
  EXPECT_FALSE(active(mui->combo_panel));
}

// The speed stays at 110 so that only the timeout can end the combo. It survives 3.9 s and is gone
// at 4.1 s, on either side of the 4 s limit.
TEST_F(ScoringTest, ComboLapsesAfterFourSeconds) {
  GameStateManager.gameMode = GameMode::SPRINT;
  startRun();
  setSpeed(110.0f);
  frames(20);
  mui->playWow(0.0f, 110.0f);
  mui->playWow(0.0f, 110.0f);
  seconds(3.9);
  EXPECT_EQ(mui->curOverTakeCombos, 2);
  seconds(0.2);
  EXPECT_EQ(mui->curOverTakeCombos, 0);
  EXPECT_FALSE(mui->comboIndicatorActive);
}

// A break is ignored while the panel is still sliding in. After 20 frames, 0.4 s, it is at rest,
// and the same call clears the count, the timer and the indicator.
TEST_F(ScoringTest, BreakComboOnlyWhenThePanelIsIn) {
  GameStateManager.gameMode = GameMode::SPRINT;
  startRun();
  setSpeed(110.0f);
  frames(20);
  mui->playWow(0.0f, 110.0f);
  mui->playWow(0.0f, 110.0f);
  mui->breakCombo();  // still sliding in: nothing happens
  EXPECT_EQ(mui->curOverTakeCombos, 2);
  frames(20);
  mui->breakCombo();
  EXPECT_EQ(mui->curOverTakeCombos, 0);
  EXPECT_EQ(mui->comboTimer, 0.0f);
  EXPECT_FALSE(mui->comboIndicatorActive);
}

// At speed 80 with no top-speed time there is no combo, so each overtake is worth a plain 100 and
// the extra 2000 stands out.
TEST_F(ScoringTest, DoubleWowGoesToTheSecondOfTwoQuickOvertakes) {
  startStoppedRun(GameMode::SPRINT);
  MUIGame::curScore = 0.0f;
  mui->playWow(-100.0f, 80.0f);
  EXPECT_EQ(MUIGame::curScore, 100.0f);
  seconds(0.1);
  mui->playWow(60.0f, 80.0f);
  EXPECT_EQ(MUIGame::curScore, 100.0f + 100.0f + 2000.0f);
  EXPECT_EQ(mui->wowDouble->text(), "+2000");
  EXPECT_EQ(mui->wowDouble->color, mui->green);
  // The x of -20 is the midpoint of the two overtakes at -100 and 60.
  EXPECT_EQ(mui->wowDouble->transform().localPosition(), eng::Vec3(-20.0f, -20.0f, 0.0f));
  seconds(0.1);  // 0.2 s after the first: its 0.15 s are over, whatever the second started
  mui->playWow(0.0f, 80.0f);
  // The third comes just 0.1 s after the second but earns only 100: 2200 + 100 = 2300. The second
  // overtake opened no new window.
  EXPECT_EQ(MUIGame::curScore, 2300.0f);
  EXPECT_EQ(mui->curCloseOvertakes, 3);
}

// The set-up would pay double in another mode, with two-way traffic and the car at x = -6, yet the
// daily mode only raises the overtake count and leaves the label empty.
TEST_F(ScoringTest, DailyCountsOvertakesWithoutPoints) {
  startStoppedRun(GameMode::DAILY, DifficultyMode::CIFT_YON);
  MUIGame::curScore = 0.0f;
  mui->carPosX = -6.0f;
  mui->playWow(0.0f, 120.0f);
  mui->playWow(0.0f, 120.0f);
  EXPECT_EQ(mui->curCloseOvertakes, 2);
  EXPECT_EQ(MUIGame::curScore, 0.0f);
  EXPECT_EQ(mui->wowTexts[0]->text(), "");
}

TEST_F(ScoringTest, WowLabelRisesFadesAndParks) {
  startStoppedRun(GameMode::SPRINT);
  mui->playWow(30.0f, 80.0f);
  eng::Label* l = mui->wowTexts[0];
  seconds(0.5);
  // The label climbs 75 units a second from -80, so half a second later it is at -42.5. Its alpha
  // loses 0.9 a second and is then 0.55.
  EXPECT_NEAR(l->transform().localPosition().y, -80.0f + 75.0f * 0.5f, 0.5f);
  EXPECT_NEAR(l->alpha, 1.0f - 0.9f * 0.5f, 0.02f);
  seconds(1.0);
  // A finished label is moved far to the side at x = 5000.
  EXPECT_EQ(l->transform().localPosition().x, 5000.0f);
  // The next overtake uses the next of the four labels.
  mui->playWow(10.0f, 80.0f);
  EXPECT_EQ(mui->wowTexts[1]->transform().localPosition().x, 10.0f);
}

// --- Best scores ------------------------------------------------------------------------------

TEST_F(ScoringTest, BestScoreKeepsOnlyABetterOne) {
  // A best score is compared and stored as the rounded score, so 500.4 does not beat 500, while
  // 500.6 is stored as 501.
  struct Case {
    DifficultyMode traffic;
    float storedBest;  // < 0: none stored
    float score;
    const char* key;
    int expectWrites;
    float expectBest;
  };
  for (const Case& c : {Case{DifficultyMode::TEK_YON, -1.0f, 0.2f, "bestSprintScoreNormal", 0, 0.0f},
                        Case{DifficultyMode::TEK_YON, 500.0f, 500.4f, "bestSprintScoreNormal", 0, 500.0f},
                        Case{DifficultyMode::TEK_YON, 500.0f, 500.6f, "bestSprintScoreNormal", 1, 501.0f},
                        Case{DifficultyMode::CIFT_YON, 500.0f, 500.5f, "bestExtremeScoreNormal", 0, 500.0f},
                        Case{DifficultyMode::CIFT_YON, 500.0f, 900.0f, "bestExtremeScoreNormal", 1, 900.0f}}) {
    fresh();
    // Seeding goes through the same counting store, so the counts are cleared afterwards and only
    // the run's own writes remain.
    if (c.storedBest >= 0.0f) store.setFloat(c.key, c.storedBest);
    store.writes.clear();
    startStoppedRun(GameMode::SPRINT, c.traffic);
    MUIGame::curScore = c.score;
    mui->playGameOverScreen();
    seconds(0.5);  // the result panel is in: the best score is settled
    EXPECT_EQ(store.writes[c.key], c.expectWrites) << c.key << " " << c.score;
    EXPECT_EQ(store.getFloat(c.key), c.expectBest) << c.key << " " << c.score;
    // The sum over both keys shows that a run in one traffic mode leaves the other mode's best
    // alone.
    EXPECT_EQ(store.writes["bestSprintScoreNormal"] + store.writes["bestExtremeScoreNormal"], c.expectWrites);
  }
}

TEST_F(ScoringTest, FinalScoreRoundsHalvesToEven) {
  startStoppedRun(GameMode::SPRINT);
  MUIGame::curScore = 2.5f;
  mui->playGameOverScreen();
  EXPECT_EQ(mui->finalizedScore, 2);
  EXPECT_EQ(mui->finalScore->text(), "2");
}

// --- Tally ------------------------------------------------------------------------------------

TEST_F(ScoringTest, TallyCountsTheRowsAndBanksTheRunOnce) {
  startStoppedRun(GameMode::SPRINT);
  Saver::setTotalMoney(1000);
  mui->curMiles = 1.234f;
  mui->curCloseOvertakes = 10;
  mui->totalTimeAtTopSpeed = 12.345f;
  mui->setNewScore();
  seconds(1.0);
  EXPECT_EQ(Saver::getTotalMoney(), 1000) << "banked before the count ended";
  EXPECT_TRUE(shown(mui->gover_miles_driven));
  seconds(6.0);
  EXPECT_EQ(text(mui->value_miles_driven), "1.23");
  // A mile pays 163.68 coins. The result 201 fits the shown 1.23 miles (201.3); the full 1.234
  // would give 201.98 and round to 202.
  EXPECT_EQ(text(mui->value_earned_miles_driven), "2 x 201");
  EXPECT_EQ(text(mui->value_close_overtakes), "10");
  EXPECT_EQ(text(mui->value_earned_close_overtakes), "2 x 148");
  EXPECT_EQ(text(mui->value_time_at_top_speed), "12.3 s");
  EXPECT_EQ(text(mui->value_earned_time_at_top_speed), "2 x 98");
  // One-way: the opposite row shows but keeps its laid-out text.
  EXPECT_TRUE(shown(mui->gover_time_at_opposite));
  EXPECT_EQ(text(mui->value_earned_time_at_opposite_direction), "-");
  EXPECT_EQ(text(mui->value_time_at_opposite_direction), "-");
  EXPECT_FALSE(shown(mui->gover_no_crash_bonus));
  // The total carries the doubling that the rows display: 2 x (201 + 148 + 98) = 894. With the
  // 1000 set before, the saver ends at 1894.
  EXPECT_EQ(mui->totalMoney, 894);
  EXPECT_EQ(text(mui->value_total_money), "894");
  EXPECT_EQ(Saver::getTotalMoney(), 1894);
  EXPECT_EQ(store.writes["totalMoney"], 2) << "set by the test, then banked once";
  EXPECT_TRUE(mui->lastButtonSetPlayed);

  // Both ways into the tally are called again after it has finished, with time for a full count,
  // and neither may bank a second time.
  mui->setNewScore();
  mui->Finish();
  seconds(8.0);
  EXPECT_EQ(Saver::getTotalMoney(), 1894);
  EXPECT_EQ(mui->runStats().coinsBanked, 894);
}

// 82 coins take a row of 0.25 s, but the count is scaled to 0.23 s so that the full amount is
// shown just before the row ends.
TEST_F(ScoringTest, TallyRowReachesItsAmountTwoHundredthsEarly) {
  startStoppedRun(GameMode::TIME_ATTACK);
  mui->curMiles = 0.5f;  // 81.84 -> 82 coins: a 0.25 s row
  mui->Finish();
  EXPECT_EQ(text(mui->value_earned_miles_driven), "2 x 0");
  // Steps of 0.01 s are needed to land on 0.23 exactly; the usual 0.02 would jump from 0.22 to
  // 0.24. At 0.22 s the row shows 82 x 0.22 / 0.23 = 78.4, so 78.
  frames(22, 0.01);
  EXPECT_EQ(text(mui->value_earned_miles_driven), "2 x 78");  // 82 x 0.22 / 0.23
  frames(1, 0.01);
  EXPECT_EQ(text(mui->value_earned_miles_driven), "2 x 82");
  EXPECT_EQ(text(mui->value_total_money), "164");
}

TEST_F(ScoringTest, SlowFramesStillCountRowsInFull) {
  startStoppedRun(GameMode::SPRINT);
  mui->curMiles = 1.234f;
  mui->curCloseOvertakes = 10;
  mui->Finish();
  // At 0.1 s a frame, steps overshoot the ends of the rows, so each row has to settle on its exact
  // amount. Both together pay 2 x (201 + 148) = 698.
  seconds(6.0, 0.1);
  EXPECT_EQ(text(mui->value_earned_miles_driven), "2 x 201");
  EXPECT_EQ(text(mui->value_earned_close_overtakes), "2 x 148");
  EXPECT_EQ(text(mui->value_total_money), "698");
}

TEST_F(ScoringTest, TwoWayTallyPaysTheOppositeLane) {
  startStoppedRun(GameMode::SPRINT, DifficultyMode::CIFT_YON);
  mui->totalTimeAtOpposite = 10.0f;  // 137.46 -> 137
  mui->Finish();
  seconds(6.0);
  // This row's time is shown without a unit, unlike the top-speed row.
  EXPECT_EQ(text(mui->value_time_at_opposite_direction), "10.0");
  EXPECT_EQ(text(mui->value_earned_time_at_opposite_direction), "2 x 137");
  EXPECT_EQ(mui->totalMoney, 274);
  EXPECT_EQ(Saver::getTotalMoney(), 274);
}

TEST_F(ScoringTest, PoliceTallyPaysTheChase) {
  struct Case {
    bool crashedOnce;
    int total;
  };
  // Only the 250 for a run without a crash differs: 2 x 734 = 1468 without one, 2 x 484 = 968 with
  // one.
  for (const Case& c : {Case{false, 2 * (164 + 200 + 120 + 250)}, Case{true, 2 * (164 + 200 + 120)}}) {
    fresh();
    startStoppedRun(GameMode::POLICE);
    GameStateManager.crashedOnce = c.crashedOnce;
    mui->curMiles = 1.0f;              // 163.68 -> 164
    mui->suspectNeutralized();         // 200
    mui->totalCloseChaseTime = 10.0f;  // 120
    mui->Finish();
    seconds(8.0);
    EXPECT_EQ(mui->totalMoney, c.total) << c.crashedOnce;
    EXPECT_EQ(Saver::getTotalMoney(), c.total);
    // The bonus row is shown in both cases; after a crash it reads 2 x 0 rather than disappearing.
    EXPECT_TRUE(shown(mui->gover_no_crash_bonus));
    EXPECT_EQ(text(mui->value_earned_no_crash_bonus), c.crashedOnce ? "2 x 0" : "2 x 250");
    EXPECT_EQ(text(mui->value_neutralized_suspects), "1");
    EXPECT_FALSE(shown(mui->gover_close_overtakes));
  }
}

// Here the counters are fed by live frames instead of by hand, with a second held mover standing
// in for the suspect.
TEST_F(ScoringTest, PoliceRunFeedsTheChaseCounters) {
  GameStateManager.gameMode = GameMode::POLICE;
  startRun();
  // A suspect close ahead.
  eng::GameObject* suspectBody = scene().create("suspect");
  auto* suspect = suspectBody->add<CarMover>();
  suspect->setEnabled(false);
  // One frame lets the new object start before it is placed and handed to the registry.
  frames(1);
  suspectBody->transform().setPosition({0.0f, 0.0f, 80.0f});
  GameStateManager.activeAIMover = eng::Weak<CarMover>(suspect);
  setSpeed(90.0f);
  seconds(2.0);
  // Two seconds at 80 units count in full; the 0.05 leaves room for a frame or two at the edges.
  EXPECT_NEAR(mui->totalCloseChaseTime, 2.0f, 0.05f);
  EXPECT_GT(mui->curMiles, 0.0f);
  suspectBody->transform().setPosition({0.0f, 0.0f, 400.0f});
  seconds(1.0);
  EXPECT_NEAR(mui->totalCloseChaseTime, 2.0f, 0.05f) << "a far suspect is no close chase";
  GameStateManager.policeState = PoliceState::DEAD;
  // Three frames pass after the suspect's end, yet the count is 1 and the reward 200, so one
  // suspect is paid once.
  frames(3);
  EXPECT_EQ(mui->curNumNeutralizedSuspects, 1);
  EXPECT_EQ(mui->totalMoneyFromSuspects, 200);
}

// A daily run plays the same row count as other modes, but its total stays 0 and the saved 300
// coins are untouched.
TEST_F(ScoringTest, DailyBanksNothing) {
  startStoppedRun(GameMode::DAILY);
  Saver::setTotalMoney(300);
  mui->curCloseOvertakes = 10;
  mui->Finish();
  seconds(6.0);
  EXPECT_EQ(text(mui->value_earned_close_overtakes), "2 x 148");  // the rows still count
  EXPECT_EQ(mui->totalMoney, 0);
  EXPECT_EQ(text(mui->value_total_money), "0");
  EXPECT_EQ(Saver::getTotalMoney(), 300);
}

}  // namespace
