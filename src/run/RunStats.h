// What a run has earned so far, as the run controller ("MUIGame") reports it to tools such
// as the autoplay summary.
#pragma once

struct RunStats {
  float distance = 0.0f;   // distance units driven (the HUD's distance)
  float score = 0.0f;
  int closeOvertakes = 0;
  int crashes = 0;
  int coinsBanked = 0;     // banked by the end-of-run tally
  bool over = false;       // game over has started
};

class RunStatsSource {
 public:
  virtual ~RunStatsSource() = default;
  virtual RunStats runStats() const = 0;
};
