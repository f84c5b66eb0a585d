// Scene input: hover and its triggers, press, release and click, pass-through, disabled and
// modal parts, moves with deltas, leave, wheel, keys, text and input-method text, focus,
// hits through the layer's turn, clipping, window dragging, and handlers that throw.
#include "SceneFixture.h"

#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/system/ThreadHelper.h"

#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Adds a rectangle with the given bounds under parent.
TvxRectangle* Box(SceneFixture& f, TvxObject* parent, float x, float y, float w, float h) {
  auto* r = f.Add<TvxRectangle>(parent);
  r->SetBounds(x, y, w, h);
  return r;
}

// A text sink that records what reaches it.
class Sink : public TvxRectangle {
 public:
  // SetCanFocus lets a click give the sink focus. Committed text is appended to typed, while
  // preedit keeps only the latest composition.
  Sink() { SetCanFocus(true); }
  QString typed, preedit;

 protected:
  void InputText(const QString& t) override { typed += t; }
  void InputPreedit(const QString& t) override { preedit = t; }
};

}  // namespace

TEST(Hover, TriggersFireOncePerEntryAndOnlyForTheObjectUnderThePointer) {
  SceneFixture f(300, 200);
  auto* page = Box(f, f.layer, 0, 0, 300, 200);
  auto* button = Box(f, page, 100, 100, 40, 40);
  int pageFired = 0, buttonFired = 0;
  // Each animation starts when IsMouseOver turns true on its parent. Its 0.01 s duration is well
  // inside Run(0.1), so every entry is counted by the time the run ends.
  auto trigger = [&](TvxObject* parent, int& counter) {
    auto* a = f.Add<TvxFloatAnimation>(parent);
    a->SetTrigger("IsMouseOver=true");
    a->SetDuration(0.01f);
    a->OnFinish = [&counter](TvxObject*) { ++counter; };
  };
  trigger(page, pageFired);
  trigger(button, buttonFired);

  // All three moves stay inside the button at 100..140, so together they are one entry.
  f.scene->PointerMove({110, 110});
  f.scene->PointerMove({115, 112});
  f.scene->PointerMove({120, 130});
  f.Run(0.1);
  EXPECT_EQ(buttonFired, 1);
  EXPECT_EQ(pageFired, 0);  // the page is not the object under the pointer
  EXPECT_TRUE(button->IsMouseOver());
  EXPECT_FALSE(page->IsMouseOver());

  f.scene->PointerMove({20, 20});  // onto the page itself
  f.Run(0.1);
  EXPECT_EQ(pageFired, 1);
  EXPECT_FALSE(button->IsMouseOver());
  // The pointer left the button at (20, 20), so coming back is a new entry and fires again.
  f.scene->PointerMove({110, 110});  // a second entry
  f.Run(0.1);
  EXPECT_EQ(buttonFired, 2);
  f.scene->PointerLeave();
  EXPECT_FALSE(button->IsMouseOver());
}

TEST(Click, NeedsPressAndReleaseOnTheSameObject) {
  SceneFixture f;
  auto* a = Box(f, f.layer, 0, 0, 50, 50);
  auto* b = Box(f, f.layer, 100, 0, 50, 50);
  int clicksA = 0, clicksB = 0, upsA = 0, upsB = 0;
  a->OnClick = [&](TvxObject*) { ++clicksA; };
  b->OnClick = [&](TvxObject*) { ++clicksB; };
  a->OnMouseUp = [&](TvxObject*, TMouseButton, TShiftState, float, float) { ++upsA; };
  b->OnMouseUp = [&](TvxObject*, TMouseButton, TShiftState, float, float) { ++upsB; };

  f.scene->PointerDown({10, 10});
  EXPECT_TRUE(a->IsPressed());
  // The pointer moves onto b while a is pressed, but the press stays with a and no click results
  // on either object.
  f.scene->PointerMove({110, 10});
  f.scene->PointerUp({110, 10});
  EXPECT_EQ(clicksA + clicksB, 0);
  EXPECT_EQ(upsA, 1);  // the release goes to the object that took the press
  EXPECT_EQ(upsB, 0);
  EXPECT_FALSE(a->IsPressed());

  f.scene->Click({120, 20});
  EXPECT_EQ(clicksB, 1);
  f.scene->Click({120, 20}, mbRight);  // only the left button clicks
  EXPECT_EQ(clicksB, 1);
  // One release came from the left click and one from the right click; only the left one counted
  // as a click.
  EXPECT_EQ(upsB, 2);
}

