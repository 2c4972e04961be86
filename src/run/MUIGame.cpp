// MUIGame, scoring half: the run step, close overtakes and combos, the bonus panels, the best
// scores and the end-of-run tally. The flow half is in MUIGameFlow.cpp.
#include "run/MUIGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "car/CarMover.h"
#include "core/GameRegistry.h"
#include "core/Saver.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widgets.h"
#include "traffic/RandomCarSpawner.h"


// --- Formats -------------------------------------------------------------------------------

namespace runtext {

// The sign is taken off before grouping and put back at the end, so -1234 becomes "-1,234" and the
// sign is not counted as a digit.
std::string groupThousands(long long value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in when the digits still to come, this one included, are a multiple of three:
    // 1234567 has n = 7, so commas land at i = 1 and i = 4. Without the i > 0 test, 123456 would
    // begin with one.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string wholeOrEmpty(float value) {
  const long v = std::lround(value);
  // Testing the rounded number makes 0.4 show as empty text while 0.5 shows as "1".
  return v == 0 ? std::string() : std::to_string(v);
}

std::string fixed(float value, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  return buf;
}

std::string filled(const char* key, const std::string& value) {
  std::string s = eng::Localization::get().text(key);
  // The search resumes after the inserted value, so a value that itself holds "%1" is not expanded
  // again and the loop ends. Text without the mark comes back unchanged.
  for (size_t at = s.find("%1"); at != std::string::npos; at = s.find("%1", at + value.size()))
    s.replace(at, 2, value);
  return s;
}

std::string seconds(float value) { return filled("label_run_seconds", fixed(value, 1)); }

std::string coinWord(long long count) { return eng::Localization::get().text(count == 1 ? "label_coin" : "label_coins"); }

}  // namespace runtext

int roundHalfEven(float value) {
  // nearbyint rounds in the default mode, to nearest with ties to even.
  return static_cast<int>(std::nearbyint(value));
}

