// Paint: the stored thumb places and their colours, the live preview and its Apply offer, the
// price, choosing another part or closing the panel, and the colours reaching the registry.
#include "garage_rig.h"

#include "platform/ui/UIRoot.h"

namespace {

using garage_rig::GarageRig;
using eng::Vec3;
using eng::Vec4;

// Steps shared by the paint tests. Expected colours are read from the picker itself at a given
// place, not written down as numbers, so the tests check that place, car material and registry
// agree whatever colours the picker holds.
class PaintTest : public GarageRig {
 protected:
  // Opens the paint panel and waits for its slide.
  void openPaint() {
    garage->PressedCustomizePaint();
    seconds(0.3);
    // A failed ASSERT in a helper returns from the helper only, so the calling test would still
    // run on after it.
    ASSERT_EQ(MUICarSelect::closeDialogCallback, "PressedCustomizePaintCancel");
  }
  // A finger on the picker at a place of its area (UI pixels from its centre), dragged to
  // another, then lifted.
  void drag(eng::Vec2 from, eng::Vec2 to) {
    // Adds the offset to the picker's centre, maps that UI point to the window, then flips y
    // against the viewport height: with a height of 720, a window y of 100 becomes 620.
    auto screenOf = [this](eng::Vec2 local) {
      const eng::Vec2 v = picker->uiWidget->worldRect().center() + local;
      const eng::UiViewport vp = eng::UIRoot::viewport();
      const eng::Vec2 win = vp.virtualToWindow(v);
      return eng::Vec2(win.x, vp.height - win.y);
    };
    const eng::Vec2 a = screenOf(from), b = screenOf(to);
    // Down, move and up each get a frame of their own, and all three carry finger 5 so that they
    // count as one gesture.
    input.next.push_back([a] { eng::Input::touchDown(5, a); });
    frames(1);
    input.next.push_back([b] { eng::Input::touchMove(5, b); });
    frames(1);
    input.next.push_back([b] { eng::Input::touchUp(5, b); });
    frames(1);
  }
  // Puts the thumb at the place, reads the colour and puts the thumb back, so a later check of the
  // thumb position still sees what the drag left there.
  Vec4 colourAt(Vec3 place) {
    const Vec3 keep = picker->GetThumbPosition();
    picker->thumbTrans->transform().setLocalPosition(place);
    const Vec4 c = picker->GetColor();
    picker->thumbTrans->transform().setLocalPosition(keep);
    return c;
  }
  // Compares with a small tolerance because the colours are floats. The channel number in the
  // message counts from 0.
  static void expectColour(Vec4 a, Vec4 b, const char* what) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], 1e-4f) << what << " channel " << k;
  }
};

TEST_F(PaintTest, ANeverPaintedCarShowsTheDefaultPlacesColours) {
  build();
  const Vec4 left = colourAt({-244.0f, -48.0f, 0.0f});
  const Vec4 right = colourAt({244.0f, -48.0f, 0.0f});
  // The two default places are different colours: light paint, dark glass.
  EXPECT_GT(left.r + left.g + left.b, right.r + right.g + right.b + 0.5f);
  // Body and wheel share the left default place and glass has the right one, so two colours cover
  // all three parts.
  expectColour(GameStateManager.car_color_body, left, "body");
  expectColour(GameStateManager.car_color_wheel, left, "wheel");
  expectColour(GameStateManager.car_color_glass, right, "glass");
  expectColour(garage->mat_cars_body[0]->color, left, "body material");
  expectColour(garage->mat_glass->color, right, "glass material");
  EXPECT_EQ(picker->paintType, PaintType::NONE);
  EXPECT_EQ(picker->GetThumbPosition(), Vec3(244.0f, -48.0f, 0.0f)) << "left at the glass place";
}

TEST_F(PaintTest, ADragPreviewsOnTheCarAndOffersApplyWithThePrice) {
  build();
  openPaint();
  EXPECT_TRUE(active(garage->panel_cancel_customize_paint));
  drag({0.0f, 0.0f}, {100.0f, 60.0f});
  // Read after the drag, at the place where the finger lifted. The material and the registry must
  // both show it before anything is bought.
  const Vec4 shown = colourAt({100.0f, 60.0f, 0.0f});
  EXPECT_EQ(picker->GetThumbPosition(), Vec3(100.0f, 60.0f, 0.0f));
  expectColour(garage->mat_cars_body[0]->color, shown, "preview");
  expectColour(GameStateManager.car_color_body, shown, "registry");
  EXPECT_TRUE(active(garage->panel_apply_color_body));
  // The Apply offer takes the place of the plain cancel panel. Applying swaps them back, as the
  // price test checks.
  EXPECT_FALSE(active(garage->panel_cancel_customize_paint));
  EXPECT_EQ(text(garage->label_cost_apply_color_body), std::to_string(cur().paintBodyCost));
}