TEST(HitTest, OffPassesThePointerToWhatLiesBelow) {
  SceneFixture f;
  auto* below = Box(f, f.layer, 0, 0, 100, 100);
  auto* cover = Box(f, f.layer, 0, 0, 100, 100);
  int belowClicks = 0, coverClicks = 0;
  below->OnClick = [&](TvxObject*) { ++belowClicks; };
  cover->OnClick = [&](TvxObject*) { ++coverClicks; };
  f.scene->Click({50, 50});
  EXPECT_EQ(coverClicks, 1);
  cover->SetHitTest(false);
  f.scene->Click({50, 50});
  EXPECT_EQ(belowClicks, 1);
  // At (150, 50) neither 100-wide box lies under the point, and the layer itself is not returned.
  EXPECT_EQ(f.scene->ObjectAtPoint({50, 50}), below);
  EXPECT_EQ(f.scene->ObjectAtPoint({150, 50}), nullptr);
}

TEST(Enabled, ADisabledPageTakesNoInput) {
  SceneFixture f;
  // The page covers under exactly, so a point on the disabled page could only reach under if a
  // disabled page let input through.
  auto* under = Box(f, f.layer, 0, 0, 200, 100);
  auto* page = Box(f, f.layer, 0, 0, 200, 100);
  auto* button = Box(f, page, 10, 10, 40, 40);
  int events = 0;
  auto count = [&](TvxRectangle* r) {
    r->OnClick = [&](TvxObject*) { ++events; };
    r->OnMouseDown = [&](TvxObject*, TMouseButton, TShiftState, float, float) { ++events; };
    r->OnMouseMove = [&](TvxObject*, TShiftState, float, float, float, float) { ++events; };
  };
  count(under);
  count(page);
  count(button);
  page->SetEnabled(false);
  f.scene->PointerMove({20, 20});
  f.scene->Click({20, 20});
  // (150, 50) is on the page but not on the button.
  f.scene->Click({150, 50});
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(button->IsMouseOver());
  page->SetEnabled(true);
  // Once enabled again, the same click reaches the page's handlers.
  f.scene->Click({20, 20});
  EXPECT_GT(events, 0);
}

TEST(Modal, OnlyTheModalSubtreeTakesInput) {
  SceneFixture f;
  auto* outside = Box(f, f.layer, 0, 0, 50, 50);
  auto* panel = Box(f, f.layer, 100, 0, 100, 100);
  auto* ok = Box(f, panel, 10, 10, 30, 30);
  int outsideClicks = 0, okClicks = 0;
  outside->OnClick = [&](TvxObject*) { ++outsideClicks; };
  ok->OnClick = [&](TvxObject*) { ++okClicks; };
  f.scene->PushModal(panel);
  // (10, 10) is on outside, which is not in the modal subtree; (120, 20) is on ok inside the
  // panel.
  f.scene->Click({10, 10});
  f.scene->Click({120, 20});
  EXPECT_EQ(outsideClicks, 0);
  EXPECT_EQ(okClicks, 1);
  // PopModal takes the panel off again, so outside takes clicks once more.
  f.scene->PopModal(panel);
  f.scene->Click({10, 10});
  EXPECT_EQ(outsideClicks, 1);
}

TEST(MouseMove, ReportsLocalPlaceAndDeltaAndFollowsThePressedObject) {
  SceneFixture f;
  // r lies at (50, 30) in the scene: 20 + 30 across and 10 + 20 down. A pointer at (60, 40) is
  // then local (10, 10), and the move from (55, 35) gives a delta of (5, 5).
  auto* holder = Box(f, f.layer, 20, 10, 100, 80);
  auto* r = Box(f, holder, 30, 20, 40, 40);
  std::vector<std::array<float, 4>> moves;
  r->OnMouseMove = [&](TvxObject*, TShiftState, float x, float y, float dx, float dy) {
    moves.push_back({x, y, dx, dy});
  };
  int leaves = 0;
  r->OnMouseLeave = [&](TvxObject*) { ++leaves; };
  f.scene->PointerMove({55, 35});
  f.scene->PointerMove({60, 40});
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1], (std::array<float, 4>{10, 10, 5, 5}));
  // (150, 40) is past r's right edge at 90, so a leave is sent and no move.
  f.scene->PointerMove({150, 40});  // off the object
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(moves.size(), 2u);
  f.scene->PointerDown({60, 40});
  f.scene->PointerMove({160, 45});  // pressed: the object keeps getting the moves
  ASSERT_EQ(moves.size(), 3u);
  // (160, 45) is local (110, 15) even though it lies outside r. The delta (100, 5) is measured
  // from the press at (60, 40), not from the earlier (150, 40).
  EXPECT_EQ(moves[2], (std::array<float, 4>{110, 15, 100, 5}));
  f.scene->PointerUp({160, 45});
}