namespace {

// trunc(x * 100) / 100: the tally pays for whole hundredths.
float truncHundredths(float x) { return std::trunc(x * 100.0f) / 100.0f; }

// Widgets the scene has not set are skipped here, so callers need no null test of their own.
void setText(eng::Label* l, const std::string& text) {
  if (l) l->setText(text);
}

void setActive(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

// The opposite-lane bonus and the doubled overtake points depend on this difficulty; in any other
// one they are not paid.
bool twoWay() { return GameStateManager.difficultyMode == DifficultyMode::CIFT_YON; }

}  // namespace

// --- Run step ------------------------------------------------------------------------------

void MUIGame::fixedUpdate() {
  const float dt = eng::Time::deltaTime();
  // The HUD texts refresh every 0.15 s, not every step.
  const float t = canUpdateGUITextsTimer + dt;
  if (t > HUD_REFRESH) {
    // The flag holds for this one step, so the bonus timers in runStep and the texts in
    // refreshHudTexts are redrawn together.
    canUpdateGUITextsTimer = 0.0f;
    canUpdateGUITexts = true;
  } else {
    canUpdateGUITextsTimer = t;
    canUpdateGUITexts = false;
  }
  speed = carMover ? carMover->getSpeed() : 0.0f;
  // The speed is read before the step and the texts are drawn after it, so the HUD shows this
  // step's values. The refresh itself goes on outside RUNNING as well.
  if (GameStateManager.gameState == GameState::RUNNING) runStep(dt);
  if (canUpdateGUITexts) refreshHudTexts();
}

void MUIGame::runStep(float dt) {
  const GameMode mode = GameStateManager.gameMode;
  // Run time for the pause gate of the timed modes; it stands still while paused.
  curTime += dt;
  // Counts the change into CRASHED, so a crash lasting many steps adds one. The comparison has to
  // come before lastCarState_ is updated.
  if (GameStateManager.carState == CarState::CRASHED && lastCarState_ != CarState::CRASHED) ++crashes_;
  lastCarState_ = GameStateManager.carState;

  // Traffic ramp: each extra car waits 13 s times the current cap, up to 11 cars.
  if (activeTrafficNo <= TRAFFIC_RAMP_LAST && mode != GameMode::RELAX && mode != GameMode::POLICE) {
    activeTrafficNoTimer += dt;
    // With a cap of 5 the next car comes after 65 s, with a cap of 10 after 130 s. The timer
    // restarts at each increase, so the waits follow one another.
    if (activeTrafficNoTimer >= static_cast<float>(activeTrafficNo) * SECONDS_PER_TRAFFIC_CAR) {
      ++activeTrafficNo;
      if (randomCarSpawner) randomCarSpawner->setMaxActiveTrafficNo(activeTrafficNo);
      activeTrafficNoTimer = 0.0f;
    }
  }

  // Slow driving ends the run (not in RELAX).
  if (speed >= SLOW_SPEED) {
    // One step at 26 or faster clears the clock, so it takes more than 180 s of unbroken slow
    // driving to end the run.
    noGasPressedTimer = 0.0f;
  } else {
    noGasPressedTimer += dt;
    if (noGasPressedTimer > SLOW_DRIVING_LIMIT && mode != GameMode::RELAX) {
      noGasPressedTimer = 0.0f;
      setActive(hudPanel, false);
      playGameOverScreen();
      GameStateManager.gameState = GameState::FINISHED;
    }
  }

  // A crash with no extra life left ends an endless run.
  if (mode == GameMode::SPRINT && GameStateManager.carState == CarState::CRASHED && !GameStateManager.leftExtraLife &&
      GameStateManager.gameState == GameState::RUNNING) {
    // The RUNNING test above keeps this from starting a second game over in a step that the
    // slow-driving check has just finished.
    waitAndOver();
    GameStateManager.gameState = GameState::FINISHED;
    setActive(button_pause, false);
    exitButtonReady = false;
  }

  if (mode == GameMode::POLICE) updatePoliceChase(dt);
  if (mode != GameMode::SPRINT && mode != GameMode::TIME_ATTACK) return;

  // Speed is per hour and dt in seconds, so 100 held for 36 s adds 1.
  curMiles += speed * dt / 3600.0f;
  // At speed 100 this adds 0.1 a step and at 200 it adds 0.8; at exactly 60 it adds nothing.
  if (GameStateManager.carState != CarState::CRASHED && speed > SPEED_SCORE_ABOVE)
    curScore += speed * speed * speed * 0.000001f / 10.0f;  // once per step, whatever its length

  if (comboTimer > 0.0f) {
    // playWow refills this clock to COMBO_TIME at each overtake made at top speed, so it runs out
    // only after 4 s without another.
    comboTimer -= dt;
    if (comboTimer < 0.0f && comboIndicatorActive && restsAt(combo_panel, comboShownX())) {
      curOverTakeCombos = 0;
      deactivateComboPanel();
    }
  }

  carPosX = carMover ? carMover->getPosX() : 0.0f;

  if (mode == GameMode::SPRINT) {
    // The side flips with the traffic rule: x = 6 is beyond the centre under left-hand traffic, x
    // = -6 otherwise.
    const bool beyondCentre =
        GameStateManager.leftHandTrafficEnabled ? carPosX > OPPOSITE_LANE_X : carPosX < -OPPOSITE_LANE_X;
    karsiSeritBonusuAlabilir = speed >= TOP_SPEED && twoWay() && beyondCentre;
    if (karsiSeritBonusuAlabilir) {
      curOppositeTimer += dt;
      totalTimeAtOpposite += dt;
      // At speed 150 this is 2.5 points a step, on top of the speed score and the top-speed bonus.
      curScore += speed * speed / 9000.0f;
      if (canUpdateGUITexts) setText(opposite_text, runtext::fixed(curOppositeTimer, 1));
      // The flag and the score modifier change together, and only with the panel at rest. This
      // keeps slides from overlapping and pairs each increase with one decrease, even when the car
      // weaves across the line faster than the panel moves.
      if (!oppositeIndicatorActive && restsAt(opposite_panel, oppositeHiddenX())) {
        activateOppositePanel();
        increaseScoreModifier();
      }
    } else {
      curOppositeTimer = 0.0f;
      if (oppositeIndicatorActive && restsAt(opposite_panel, oppositeShownX())) {
        deactivateOppositePanel();
        decreaseScoreModifier();
      }
    }
  }

  // A crash ends the bonus even if the car still carries top speed in that step.
  if (speed < TOP_SPEED || GameStateManager.carState == CarState::CRASHED) {
    curTopSpeedTimer = 0.0f;
    if (topSpeedIndicatorActive && restsAt(high_speed_panel, topSpeedShownX())) {
      deactivateTopSpeedPanel();
      decreaseScoreModifier();
    }
    // A combo needs top speed: dropping below it ends the combo at once.
    curOverTakeCombos = 0;
    if (comboIndicatorActive && restsAt(combo_panel, comboShownX())) deactivateComboPanel();
  } else {
    // At speed 150 this adds 0.75 a step.
    curScore += speed * speed / 30000.0f;
    curTopSpeedTimer += dt;
    totalTimeAtTopSpeed += dt;
    if (canUpdateGUITexts) setText(high_speed_text, runtext::seconds(curTopSpeedTimer));
    if (!topSpeedIndicatorActive && restsAt(high_speed_panel, topSpeedHiddenX())) {
      activateTopSpeedPanel();
      increaseScoreModifier();
    }
  }
}

// The chase's counters: seconds with the suspect close, and each suspect neutralized (the
// moment the registry marks it DEAD). A police run also counts its distance, so that the tally
// pays for the drive and not only for the no-crash bonus.
void MUIGame::updatePoliceChase(float dt) {
  curMiles += speed * dt / 3600.0f;
  const PoliceState now = GameStateManager.policeState;
  if (now == PoliceState::DEAD && lastPoliceState_ != PoliceState::DEAD) suspectNeutralized();
  // Stored before the early return below, so a DEAD state is remembered even with no active
  // suspect and the same suspect is not paid for twice.
  lastPoliceState_ = now;
  CarMover* suspect = GameStateManager.activeAIMover.get();
  if (!suspect || !carMover || now == PoliceState::DEAD) return;
  // Only the distance along the road counts, not the sideways offset, and exactly 120 is still
  // close.
  if (std::fabs(suspect->getPosZ() - carMover->getPosZ()) <= CLOSE_CHASE_DISTANCE) {
    curCloseChaseTime += dt;
    totalCloseChaseTime += dt;
  }
}

void MUIGame::suspectNeutralized() {
  // The first suspect pays 200, each further one 100 more than the one before.
  totalMoneyFromSuspects += static_cast<int>(MONEY_PER_NEUTRALIZED_SUSPECTS +
                                             MONEY_PER_NEUTRALIZED_SUSPECTS_INCREMENT * curNumNeutralizedSuspects);
  // Raised after the payment, so the first suspect is paid with a count of 0: three suspects bring
  // 200 + 300 + 400 = 900.
  ++curNumNeutralizedSuspects;
}

void MUIGame::refreshHudTexts() {
  // The cast drops the fraction, so 1234.9 shows as "1,234".
  setText(scoreText, runtext::groupThousands(static_cast<long long>(curScore)));
  setText(speedText, runtext::wholeOrEmpty(speed));
  setText(distanceText, runtext::fixed(curMiles, 2));
}

// --- Bonus panels ----------------------------------------------------------------------------

bool MUIGame::restsAt(const eng::GameObject* panel, float x) const {
  // False while a slide is under way and for a null panel, so a bonus whose panel is not set never
  // changes the score modifier. The tolerance absorbs float error at the end of a tween.
  return panel && std::fabs(panel->transform().localPosition().x - x) <= 0.01f;
}

// The shift is added to where the panel stands now, so a slide begun halfway through another would
// end off its resting place. Callers therefore check the panel's position first.
void MUIGame::slidePanelX(eng::GameObject* panel, float by, float time, bool deactivateAfter) {
  if (!panel) return;
  if (!deactivateAfter) panel->setActive(true);
  eng::Vec3 to = panel->transform().localPosition();
  to.x += by;
  eng::TweenParams p;
  p.time = time;
  p.ease = eng::Ease::InQuad;
  // Switched off only when the tween completes, so that the panel can be seen sliding out.
  if (deactivateAfter) p.onComplete = [panel] { panel->setActive(false); };
  scene().tweens().moveLocal(panel, to, std::move(p));
}

void MUIGame::showComboPanel() {
  slidePanelX(combo_panel, BONUS_PANEL_SHIFT, 0.35f, false);
  comboIndicatorActive = true;
}

void MUIGame::deactivateComboPanel() {
  slidePanelX(combo_panel, -BONUS_PANEL_SHIFT, 0.35f, true);
  comboIndicatorActive = false;
}

void MUIGame::activateOppositePanel() {
  slidePanelX(opposite_panel, BONUS_PANEL_SHIFT, 0.25f, false);
  oppositeIndicatorActive = true;
}

void MUIGame::deactivateOppositePanel() {
  slidePanelX(opposite_panel, -BONUS_PANEL_SHIFT, 0.25f, true);
  oppositeIndicatorActive = false;
}

void MUIGame::activateTopSpeedPanel() {
  // This panel hides at the larger x, so its shifts have the opposite sign to those of the combo
  // and opposite-lane panels.
  slidePanelX(high_speed_panel, -BONUS_PANEL_SHIFT, 0.25f, false);
  topSpeedIndicatorActive = true;
}

void MUIGame::deactivateTopSpeedPanel() {
  slidePanelX(high_speed_panel, BONUS_PANEL_SHIFT, 0.25f, true);
  topSpeedIndicatorActive = false;
}

// The score turns yellow (two-way) or green (one-way) with one bonus running, green with two.
void MUIGame::increaseScoreModifier() {
  if (scoreText) {
    if (curScoreModifier == 0) scoreText->color = twoWay() ? yellow : green;
    else if (curScoreModifier == 1) scoreText->color = green;
  }
  // The colour is picked from the old count, and the count moves even without a label so that
  // increases and decreases stay matched.
  ++curScoreModifier;
}

// Undoes increaseScoreModifier step by step: from two bonuses back to the one-bonus colour, from
// one back to white.
void MUIGame::decreaseScoreModifier() {
  if (scoreText) {
    if (curScoreModifier == 2) scoreText->color = twoWay() ? yellow : green;
    else if (curScoreModifier == 1) scoreText->color = white;
  }
  --curScoreModifier;
}

// --- Close overtakes -------------------------------------------------------------------------

void MUIGame::playWow(float posX, float carSpeed) {
  const GameMode mode = GameStateManager.gameMode;
  int points = 100;
  ++curCloseOvertakes;
  int doubled = 200;

  // The top-speed clock kept by runStep decides whether this overtake joins a combo, not the speed
  // passed in. Outside a combo the overtake is worth 100, or 200 when doubled.
  if (curTopSpeedTimer > 0.0f) {
    comboTimer = COMBO_TIME;
    ++curOverTakeCombos;
    setText(combo_text, runtext::filled("label_hud_combo_count", std::to_string(curOverTakeCombos)));
    // The panel appears from the second overtake on, since a single one is not yet a combo.
    if (curOverTakeCombos > 1 && !comboIndicatorActive && restsAt(combo_panel, comboHiddenX())) showComboPanel();
    if (curOverTakeCombos <= 7) {
      // The third overtake in a row pays 300, the seventh 700.
      points = curOverTakeCombos * 100;
    } else {
      // Long combos are capped by how far above top speed the car is.
      const float cap = std::floor(carSpeed - TOP_SPEED) * 18.0f + 700.0f;
      // The tenth overtake at speed 110.6 has a cap of 10 x 18 + 700 = 880 and pays that; at 120
      // the cap is 1060, so it pays its full 1000.
      points = static_cast<int>(std::min(static_cast<float>(curOverTakeCombos) * 100.0f, cap));
    }
    doubled = 2 * points;
  }

  eng::Vec4 color = wowYellow;
  // The four labels take turns, so quick overtakes can rise side by side; a fifth reuses the first
  // label.
  const int labelNo = curWowTextNo % 4;
  ++curWowTextNo;
  const bool oppositeSide = GameStateManager.leftHandTrafficEnabled ? carPosX > OPPOSITE_SIDE_X : carPosX < -OPPOSITE_SIDE_X;
  if (twoWay() && mode != GameMode::DAILY && oppositeSide) {
    color = green;
    points = doubled;
  }
  // A DAILY run still counts the overtake and its combo but gets no label and no points.
  if (mode != GameMode::DAILY) {
    playWowLabel(labelNo, "+" + std::to_string(points), color, posX, -80.0f);
    curScore += static_cast<float>(points);
  }
  // Two close overtakes within 0.15 s.
  if (isWowing && mode != GameMode::DAILY) {
    curScore += static_cast<float>(DOUBLE_WOW_BONUS);
    // The label is placed midway between the two overtakes.
    playWowLabel(4, "+2000", green, (curWowingPosX + posX) / 2.0f, -20.0f);
  }
  // Has to follow the double test: it sets isWowing, and ahead of the test it could make a lone
  // overtake look like the second of a pair.
  startRoutine(wowStarted(posX));
}

eng::Routine MUIGame::wowStarted(float posX) {
  isWowing = true;
  curWowingPosX = posX;
  co_await eng::seconds(WOW_TIME);
  isWowing = false;
}

void MUIGame::breakCombo() {
  // The panel must be fully out. The test is one-sided because the hidden place lies at a smaller
  // x, so a panel still sliding in is left alone.
  if (comboIndicatorActive && combo_panel && combo_panel->transform().localPosition().x > comboShownX() - 0.01f) {
    curOverTakeCombos = 0;
    comboTimer = 0.0f;
    deactivateComboPanel();
  }
}

// Index 4 is the double-wow label.
void MUIGame::playWowLabel(int index, const std::string& text, eng::Vec4 color, float x, float startY) {
  eng::Label* l = index < 4 ? wowTexts[static_cast<size_t>(index)] : wowDouble;
  if (!l) return;
  l->setText(text);
  l->color = color;
  // The previous flight left the label faded, so its alpha has to be restored.
  l->alpha = 1.0f;
  l->transform().setLocalPosition({x, startY, 0.0f});
  // Overwriting the entry restarts the flight of a label that was still rising.
  wowMotion_[static_cast<size_t>(index)] = {true, startY};
}

// A wow label rises 80 units while it fades, then parks off screen.
void MUIGame::moveWowLabels(float dt) {
  for (size_t i = 0; i < wowMotion_.size(); ++i) {
    WowMotion& m = wowMotion_[i];
    if (!m.moving) continue;
    eng::Label* l = i < 4 ? wowTexts[i] : wowDouble;
    if (!l) {
      m.moving = false;
      continue;
    }
    eng::Vec3 p = l->transform().localPosition();
    p.y += 75.0f * dt;
    l->alpha = std::max(0.0f, l->alpha - 0.9f * dt);
    // Stops within 2 units of the goal: 78 units at 75 a second take about 1.04 s, by which time
    // alpha is down to about 0.06.
    if (m.startY + 80.0f - p.y < 2.0f) {
      p.x = 5000.0f;
      m.moving = false;
    }
    l->transform().setLocalPosition(p);
  }
}

// --- Best score and tally -----------------------------------------------------------------

void MUIGame::setNewScore() {
  if (GameStateManager.gameMode != GameMode::RELAX) startTally();
  if (GameStateManager.gameMode != GameMode::SPRINT) return;
  paused = true;
  // The tally started above goes on through this freeze because it counts in real time.
  eng::Time::setTimeScale(eng::Time::kPausedScale);
  exitButtonReady = true;
  const float score = static_cast<float>(finalizedScore);
  // Two-way and one-way runs keep separate bests, and an equal score does not overwrite the old
  // one.
  if (twoWay()) {
    if (score > Saver::getBestExtremeScoreNormal()) Saver::setBestExtremeScoreNormal(score);
  } else {
    if (score > Saver::getBestSprintScoreNormal()) Saver::setBestSprintScoreNormal(score);
  }
}

// Reaches the same tally without touching the best scores or pausing the game.
void MUIGame::Finish() { startTally(); }

void MUIGame::startTally() {
  // One tally per game over, so the run is banked exactly once.
  if (tallyStarted_) return;
  // Set before the routine starts, so setNewScore and Finish may both be called and still produce
  // one tally.
  tallyStarted_ = true;
  startRoutine(tally());
}

// Larger amounts count for longer, up to 2 s: 600 coins take 1 s. A result of 0 tells countRow to
// skip the count-up.
float MUIGame::CoinTime(int money) {
  if (money == 0) return 0.0f;
  if (money < 0) return 2.0f;
  if (money <= 100) return 0.25f;
  if (money <= 500) return 0.5f;
  if (money <= 1000) return 1.0f;
  if (money <= 2000) return 1.5f;
  return 2.0f;
}

// An amount of 150 with a multiplier of 2 reads "2 x 150"; the product is left to the total label.
std::string MUIGame::earnedText(float amount) const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.0f x %.0f", static_cast<double>(_multiplier), static_cast<double>(amount));
  return buf;
}