TEST_F(PaintTest, ADragOffTheAreaStopsAtItsEdge) {
  build();
  openPaint();
  // Each axis is limited on its own: 900 is cut to 260 and -500 to -100.
  drag({0.0f, 0.0f}, {900.0f, -500.0f});
  EXPECT_EQ(picker->GetThumbPosition(), Vec3(260.0f, -100.0f, 0.0f));
}

TEST_F(PaintTest, ApplyingAtExactlyThePriceAndOneCoinShort) {
  struct Case {
    int extra;  // coins beyond the price
    bool applies;
  } cases[] = {{0, true}, {-1, false}};
  for (const Case& c : cases) {
    // An emptied store and a restart give each case an unpainted car and no coins, so the first
    // case's purchase cannot help the second.
    store.clear();
    restart();
    const int price = cur().paintBodyCost;
    // With extra 0 the purchase leaves exactly 0 coins. With -1 it is refused, and the message
    // names the 1 coin that is lacking.
    shop->addMoney(price + c.extra);
    openPaint();
    drag({0.0f, 0.0f}, {-100.0f, 50.0f});
    garage->PressedApplyColorBody();
    if (c.applies) {
      EXPECT_EQ(shop->getTotalMoney(), 0);
      EXPECT_EQ(Saver::CarCustomColorBodyGet(0), Vec3(-100.0f, 50.0f, 0.0f));
      EXPECT_FALSE(active(garage->panel_apply_color_body));
      EXPECT_TRUE(active(garage->panel_cancel_customize_paint));
    } else {
      EXPECT_EQ(text(shop->label_need_cash), "YOU STILL NEED [FFA400]1[-] MORE COIN TO GET THIS.");
      EXPECT_EQ(shop->getTotalMoney(), price - 1);
      // The store still holds the default place although the thumb and the car show the new one: a
      // refused purchase saves nothing.
      EXPECT_EQ(Saver::CarCustomColorBodyGet(0), Vec3(-244.0f, -48.0f, 0.0f));
      expectColour(garage->mat_cars_body[0]->color, colourAt({-100.0f, 50.0f, 0.0f}), "the preview stays");
    }
  }
}

TEST_F(PaintTest, ChoosingAnotherPartDropsTheUnappliedPreviewFreeOfCharge) {
  // Enough coins that a wrong charge would go through and show up in the total at the end.
  setCoins(50000);
  build();
  const Vec4 stored = GameStateManager.car_color_body;
  openPaint();
  drag({0.0f, 0.0f}, {50.0f, 50.0f});
  garage->PressedPaintWheel();
  expectColour(GameStateManager.car_color_body, stored, "body back to its stored colour");
  expectColour(garage->mat_cars_body[0]->color, stored, "body material");
  EXPECT_FALSE(active(garage->panel_apply_color_body));
  EXPECT_EQ(picker->paintType, PaintType::WHEEL);
  // The chosen part's own button is disabled, and the one for the part just left can be pressed
  // again.
  EXPECT_FALSE(garage->button_customize_paint_wheel->isEnabled);
  EXPECT_TRUE(garage->button_customize_paint_body->isEnabled);
  EXPECT_EQ(shop->getTotalMoney(), 50000);
}

TEST_F(PaintTest, TheBackKeyClosesThePanelAndDropsThePreview) {
  build();
  const Vec4 stored = GameStateManager.car_color_glass;
  openPaint();
  // Switches to glass first, so the preview to be dropped belongs to a part other than the one the
  // panel opens with.
  garage->PressedPaintGlass();
  drag({0.0f, 0.0f}, {-30.0f, 80.0f});
  key(eng::Key::Back);
  seconds(0.3);
  expectColour(GameStateManager.car_color_glass, stored, "glass");
  EXPECT_FALSE(active(garage->panel_customize_paint));
  EXPECT_TRUE(active(garage->panel_car_properties));
  EXPECT_EQ(picker->paintType, PaintType::NONE);
  EXPECT_TRUE(MUICarSelect::closeDialogCallback.empty());
  EXPECT_TRUE(garage->playButton->isEnabled);
}

TEST_F(PaintTest, AStoredPaintComesBackOnItsCarAfterARestart) {
  // Stored before build, so the garage has to load it from the store. It is saved as two numbers,
  // and the matching picker place has z 0.
  Saver::CarCustomColorBodySet(30, {120.0f, 20.0f});
  build();
  const Vec4 starter = GameStateManager.car_color_body;
  garage->PressedRight();  // the premium car, painted
  const Vec4 painted = colourAt({120.0f, 20.0f, 0.0f});
  expectColour(GameStateManager.car_color_body, painted, "registry");
  // The store is addressed by car id, here 30, but the body materials by index, here 1.
  expectColour(garage->mat_cars_body[1]->color, painted, "its own body material");
  garage->PressedPlay();
  expectColour(GameStateManager.car_color_body, painted, "the run's car gets it");
  garage->PressedLeft();
  expectColour(GameStateManager.car_color_body, starter, "back on the starter");
}

}  // namespace