TEST(Wheel, GoesUpToTheFirstObjectThatTakesIt) {
  SceneFixture f;
  auto* list = Box(f, f.layer, 0, 0, 100, 100);
  auto* row = Box(f, list, 0, 0, 100, 20);
  int listDelta = 0;
  // Setting handled marks the wheel as taken.
  list->OnMouseWheel = [&](TvxObject*, TShiftState, int d, bool& handled) {
    listDelta += d;
    handled = true;
  };
  // The point is on row, which has no wheel handler, so the wheel goes on to list.
  f.scene->PointerWheel({10, 10}, -120);
  EXPECT_EQ(listDelta, -120);
  (void)row;
}

TEST(Keys, GoToTheFocusedObjectWithCodeCharacterAndShift) {
  SceneFixture f;
  auto* box = f.Add<Sink>();
  box->SetBounds(0, 0, 100, 30);
  auto* other = Box(f, f.layer, 0, 50, 100, 30);
  uint16_t lastKey = 0;
  QChar lastChar;
  TShiftState lastShift = 0;
  box->OnKeyUp = [&](TvxObject*, uint16_t& k, QChar& c, TShiftState s) {
    lastKey = k;
    lastChar = c;
    lastShift = s;
  };
  f.scene->KeyRelease(vk::Return);
  // With nothing focused, the release reaches no handler and lastKey keeps its 0.
  EXPECT_EQ(lastKey, 0);  // nothing has the focus yet
  f.scene->Click({10, 10});
  EXPECT_TRUE(box->IsFocused());
  f.scene->KeyPress('A', 'A', ssShift);
  f.scene->KeyRelease('A', 'A', ssShift);
  EXPECT_EQ(lastKey, 'A');
  EXPECT_EQ(lastChar, QChar('A'));
  EXPECT_EQ(lastShift, ssShift);
  EXPECT_EQ(box->typed, "A");
  // vk::Back comes with no character, so nothing is typed.
  f.scene->KeyPress(vk::Back);  // no character: nothing typed
  EXPECT_EQ(box->typed, "A");
  f.scene->KeyRelease(vk::Return);
  EXPECT_EQ(lastKey, vk::Return);

  // The input method's composing and committed text, as Qt delivers it.
  QInputMethodEvent compose(QStringLiteral("zhong"), {});
  QCoreApplication::sendEvent(f.scene.get(), &compose);
  EXPECT_EQ(box->preedit, "zhong");
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("中文"));
  QCoreApplication::sendEvent(f.scene.get(), &commit);
  EXPECT_EQ(box->typed, QStringLiteral("A中文"));
  EXPECT_EQ(box->preedit, "");
  EXPECT_TRUE(static_cast<QWidget*>(f.scene.get())->inputMethodQuery(Qt::ImEnabled).toBool());

  // Clicking an object that cannot take focus clears the focus, so the committed text that follows
  // goes nowhere.
  f.scene->Click({10, 60});  // an object that takes no focus
  EXPECT_FALSE(box->IsFocused());
  f.scene->CommitText("x");
  EXPECT_EQ(box->typed, QStringLiteral("A中文"));
  (void)other;
}

// A focused box whose page is hidden (a page switch) takes no keys or text until it shows.
TEST(Keys, AHiddenFocusedObjectTakesNone) {
  SceneFixture f;
  auto* page = Box(f, f.layer, 0, 0, 200, 100);
  page->SetHitTest(false);
  auto* box = f.Add<Sink>(page);
  box->SetBounds(0, 0, 100, 30);
  int keyUps = 0;
  box->OnKeyUp = [&](TvxObject*, uint16_t&, QChar&, TShiftState) { ++keyUps; };
  f.scene->Click({10, 10});
  ASSERT_TRUE(box->IsFocused());
  page->SetVisible(false);
  f.scene->KeyPress('A', 'A');
  f.scene->KeyRelease(vk::Return);
  f.scene->CommitText(QStringLiteral("中"));
  // A QKeyEvent sent straight to the window is checked as well as the scene's own key calls.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  QCoreApplication::sendEvent(f.scene.get(), &press);
  EXPECT_EQ(box->typed, "");
  EXPECT_EQ(keyUps, 0);
  page->SetVisible(true);
  f.scene->KeyPress('A', 'A');
  f.scene->KeyRelease(vk::Return);
  EXPECT_EQ(box->typed, "A");
  EXPECT_EQ(keyUps, 1);
}

