// The check box: the click handler runs before the state changes (and a failing one leaves
// it), keys change only the state, and the check mark of its style fades on the state.
#include "SceneFixture.h"

#include "platform/scene/controls/TvxHudCheckBox.h"
#include "platform/system/ThreadHelper.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(HudCheckBox, ClickHandlerSeesTheStateBeforeTheClick) {
  SceneFixture f(200, 60);
  auto* box = f.Add<TvxHudCheckBox>();
  box->SetBounds(52, 21, 136, 31.5f);
  box->SetText(QString::fromUtf8("设置开机启动"));
  std::vector<bool> seen;
  int changes = 0;
  box->OnClick = [&](TvxObject*) { seen.push_back(box->IsChecked()); };
  box->OnChange = [&](TvxObject*) { ++changes; };
  f.scene->Click(QPointF(60, 35));
  f.scene->Click(QPointF(60, 35));
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(changes, 2);

  // A press on the box and a release elsewhere is no click.
  f.scene->PointerDown(QPointF(60, 35));
  f.scene->PointerUp(QPointF(5, 5));
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(seen.size(), 2u);
}

// A handler that fails (a settings write refused) leaves the box as it was; what it threw
// still reaches the application's handler. The next click that succeeds toggles.
TEST(HudCheckBox, AClickWhoseHandlerThrowsKeepsTheState) {
  SceneFixture f(200, 60);
  auto* box = f.Add<TvxHudCheckBox>();
  box->SetBounds(52, 21, 136, 31.5f);
  std::vector<std::string> caught;
  struct Reset {
    ~Reset() { platform::SetApplicationExceptionHandler(nullptr); }
  } reset;
  platform::SetApplicationExceptionHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      caught.push_back(x.what());
    }
  });
  bool fail = true;
  int changes = 0;
  box->OnClick = [&](TvxObject*) {
    if (fail) throw std::runtime_error("write refused");
  };
  box->OnChange = [&](TvxObject*) { ++changes; };
  f.scene->Click(QPointF(60, 35));
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(changes, 0);
  ASSERT_EQ(caught, (std::vector<std::string>{"write refused"}));
  box->SetIsChecked(true);
  f.scene->Click(QPointF(60, 35));
  EXPECT_TRUE(box->IsChecked());  // kept the other way round too
  fail = false;
  f.scene->Click(QPointF(60, 35));
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(caught.size(), 2u);
}

TEST(HudCheckBox, KeysToggleWithoutTheClickHandler) {
  SceneFixture f(200, 60);
  auto* box = f.Add<TvxHudCheckBox>();
  box->SetBounds(10, 10, 120, 20);
  int clicks = 0;
  box->OnClick = [&](TvxObject*) { ++clicks; };
  box->SetFocus();
  f.scene->KeyPress(vk::Space, QChar(' '));
  EXPECT_TRUE(box->IsChecked());
  f.scene->KeyPress(vk::Return);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(clicks, 0);
}

TEST(HudCheckBox, CheckMarkFadesInAndOut) {
  SceneFixture f(200, 60);
  auto* box = f.Add<TvxHudCheckBox>();
  box->SetBounds(10, 10, 120, 20);
  f.scene->RenderToImage();
  auto* mark = box->FindStyleResource<TvxVisualObject>("checkmark");
  ASSERT_NE(mark, nullptr);
  EXPECT_FLOAT_EQ(mark->Opacity(), 0);
  box->SetIsChecked(true);
  f.Run(0.05);
  EXPECT_GT(mark->Opacity(), 0.2f);
  EXPECT_LT(mark->Opacity(), 0.8f);
  f.Run(0.1);
  EXPECT_FLOAT_EQ(mark->Opacity(), 1);
  box->SetIsChecked(false);
  f.Run(0.15);
  EXPECT_FLOAT_EQ(mark->Opacity(), 0);
}

}  // namespace
