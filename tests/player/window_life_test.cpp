// The window's life: the form, the stored settings applied at start and saved at close, the
// page switches and the settings flip, the tray, the taskbar rule and start with the desktop.
#include "PlayerFixture.h"
#include "WindowParts.h"

#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/controls/TvxHudCheckBox.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxTrackBar.h"
#include "platform/system/OsVersion.h"
#include "platform/system/Registry.h"
#include "player/WinVerUtils.h"

#include <QFile>
#include <QFileInfo>
#include <limits>

namespace {

// Loads the stored settings row, lets the caller change it, and saves it back, so the next Open
// starts from those values.
void StoreSettings(const std::function<void(TTSC&)>& change) {
  TTSC* c = LoadConfig();
  change(*c);
  SaveConfig(c);
}

}  // namespace

using WindowLife = PlayerFixture;

TEST_F(WindowLife, FormHoldsEveryNamedObjectUnderItsParentInDrawingOrder) {
  TunitMain& w = Open();
  EXPECT_EQ(w.windowTitle(), "Zolta5");
  EXPECT_EQ(w.size(), QSize(550, 330));
  // Each case names an object and the name of its expected parent; FindName searches from the
  // scene root.
  struct Case {
    const char* name;
    const char* parent;
  } cases[] = {{"GuiMain", "Root1"},           {"Root2", "GuiMain"},
               {"RectangleRoot", "Root2"},     {"RectangleSet", "Root2"},
               {"musicListBox", "RectangleList"}, {"soundTrackBar", "bRectangleSound"},
               {"FloatAnimation2", "imageDisc"}, {"StringListBoxSearch", "RectangleSearch"},
               {"msgBtnOk", "MsgPop"},         {"HudTextBoxMail", "suggestPop"},
               {"DBImage8", "RectangleSet"},   {"btnOK", "RectangleSet"}};
  for (const Case& c : cases) {
    TvxObject* o = w.Scene()->Root()->FindName(c.name);
    ASSERT_NE(o, nullptr) << c.name;
    EXPECT_EQ(o->Parent()->Name(), c.parent) << c.name;
  }
  // Siblings of the page rectangle in drawing order.
  QStringList order;
  for (TvxObject* o : parts::RectangleRoot(w)->ChildList()) order << o->Name();
  EXPECT_EQ(order, QStringList({"RectangleList", "RectanglePlay", "imgTip", "RectangleOL",
                                "RectangleTop", "MsgPop", "suggestPop"}));
  // GuiMain sits at (275, 165), half of the 550 by 330 window.
  EXPECT_EQ(parts::GuiMain(w)->Position().X, 275);
  EXPECT_EQ(parts::GuiMain(w)->Position().Y, 165);
  EXPECT_EQ(parts::hudtextSearch(w)->Tag(), 8);
  EXPECT_EQ(parts::hudtextSearch(w)->Text(), "输入本地歌曲信息");
  EXPECT_EQ(w.BitmapList().Count(), 22);
  EXPECT_EQ(w.BitmapList().Name(16), "删除");
  // At start the volume slider is hidden, the list page shows, and the return button is hidden.
  EXPECT_FALSE(parts::soundTrackBar(w)->Visible());
  EXPECT_TRUE(parts::RectangleList(w)->Visible());
  EXPECT_FALSE(parts::btnReturn(w)->Visible());
  EXPECT_FALSE(parts::checkAutoStart(w)->IsChecked());
}

TEST_F(WindowLife, StoredBackgroundIsAppliedAndAnEmptyOneBecomesTheFirst) {
  struct Case {
    QString skin;
    int applied;  // 0: the form's own fills
    QString after;
  } cases[] = {{"1", 1, "1"}, {"5", 5, "5"}, {"8", 8, "8"}, {"", 1, "1"},
               {"0", 0, "0"}, {"9", 0, "9"}, {"abc", 0, "abc"}};
  for (const Case& c : cases) {
    StoreSettings([&](TTSC& t) { t.skin_name = c.skin; });
    TunitMain& w = Open();
    // The form's own fill is the art image at the page's 520 by 315, which is expected whenever no
    // picture applies.
    const QImage formFill = TunitMain::ArtImage("bg1", QSize(520, 315));
    // Picture n is DBImage n-1, so the name "5" uses the one at index 4.
    const QImage expected = c.applied ? parts::DBImage(w, size_t(c.applied - 1))->Bitmap() : formFill;
    EXPECT_EQ(parts::RectangleRoot(w)->Fill().Bitmap(), expected) << c.skin.toStdString();
    if (c.applied) {
      EXPECT_EQ(parts::RectangleSet(w)->Fill().Bitmap(), expected);
    }
    EXPECT_EQ(CurConfig->skin_name, c.after);
    // The window is reset each pass, so the next Open reads the next stored row.
    window.reset();
  }
}