TEST(LayerTurn, HitsFollowThePerspectiveAndEdgeOnTakesNone) {
  SceneFixture f(400, 200);
  auto* left = Box(f, f.layer, 0, 50, 60, 100);
  auto* right = Box(f, f.layer, 340, 50, 60, 100);
  // A turn of 60 degrees about Y narrows the layer on screen.
  f.layer->SetRotateAngleY(60);
  QTransform t;
  // SurfaceToScene gives the layer's surface-to-scene transform. Mapping the boxes' unturned
  // centres through it gives where they now appear.
  ASSERT_TRUE(f.layer->SurfaceToScene(t));
  const QPointF leftAt = t.map(QPointF(30, 100)), rightAt = t.map(QPointF(370, 100));
  EXPECT_EQ(f.scene->ObjectAtPoint(leftAt), left);
  EXPECT_EQ(f.scene->ObjectAtPoint(rightAt), right);
  // Turned, the surface is narrower: its unturned edges now lie outside it.
  EXPECT_EQ(f.scene->ObjectAtPoint({5, 100}), nullptr);
  QPointF local;
  f.scene->ObjectAtPoint(leftAt, &local);
  // The local point is relative to left, whose top-left is (0, 50), so the surface point (30, 100)
  // becomes (30, 50).
  EXPECT_NEAR(local.x(), 30, 1e-3);
  EXPECT_NEAR(local.y(), 50, 1e-3);
  f.layer->SetRotateAngleY(90);
  // At 90 degrees the layer is edge-on: there is no transform and no point hits anything.
  EXPECT_FALSE(f.layer->SurfaceToScene(t));
  EXPECT_EQ(f.scene->ObjectAtPoint({200, 100}), nullptr);
  // Depth makes it smaller about the middle of the scene.
  f.layer->SetRotateAngleY(0);
  f.layer->SetPositionZ(1000);
  // At half size about x 200, the scene point 20 corresponds to surface x 200 + (20 - 200) * 2 =
  // -160, which lies off the layer.
  EXPECT_EQ(f.scene->ObjectAtPoint({20, 100}), nullptr);
  EXPECT_EQ(f.scene->ObjectAtPoint({115, 100}), left);  // 200 + (30 - 200) / 2
}

TEST(Clipping, ChildrenOutsideAClippingParentTakeNoMouse) {
  SceneFixture f;
  auto* holder = Box(f, f.layer, 0, 0, 50, 50);
  // The child covers 40..80 across, while its holder ends at 50, so part of the child sticks out.
  auto* child = Box(f, holder, 40, 0, 40, 20);
  EXPECT_EQ(f.scene->ObjectAtPoint({70, 10}), child);
  holder->SetClipChildren(true);
  // With clipping on, only the part inside the holder (40..50) still takes the mouse.
  EXPECT_EQ(f.scene->ObjectAtPoint({70, 10}), nullptr);
  EXPECT_EQ(f.scene->ObjectAtPoint({45, 10}), child);
}

TEST(WindowDrag, APressOnEmptySceneMovesTheWindow) {
  SceneFixture f;
  auto* r = Box(f, f.layer, 0, 0, 50, 50);
  f.scene->SetAllowDrag(true);
  f.scene->move(100, 100);
  // (10, 10) is on r, so the press goes to r and the window does not move.
  f.scene->PointerDown({10, 10});  // on an object: no drag
  f.scene->PointerMove({30, 30});
  f.scene->PointerUp({30, 30});
  EXPECT_EQ(f.scene->pos(), QPoint(100, 100));
  // (100, 60) is outside r, on empty scene, so a drag becomes pending.
  f.scene->PointerDown({100, 60});
  EXPECT_TRUE(f.scene->DragPending());
  f.scene->PointerMove({130, 70});
  EXPECT_TRUE(f.scene->WindowDragStarted());
  // The move of (30, 10) from the press shifts the window from (100, 100) to (130, 110).
  EXPECT_EQ(f.scene->pos(), QPoint(130, 110));
  f.scene->PointerUp({130, 70});
  EXPECT_FALSE(f.scene->DragPending());
  f.scene->SetAllowDrag(false);
  // With dragging off, a press on empty scene does not start a drag.
  f.scene->PointerDown({100, 60});
  EXPECT_FALSE(f.scene->DragPending());
  f.scene->PointerUp({100, 60});
  (void)r;
}

