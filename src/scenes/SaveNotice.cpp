/*
 * Builds one bar that outlives scene changes and polls the saver to drive it. Each update compares
 * the current problem text with the text last shown, so the label and backdrop are laid out again
 * only when it changes. While a problem lasts, the same update also flushes the saver at
 * intervals; a flush that clears the problem hides the bar on a later update.
 */
#include "scenes/SaveNotice.h"

#include "core/Saver.h"
#include "platform/core/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"

namespace scenes {

namespace {
constexpr const char* kObjectName = "SaveNotice";
constexpr int kOverEverything = 1000;  // UI root order above any scene's own roots
constexpr float kTextPx = 20.0f;
constexpr float kPadding = 12.0f;      // around the text, virtual pixels
constexpr float kY = 236.0f;           // below the top row of the run's HUD (which ends near 260)
}  // namespace

void SaveNotice::show(const std::string& problem) {
  shown_ = problem;
  bar->setActive(!problem.empty());
  if (problem.empty()) return;
  label->setText("[FFB040]Progress will not be saved:[-] " + problem);
  const eng::Vec2 text = label->printedSize();
  // Measured after the text is set: a text of 300 x 24 gets a backdrop of 324 x 36, 12 to spare at
  // each side but 6 above and below.
  backdrop->size = {text.x + 2.0f * kPadding, text.y + kPadding};
}

void SaveNotice::update() {
  const std::string& problem = Saver::saveProblem();
  if (problem != shown_) show(problem);
  if (problem.empty()) return;
  const double now = eng::Time::realtimeSinceStartup();
  // nextRetry_ starts at 0, so the first problem is retried at once.
  if (now < nextRetry_) return;
  nextRetry_ = now + kRetrySeconds;
  Saver::flush();
}

void addSaveNotice(eng::Scene& s) {
  if (eng::Application::headless() || eng::GameObject::find(kObjectName) != nullptr) return;
  eng::GameObject* root = s.create(kObjectName);
  root->add<eng::UIRoot>()->order = kOverEverything;
  eng::GameObject* bar = s.create("bar", root);
  bar->transform().setLocalPosition({0.0f, kY, 0.0f});
  auto* backdrop = bar->add<eng::Sprite>();
  backdrop->color = {0.0f, 0.0f, 0.0f, 0.7f};
  backdrop->cornerRadius = 8.0f;
  backdrop->depth = 0;
  eng::GameObject* text = s.create("label", bar);
  auto* label = text->add<eng::Label>();
  label->size = {0, 0};
  label->fontSize = kTextPx;
  label->depth = 1;
  // Sits on the root, not on the bar, so hiding the bar leaves this component's own object active.
  auto* notice = root->add<SaveNotice>();
  notice->bar = bar;
  notice->backdrop = backdrop;
  notice->label = label;
  bar->setActive(false);
  eng::GameObject::dontDestroyOnLoad(root);
}

}  // namespace scenes