TEST_F(WindowLife, PlayModeSetsTheModeButtonAndVolumeTheSlider) {
  struct Case {
    int circle;
    const char* hint;
    int picture;  // a damaged mode keeps the form's list-loop picture
    int volume;
    float slider;
  } cases[] = {{1001, "列表循环", 5, 100, 0}, {1002, "随机播放", 6, 0, 100},
               {1003, "单曲循环", 3, 40, 60},  {999, "循环模式", 5, 62, 38},
               {1004, "循环模式", 5, 100, 0}};
  for (const Case& c : cases) {
    StoreSettings([&](TTSC& t) {
      t.circle = c.circle;
      t.con_volv = c.volume;
    });
    TunitMain& w = Open();
    EXPECT_EQ(parts::btnCircle(w)->Hint(), c.hint);
    EXPECT_EQ(parts::btnCircle(w)->Bitmap(), w.BitmapList().Bitmap(c.picture)) << c.circle;
    ASSERT_NE(PlayerEngine, nullptr);
    // The stored volume is a percentage: 40 plays at 0.4.
    EXPECT_FLOAT_EQ(PlayerEngine->Volume(), c.volume / 100.0f);
    // The slider runs upside down, holding 100 minus the volume, so 62 becomes 38.
    EXPECT_NEAR(parts::soundTrackBar(w)->Value(), c.slider, 1e-4);
    window.reset();
  }
}

TEST_F(WindowLife, ClosingSavesTheSettingsRow) {
  TunitMain& w = Open();
  w.DBImageClick(3);
  // The volume is set straight in CurConfig to show that closing writes the in-memory row, not
  // only what the controls set.
  CurConfig->con_volv = 33;
  w.close();
  TTSC* stored = LoadConfig();
  EXPECT_EQ(stored->skin_name, "3");
  EXPECT_EQ(stored->con_volv, 33);
}

TEST_F(WindowLife, SearchPageAndBackToTheEmptyListShowsTheTip) {
  TunitMain& w = Open();
  w.btnSearchClick(nullptr);
  EXPECT_TRUE(parts::RectangleOL(w)->Visible());
  EXPECT_FALSE(parts::RectangleList(w)->Visible());
  EXPECT_FALSE(parts::imgTip(w)->Visible());
  EXPECT_TRUE(parts::btnReturn(w)->Visible());
  EXPECT_TRUE(parts::LayoutTopcenterSearch(w)->Visible());
  EXPECT_FALSE(parts::LayoutTopcenterList(w)->Visible());
  EXPECT_FLOAT_EQ(parts::RectangleOL(w)->Opacity(), 1);
  // Returning starts a page change that takes time; 0.6 s lets it finish before the checks.
  w.btnReturnClick(nullptr);
  Run(0.6);
  EXPECT_TRUE(parts::RectangleList(w)->Visible());
  EXPECT_FALSE(parts::RectangleOL(w)->Visible());
  EXPECT_FALSE(parts::RectangleOL(w)->Enabled());
  EXPECT_FALSE(parts::btnReturn(w)->Visible());
  EXPECT_TRUE(parts::LayoutTopcenterList(w)->Visible());
  EXPECT_FALSE(parts::LayoutTopcenterSearch(w)->Visible());
  EXPECT_TRUE(parts::imgTip(w)->Visible());
  // The list page ends its slide back at X 0.
  EXPECT_FLOAT_EQ(parts::RectangleList(w)->Position().X, 0);
}

