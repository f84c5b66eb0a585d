// The modal pop-up: placed below its target, centred across it, with its offset; ShowModal
// returns the modal result of the button that closed it, or 2 when the program ends, and the
// rest of the scene takes no input meanwhile.
#include "SceneFixture.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/controls/TvxMessagePopup.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct PopupFixture : SceneFixture {
  PopupFixture() : SceneFixture(520, 315) {
    other = Add<TvxSpeedButton>();
    other->SetBounds(0, 280, 60, 30);
    other->OnClick = [this](TvxObject*) { ++otherClicks; };
    top = Add<TvxRectangle>();
    top->SetBounds(0, 0, 520, 44.5f);
    top->SetHitTest(false);
    pop = Add<TvxMessagePopup>();
    pop->SetSize(520, 210);
    pop->SetPlacementTarget(top);
    pop->SetVerticalOffset(8);
    ok = Add<TvxSpeedButton>(pop);
    ok->SetBounds(334, 153.5f, 62, 24.5f);
    ok->SetText(QString::fromUtf8("确定"));
    ok->SetModalResult(mrYes);
    no = Add<TvxSpeedButton>(pop);
    no->SetBounds(406, 153.5f, 62, 24.5f);
    no->SetModalResult(mrNo);
  }
  // Runs f from the event loop once the pop-up is open.
  void WhenOpen(std::function<void()> f) {
    QTimer::singleShot(0, [this, f] {
      EXPECT_TRUE(pop->IsOpen());
      f();
    });
  }
  QPointF Centre(TvxVisualObject* o) { return o->LocalToAbsolute(o->LocalRect().center()); }

  TvxSpeedButton *other, *ok, *no;
  TvxRectangle* top;
  TvxMessagePopup* pop;
  int otherClicks = 0;
};

TEST(MessagePopup, PlacedBelowItsTargetCentredWithItsOffset) {
  PopupFixture f;
  EXPECT_FALSE(f.pop->Visible());
  EXPECT_EQ(f.pop->PlacedPosition(), QPointF(0, 52.5));
  f.top->SetBounds(100, 10, 200, 20);
  f.pop->SetSize(100, 50);
  f.pop->SetVerticalOffset(0);
  EXPECT_EQ(f.pop->PlacedPosition(), QPointF(150, 30));
}

TEST(MessagePopup, ReturnsTheResultOfTheButtonThatClosedIt) {
  for (auto [button, expected] : {std::pair{0, mrYes}, std::pair{1, mrNo}}) {
    PopupFixture f;
    f.WhenOpen([&f, button = button] {
      // Outside the pop-up nothing takes input while it is open.
      f.scene->Click(f.Centre(f.other));
      f.scene->Click(f.Centre(button == 0 ? f.ok : f.no));
    });
    EXPECT_EQ(f.pop->ShowModal(), expected);
    EXPECT_EQ(f.otherClicks, 0);
    EXPECT_FALSE(f.pop->Visible());
    EXPECT_FALSE(f.pop->IsOpen());
    EXPECT_EQ(f.scene->ModalRoot(), nullptr);
    // Afterwards the scene takes input again.
    f.scene->Click(f.Centre(f.other));
    EXPECT_EQ(f.otherClicks, 1);
  }
}

TEST(MessagePopup, ReturnsTwoWhenTheProgramEnds) {
  PopupFixture f;
  f.WhenOpen([&f] { f.scene->SetTerminating(); });
  EXPECT_EQ(f.pop->ShowModal(), mrCancel);
  EXPECT_EQ(mrCancel, 2);
  // Once the program is ending a pop-up does not open at all.
  EXPECT_EQ(f.pop->ShowModal(), 2);
}

TEST(MessagePopup, UnderAHiddenParentItReturnsTwoAtOnce) {
  PopupFixture f;
  auto* page = f.Add<TvxRectangle>();
  f.pop->SetParent(page);
  page->SetVisible(false);
  EXPECT_EQ(f.pop->ShowModal(), 2);
  EXPECT_FALSE(f.pop->Visible());
  EXPECT_EQ(f.scene->ModalRoot(), nullptr);
}

TEST(MessagePopup, ReturnsTwoWhenTheWindowGoesWhileOpen) {
  PopupFixture f;
  f.WhenOpen([&f] { f.scene.reset(); });
  EXPECT_EQ(f.pop->ShowModal(), 2);
}

TEST(MessagePopup, KeyboardInputStaysInsideWhileOpen) {
  PopupFixture f;
  f.other->SetCanFocus(true);
  f.other->SetFocus();
  f.WhenOpen([&f] {
    f.scene->KeyPress(vk::Return);  // the focused button outside ignores it
    EXPECT_EQ(f.otherClicks, 0);
    f.ok->SetCanFocus(true);
    f.ok->SetFocus();
    f.scene->KeyPress(vk::Return);
  });
  EXPECT_EQ(f.pop->ShowModal(), mrYes);
}

}  // namespace