// All amounts, totalMoney included, are settled before the first row is shown, because the last
// row counts towards the final total. Then the rows play one after another, and the coins are
// saved at the end.
eng::Routine MUIGame::tally() {
  const GameMode mode = GameStateManager.gameMode;
  const bool police = mode == GameMode::POLICE;
  curMiles = truncHundredths(curMiles);
  if (police) {
    totalCloseChaseTime = truncHundredths(totalCloseChaseTime);
  } else {
    totalTimeAtTopSpeed = truncHundredths(totalTimeAtTopSpeed);
    totalTimeAtOpposite = truncHundredths(totalTimeAtOpposite);
  }

  // A distance of 2.34 pays 2.34 x 163.68 = 383.01, which rounds to 383 coins.
  const int miles = roundHalfEven(curMiles * MONEY_PER_MILES);
  int overtakes = 0, top = 0, opposite = 0, chase = 0;
  if (police) {
    chase = roundHalfEven(totalCloseChaseTime * MONEY_PER_CLOSE_CHASE);
    totalMoney += miles + totalMoneyFromSuspects + chase;
    if (!GameStateManager.crashedOnce) totalMoney += static_cast<int>(MONEY_NO_CRASH_BONUS);
  } else {
    overtakes = roundHalfEven(static_cast<float>(curCloseOvertakes) * MONEY_PER_OVERTAKE);
    top = roundHalfEven(totalTimeAtTopSpeed * MONEY_PER_SPEED);
    opposite = roundHalfEven(totalTimeAtOpposite * MONEY_PER_OPPOSITE);
    // Opposite-lane pay is added only in two-way runs, matching the row that is counted only
    // there.
    if (mode != GameMode::DAILY) totalMoney += miles + overtakes + top + (twoWay() ? opposite : 0);
  }
  // The multiplier is applied to the whole sum once; the row amounts stay unmultiplied.
  totalMoney = roundHalfEven(static_cast<float>(totalMoney) * _multiplier);

  setText(value_miles_driven, runtext::fixed(curMiles, 2));
  if (police) {
    setText(value_neutralized_suspects, runtext::fixed(static_cast<float>(curNumNeutralizedSuspects), 0));
    setText(value_close_chase_time, runtext::fixed(totalCloseChaseTime, 1));
  } else {
    setText(value_close_overtakes, runtext::fixed(static_cast<float>(curCloseOvertakes), 0));
    setText(value_time_at_top_speed, runtext::seconds(totalTimeAtTopSpeed));
    if (twoWay()) setText(value_time_at_opposite_direction, runtext::fixed(totalTimeAtOpposite, 1));
  }

  co_await countRow(gover_miles_driven, value_earned_miles_driven, miles, 0, true, false);
  if (police) {
    // Each later row is given the sum of the rows before it, so the total label carries on where
    // it stopped: after 383 coins for distance this row starts from 766.
    co_await countRow(gover_neutralized_suspects, value_earned_neutralized_suspects, totalMoneyFromSuspects, miles,
                      false, false);
    co_await countRow(gover_close_chase_time, value_earned_close_chase_time, chase, miles + totalMoneyFromSuspects,
                      false, false);
    setActive(gover_no_crash_bonus, true);
    if (!GameStateManager.crashedOnce) co_await countNoCrashBonus(miles + totalMoneyFromSuspects + chase);
  } else {
    co_await countRow(gover_close_overtakes, value_earned_close_overtakes, overtakes, miles, false, false);
    co_await countRow(gover_time_at_top_speed, value_earned_time_at_top_speed, top, miles + overtakes, false, false);
    // The row is shown in one-way runs too; only its count is left out.
    setActive(gover_time_at_opposite, true);
    if (twoWay())
      co_await countRow(gover_time_at_opposite, value_earned_time_at_opposite_direction, opposite,
                        miles + overtakes + top, false, true);
  }
  co_await eng::realSeconds(0.35);

  // totalMoney already includes the multiplier, so it is saved as it stands.
  Saver::increaseTotalMoney(totalMoney);
  banked_ = true;
  coinsBanked_ = totalMoney;
  setText(value_total_money, std::to_string(totalMoney));
  TotalMoneyComplete();
}

