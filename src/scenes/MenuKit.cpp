/*
 * Builds the pieces every menu shares: a UI root with a gradient backdrop, a shadowed label, and a
 * button that is a face sprite, a click area and a caption child on one object. A caller runs
 * screen() first and passes the root, or anything under it, as the parent of the rest. The
 * component pointers come back so that callers can tune them further.
 */
#include "scenes/MenuKit.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widgets.h"

namespace scenes::menu {

eng::GameObject* screen(eng::Scene& s, eng::Vec4 top, eng::Vec4 bottom) {
  eng::GameObject* root = s.create("UIRoot");
  root->add<eng::UIRoot>();
  eng::GameObject* bgObj = s.create("background", root);
  auto* bg = bgObj->add<eng::Sprite>();
  bg->size = {1280, 720};
  bg->stretchWidth = true;
  bg->gradient = true;
  bg->color = top;
  bg->colorBottom = bottom;
  bg->depth = 0;
  return root;
}

eng::Label* text(eng::Scene& s, eng::GameObject* parent, const std::string& markup, eng::Vec2 pos, float px,
                 int depth) {
  eng::GameObject* o = s.create("label", parent);
  o->transform().setLocalPosition({pos.x, pos.y, 0});
  auto* l = o->add<eng::Label>();
  l->setText(markup);
  l->size = {0, 0};
  l->fontSize = px;
  l->depth = depth;
  l->effect = eng::TextEffect::Shadow;
  l->effectColor = {0, 0, 0, 0.7f};
  return l;
}

eng::Button* button(eng::Scene& s, eng::GameObject* parent, const std::string& name, const std::string& caption,
                    eng::Vec2 pos, eng::Vec2 size, eng::Vec4 color, std::function<void()> onClick, int depth) {
  eng::GameObject* o = s.create(name, parent);
  o->transform().setLocalPosition({pos.x, pos.y, 0});
  auto* face = o->add<eng::Sprite>();
  face->size = size;
  face->color = color;
  face->cornerRadius = 14.0f;
  face->depth = depth;
  auto* b = o->add<eng::Button>();
  // Face and click area each hold their own size and depth, so a later resize must change both.
  b->size = size;
  b->depth = depth;
  b->raycastTarget = true;
  b->addOnClick(std::move(onClick));
  // Heights above 70 get the larger caption; a button exactly 70 high still gets 24.
  text(s, o, caption, {0, 0}, size.y > 70 ? 30.0f : 24.0f, depth + 1);
  return b;
}

}  // namespace scenes::menu