TEST_F(WindowLife, ReturnFromThePlayingPageLeavesTheTipAndHidesTheDisc) {
  TunitMain& w = Open();
  // Puts the window on the now-playing page by hand instead of playing a song.
  parts::RectangleList(w)->SetVisible(false);
  parts::RectanglePlay(w)->SetVisible(true);
  parts::btnReturn(w)->SetVisible(true);
  parts::imgTip(w)->SetVisible(false);
  w.ShowDisc();
  EXPECT_TRUE(parts::imageDisc(w)->Visible());
  // ShowDisc puts the disc at X 80 and moves the artist picture to 35; after the return the artist
  // picture is back at 65.
  EXPECT_FLOAT_EQ(parts::imageDisc(w)->Position().X, 80);
  EXPECT_FLOAT_EQ(parts::imageArtist(w)->Position().X, 35);
  w.btnReturnClick(nullptr);
  Run(0.6);
  EXPECT_FALSE(parts::imageDisc(w)->Visible());
  EXPECT_FLOAT_EQ(parts::imageArtist(w)->Position().X, 65);
  EXPECT_FALSE(parts::RectanglePlay(w)->Visible());
  EXPECT_FALSE(parts::RectanglePlay(w)->Enabled());
  // Unlike the return from the search page, this one leaves the tip hidden.
  EXPECT_FALSE(parts::imgTip(w)->Visible());
  EXPECT_TRUE(parts::RectangleList(w)->Visible());
}

TEST_F(WindowLife, FlipTurnsToSettingsAndBackEndingFaceOn) {
  TunitMain& w = Open();
  // The page swap happens at once, while the flip itself runs during the next 0.5 s and ends with
  // no turn and no depth.
  w.btnSetClick(nullptr);
  EXPECT_TRUE(parts::btnSet(w)->Enabled());
  EXPECT_TRUE(parts::RectangleSet(w)->Visible());
  EXPECT_FALSE(parts::RectangleRoot(w)->Visible());
  Run(0.5);
  EXPECT_FLOAT_EQ(parts::GuiMain(w)->RotateAngle().Y, 0);
  EXPECT_FLOAT_EQ(parts::GuiMain(w)->Position().Z, 0);
  // This starts the flip back; the next click comes before any clock time passes.
  w.btnOKClick(nullptr);
  // A second flip while the first's second half runs takes the layer over.
  w.btnSetClick(nullptr);
  Run(0.5);
  EXPECT_TRUE(parts::RectangleSet(w)->Visible());
  EXPECT_FALSE(parts::RectangleRoot(w)->Visible());
  EXPECT_FLOAT_EQ(parts::GuiMain(w)->RotateAngle().Y, 0);
  EXPECT_FLOAT_EQ(parts::GuiMain(w)->Position().Z, 0);
  // A background pick flips back with it.
  w.DBImageClick(6);
  Run(0.5);
  EXPECT_TRUE(parts::RectangleRoot(w)->Visible());
  EXPECT_FALSE(parts::RectangleSet(w)->Visible());
  EXPECT_EQ(CurConfig->skin_name, "6");
  EXPECT_EQ(parts::RectangleRoot(w)->Fill().Bitmap(), parts::DBImage(w, 5)->Bitmap());
}

TEST_F(WindowLife, CloseButtonHidesOrMinimisesAndTheTrayBringsItBack) {
  TunitMain& w = Open();
  w.show();
  w.btnCloseClick(nullptr);
  // Without a system tray, the close button minimises the window instead of hiding it.
  if (w.TrayAvailable()) {
    EXPECT_FALSE(w.isVisible());
  } else {
    EXPECT_TRUE(w.isMinimized());
  }
  // Either way, a double-click on the tray icon shows and restores the window.
  w.TrayIcon1DblClick(nullptr);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isMinimized());
}