TEST(Handlers, WhatTheyThrowGoesToTheApplicationHandler) {
  SceneFixture f;
  auto* b = Box(f, f.layer, 0, 0, 50, 50);
  std::vector<std::string> caught;
  // The handler rethrows the exception_ptr to read its message. It captures caught by reference,
  // so it is cleared at the end before that vector goes away.
  platform::SetApplicationExceptionHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      caught.push_back(x.what());
    }
  });
  int clicks = 0;
  b->OnClick = [&](TvxObject*) {
    ++clicks;
    throw std::runtime_error("handler failed");
  };
  f.scene->Click({10, 10});
  // The second click still runs the handler after the first one threw, so a throw leaves the scene
  // taking input.
  f.scene->Click({10, 10});
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(caught.size(), 2u);
  EXPECT_EQ(caught[0], "handler failed");
  // The press is released even though the click handler threw.
  EXPECT_FALSE(b->IsPressed());
  platform::SetApplicationExceptionHandler(nullptr);
}

TEST(Hints, ShowWhenThePointerRestsOnAnObjectWithAHint) {
  SceneFixture f;
  auto* b = Box(f, f.layer, 0, 0, 50, 50);
  b->SetHint(QStringLiteral("下一首"));
  auto* quiet = Box(f, f.layer, 100, 0, 50, 50);
  quiet->SetHint("no");
  TvxVisualObject* shown = nullptr;
  // The delay of 5 ms is far inside each 100 ms rest, so a hint has time to show.
  f.scene->SetHintDelay(5);
  f.scene->SetHintHook([&](TvxVisualObject* o, const QPoint&) { shown = o; });
  auto rest = [&] {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  f.scene->PointerMove({10, 10});
  rest();
  // The hook is reached only when ShowHint is on for the object or for the layer.
  EXPECT_EQ(shown, nullptr);  // ShowHint off, and the layer does not show hints
  f.layer->SetShowHint(true);
  // quiet has no ShowHint of its own; the layer's setting lets its hint show.
  f.scene->PointerMove({120, 10});
  rest();
  EXPECT_EQ(shown, quiet);
  shown = nullptr;
  f.layer->SetShowHint(false);
  // With the layer off again, b shows its hint through its own setting.
  b->SetShowHint(true);
  f.scene->PointerMove({10, 10});
  rest();
  EXPECT_EQ(shown, b);
}

TEST(Cursors, TheHostTakesTheCursorOfTheObjectUnderThePointer) {
  SceneFixture f;
  auto* page = Box(f, f.layer, 0, 0, 100, 100);
  page->SetCursor(crHandPoint);
  auto* child = Box(f, page, 10, 10, 20, 20);
  auto* other = Box(f, f.layer, 120, 0, 50, 50);
  // The pointer is on the child, and with no cursor of its own it takes its page's hand cursor.
  f.scene->PointerMove({15, 15});  // the child has none of its own: its page's counts
  EXPECT_EQ(f.scene->cursor().shape(), Qt::PointingHandCursor);
  child->SetCursor(crIBeam);
  f.scene->PointerMove({16, 16});
  EXPECT_EQ(f.scene->cursor().shape(), Qt::IBeamCursor);
  // other sets no cursor and its parent is the layer, so the arrow is used.
  f.scene->PointerMove({130, 10});
  EXPECT_EQ(f.scene->cursor().shape(), Qt::ArrowCursor);
  (void)other;
}

TEST(Handlers, MayFreeTheirOwnObject) {
  SceneFixture f;
  auto* row = Box(f, f.layer, 0, 0, 100, 50);
  auto* del = f.Add<TvxSpeedButton>(row);
  del->SetBounds(70, 10, 20, 20);
  bool ran = false;
  // row is captured by value, so the handler deletes the row through its own copy of the pointer.
  del->OnClick = [&, row](TvxObject*) {
    ran = true;
    delete row;  // the row and the button go while the button's handler runs
  };
  f.scene->Click({80, 20});
  EXPECT_TRUE(ran);
  // Deleting the row takes it out of the layer, and the scene no longer holds it as hovered.
  EXPECT_EQ(f.layer->ChildrenCount(), 0);
  EXPECT_EQ(f.scene->Hovered(), nullptr);
  // The later move passes over where the row was, after both objects are gone.
  f.scene->PointerMove({10, 10});
}