// Counts one row up in real time: its earned label from 0 to the amount, the total label from
// twice the rows before to twice the rows so far (or to the run total for the last row).
eng::Routine MUIGame::countRow(eng::GameObject* row, eng::Label* earned, int amount, int before, bool first,
                               bool blendToTotal) {
  setActive(row, true);
  const float time = CoinTime(amount);
  // A row worth nothing shows its amount and waits briefly, with no coin sound. The first row also
  // writes the total label, which no earlier row has filled.
  if (time == 0.0f) {
    setText(earned, earnedText(static_cast<float>(amount)));
    if (first) setText(value_total_money, std::to_string(amount));
    co_await eng::realSeconds(0.2);
    co_return;
  }
  if (soundManager) soundManager->playGUICoin();
  // The 2 is fixed here, so the running total agrees with totalMoney only while _multiplier is 2.
  const float from = static_cast<float>(2 * before);
  const float to = blendToTotal ? static_cast<float>(totalMoney) : static_cast<float>(2 * (before + amount));
  // Capturing by reference holds across the awaits below because the lambda and all it refers to
  // live as long as this routine's frame.
  auto show = [&](float f) {
    setText(earned, earnedText(static_cast<float>(amount) * f));
    setText(value_total_money, runtext::fixed(from + (to - from) * f, 0));
  };
  // The blend is full 0.02 s before the row's time is up, so its last frames show the amount.
  float elapsed = 0.0f;
  while (elapsed < time) {
    show(std::clamp(elapsed / (time - 0.02f), 0.0f, 1.0f));
    co_await eng::nextFrame();
    // Unscaled time is needed because the game may be frozen while the tally runs, and scaled time
    // would then hardly move the count.
    elapsed += eng::Time::unscaledDeltaTime();
  }
  show(1.0f);  // a slow last frame must not leave the row short
  if (soundManager) soundManager->stopGUICoin();
  // The row that blends to the total skips this pause; tally has its own wait after the last row.
  if (!blendToTotal) co_await eng::realSeconds(0.3);
}