TEST_F(WindowLife, AutoStartBoxWritesAndDeletesTheRunValue) {
  TunitMain& w = Open();
  // The desktop entry under the fixture's config folder is written along with the registry run
  // value.
  const QString entry = Path("config") + "/autostart/quavel.desktop";
  w.btnSetClick(nullptr);
  Run(0.5);
  // The settings page is flipped in first so the check box is on screen to be clicked.
  w.Scene()->Click(At(parts::checkAutoStart(w)));
  EXPECT_TRUE(parts::checkAutoStart(w)->IsChecked());
  {
    platform::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Run", false));
    // The run value holds the program's path in double quotes.
    EXPECT_EQ(reg.ReadString("quavel"), "\"" + QCoreApplication::applicationFilePath() + "\"");
  }
  EXPECT_TRUE(QFile::exists(entry));
  w.Scene()->Click(At(parts::checkAutoStart(w)));
  EXPECT_FALSE(parts::checkAutoStart(w)->IsChecked());
  EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(WindowLife, AutoStartBoxKeepsItsStateWhenTheAutostartEntryCannotBeWritten) {
  // A plain file at the folder's path makes writing the entry fail.
  QFile blocker(Path("config") + "/autostart");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  blocker.close();
  TunitMain& w = Open();
  w.btnSetClick(nullptr);
  Run(0.5);
  w.Scene()->Click(At(parts::checkAutoStart(w)));
  // On that failure the box stays unchecked and nothing is left in the run key.
  EXPECT_FALSE(parts::checkAutoStart(w)->IsChecked());
  platform::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Run", true));
  EXPECT_FALSE(reg.ValueExists("quavel"));
}

TEST(WindowsVersionName, FollowsTheReportTable) {
  struct Case {
    int id, major, minor;
    const char* name;
  } cases[] = {{0, 6, 1, "Windows 32"},   {1, 4, 0, "Windows 95"},   {1, 4, 10, "Windows 98"},
               {1, 4, 1, "Windows 98"},   {1, 4, 90, "Windows Me"},  {1, 5, 0, "Windows 9x"},
               {2, 3, 51, "Windows NT 3.51"}, {2, 4, 0, "Windows NT 4.0"}, {2, 5, 0, "Windows 2000"},
               {2, 5, 1, "Windows XP"},   {2, 5, 2, "Windows 2003"}, {2, 6, 0, "Windows Vista"},
               {2, 6, 1, "Windows 7"},    {2, 6, 2, "Windows "},     {2, 10, 0, "Windows "},
               {3, 6, 1, "Windows ??"}};
  for (const Case& c : cases)
    EXPECT_EQ(WindowsVersionName(c.id, c.major, c.minor), c.name) << c.id << " " << c.major << "." << c.minor;
  platform::SetOsVersionReportForTesting(std::nullopt);
  // With the test report cleared, the name comes from the machine running the test, which is
  // expected not to report Windows 7.
  EXPECT_NE(GetWindowsVersionName(), "Windows 7");
}

// Reports id 2, version 6.1 (Windows 7 in the table above) for each test so the window builds its
// taskbar list; TearDown clears the report again.
class Taskbar : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    platform::SetOsVersionReportForTesting(platform::OsVersionReport{2, 6, 1});
  }
  void TearDown() override {
    PlayerFixture::TearDown();
    platform::SetOsVersionReportForTesting(std::nullopt);
  }
  const platform::TRecordingTaskbarList& Calls() {
    // The window's taskbar list is cast to the recording kind so the calls the window made can be
    // read back.
    return static_cast<platform::TRecordingTaskbarList&>(*window->TaskbarList());
  }
};

TEST_F(Taskbar, ButtonsAreAddedOnceThenUpdatedAndAddedAgainAfterTheTray) {
  TunitMain& w = Open();
  ASSERT_NE(w.TaskbarList(), nullptr);
  EXPECT_EQ(w.PlayButton(), PlayButtonState::Play);
  using C = platform::TRecordingTaskbarList::Call;
  // Two activations, then a return from the tray: the calls expected are init, add, update and,
  // last, another add.
  w.FormActivate(nullptr);
  w.FormActivate(nullptr);
  w.TrayIcon1DblClick(nullptr);
  std::vector<C::Kind> kinds;
  for (const C& c : Calls().Calls()) kinds.push_back(c.kind);
  ASSERT_GE(kinds.size(), 4u);
  EXPECT_EQ(kinds[0], C::Init);
  const C& add = Calls().Calls()[1];
  EXPECT_EQ(add.kind, C::Add);
  ASSERT_EQ(add.buttons.size(), 3u);
  EXPECT_EQ(platform::ThumbTip(add.buttons[0]), "循环模式");
  EXPECT_EQ(platform::ThumbTip(add.buttons[1]), "播放/暂停");
  EXPECT_EQ(platform::ThumbTip(add.buttons[2]), "下一首");
  EXPECT_EQ(add.buttons[1].dwMask, 14u);
  EXPECT_EQ(add.buttons[2].iId, 2u);
  EXPECT_FALSE(add.buttons[1].hIcon.isNull());
  EXPECT_EQ(Calls().Calls()[2].kind, C::Update);
  EXPECT_EQ(Calls().Calls().back().kind, C::Add);
}