eng::Routine MUIGame::countNoCrashBonus(int before) {
  if (soundManager) soundManager->playGUICoin();
  const float bonus = MONEY_NO_CRASH_BONUS;
  const float from = static_cast<float>(2 * before);
  // Ends on the final total, as the last count of a crash-free chase: with 900 coins before it and
  // a multiplier of 2, it runs from 1800 to 2300.
  const float to = static_cast<float>(totalMoney);
  auto show = [&](float f) {
    setText(value_earned_no_crash_bonus, earnedText(bonus * f));
    setText(value_total_money, runtext::fixed(from + (to - from) * f, 0));
  };
  float elapsed = 0.0f;
  // The count takes half a second whatever the bonus is, and is full at 0.48 s so that the last
  // frames show the end value.
  while (elapsed < 0.5f) {
    show(std::clamp(elapsed / 0.48f, 0.0f, 1.0f));
    co_await eng::nextFrame();
    elapsed += eng::Time::unscaledDeltaTime();
  }
  show(1.0f);
  if (soundManager) soundManager->stopGUICoin();
}

void MUIGame::resetRunStats() {
  // curScore is static and outlives the scene, so without this a new run would start with the
  // previous run's score.
  curScore = 0.0f;
  curMiles = 0.0f;
  curNumNeutralizedSuspects = 0;
  curCloseOvertakes = 0;
  curCloseChaseTime = 0.0f;
  totalCloseChaseTime = 0.0f;
  totalTimeAtTopSpeed = 0.0f;
  totalTimeAtOpposite = 0.0f;
  curOverTakeCombos = 0;
  curOppositeTimer = 0.0f;
  curTopSpeedTimer = 0.0f;
  _multiplier = 2.0f;
  // The ramp starts from the spawner's own cap. Without a spawner it starts at 0, where the first
  // wait is 0 s.
  activeTrafficNo = randomCarSpawner ? randomCarSpawner->MaxActiveTrafficNo() : 0;
  activeTrafficNoTimer = 0.0f;
  // Taking the current states as the last seen ones keeps the first step from counting a CRASHED
  // or DEAD state left in the registry as a new event.
  lastCarState_ = GameStateManager.carState;
  lastPoliceState_ = GameStateManager.policeState;
}

RunStats MUIGame::runStats() const {
  RunStats s;
  s.distance = curMiles;
  s.score = curScore;
  s.closeOvertakes = curCloseOvertakes;
  s.crashes = crashes_;
  // Stays 0 until tally has saved the coins, so a run cut short before that reports none.
  s.coinsBanked = coinsBanked_;
  s.over = gameOverStarted_;
  return s;
}