TEST_F(Taskbar, ModeButtonCyclesThePlayMode) {
  StoreSettings([](TTSC& t) { t.circle = 1003; });
  TunitMain& w = Open();
  // From 1003, each click moves to the next mode, wrapping back to 1001.
  const int expected[] = {1001, 1002, 1003, 1001};
  for (int e : expected) {
    w.WndProcThumbClick(0);
    EXPECT_EQ(CurConfig->circle, e);
  }
  // A mode outside the three just goes up by one, so 500 becomes 501.
  CurConfig->circle = 500;
  w.WndProcThumbClick(0);
  EXPECT_EQ(CurConfig->circle, 501);
  // The largest stored number starts the cycle again rather than running past it.
  CurConfig->circle = std::numeric_limits<int32_t>::max();
  w.WndProcThumbClick(0);
  EXPECT_EQ(CurConfig->circle, 1001);
}

TEST_F(WindowLife, BrokenRegistryOrStoreStillOpensAWindowThatTakesClicks) {
  enum Broken { kRegistry, kStore };
  for (Broken b : {kRegistry, kStore}) {
    TTSC* c = LoadConfig();
    // Skin "7" is stored first so the end of the test can check that it survives.
    c->skin_name = "7";
    SaveConfig(c);
    QString file = b == kRegistry ? Path("config") + "/Zolta/registry/HKEY_CLASSES_ROOT.json"
                                  : QString::fromStdString(DatabasePath());
    QByteArray original;
    {
      QFile f(file);
      if (f.open(QIODevice::ReadOnly)) original = f.readAll();
    }
    QDir().mkpath(QFileInfo(file).path());
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      // The registry case gets a torn JSON start; the store case gets text that is no database.
      f.write(b == kRegistry ? "{\"torn" : "this is not a database at all, not even close....");
    }
    TunitMain& w = Open();
    ASSERT_NE(CurConfig, nullptr);
    w.show();
    // Scene clicks on the main buttons, direct handler calls and a slider move must all run on the
    // broken start without failing.
    for (TvxVisualObject* o : std::initializer_list<TvxVisualObject*>{
             parts::btnPlay(w), parts::btnNext(w), parts::btnSound(w), parts::btnLocalSearch(w), parts::btnSearch(w)})
      w.Scene()->Click(At(o));
    w.btnPlayClick(nullptr);
    w.btnNextClick(nullptr);
    parts::soundTrackBar(w)->SetValue(30);
    w.close();
    window.reset();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(original);
    f.close();
    // For the registry case, the file is then removed altogether.
    if (b == kRegistry) QFile::remove(file);
    // Settings that could not be read are not written over the stored row.
    EXPECT_EQ(LoadConfig()->skin_name, "7") << int(b);
  }
}

TEST_F(WindowLife, StoredValuesOutOfRangeAreTakenSafely) {
  struct Case {
    int volume;
    float engine;
    int saved;
  } cases[] = {{500, 1.0f, 100}, {-20, 0.0f, 0}, {100, 1.0f, 100}};
  for (const Case& c : cases) {
    StoreSettings([&](TTSC& t) {
      t.con_volv = c.volume;
      t.now_psi = 99;
    });
    TunitMain& w = Open();
    ASSERT_NE(PlayerEngine, nullptr);
    EXPECT_FLOAT_EQ(PlayerEngine->Volume(), c.engine);
    // A stored now_psi of 99 is set back to 0 when the window opens.
    EXPECT_EQ(CurConfig->now_psi, 0);
    w.close();
    window.reset();
    // The clamped volume is what closing writes back to the store.
    EXPECT_EQ(LoadConfig()->con_volv, c.saved);
  }
}
