// The form: the scene tree of the main window in one table (the object made and bound to its
// member, parent, place, size, first state, text, hint, style), the settings that do not fit
// a column, the pictures of the form, the bitmap list and the binding of every event to its
// handler.
#include "player/quavelMain.h"

#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxAnimation.h"
#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxText.h"
#include "platform/scene/controls/TvxHudCheckBox.h"
#include "platform/scene/controls/TvxHudTextBox.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/scene/controls/TvxMessagePopup.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "platform/scene/controls/TvxStringListBox.h"
#include "platform/scene/controls/TvxTrackBar.h"
#include "player/styles/MainWindowStyles.h"

#include <QPainter>
#include <QSvgRenderer>
#include <type_traits>

namespace {

// Builds the main window's scene. CreateForm sets up the transparent scene and the GUI layer, then
// walks the kForm table. For each row, the make function allocates the object and stores it in its
// TunitMain member, ApplyRow applies the row's settings, and the parent is looked up by name among
// the objects already made. DrawFirstArt queues what the first frame shows for drawing ahead,
// while other pictures go through LaterArt into FArtLater for DrawArtAhead. Settings no column
// holds come after the table, and BindFormEvents connects the events to their TunitMain handlers
// last.
enum : unsigned {
  fHidden = 1,    // Visible false at start
  fNoHit = 2,     // takes no mouse
  fHand = 4,      // hand cursor
  fClip = 8,      // clips its children
  fClear = 16,    // fill "#00000000", no outline
  fDisabled = 32  // Enabled false at start
};

// One row of the form table. An empty string leaves that setting alone, and style must not be null
// because ApplyRow dereferences it.
struct FormObject {
  const char* name;
  // Creates the object, stores it in its TunitMain member and returns it; filled with Make or
  // MakeAt.
  TvxObject* (*make)(TunitMain&);
  // Name of an object made by an earlier row, or GuiMain; CreateForm looks it up with map::at,
  // which throws std::out_of_range when no such object has been made yet.
  const char* parent;
  // Passed to SetBounds only when the object is a visual one; the animation rows hold zeros.
  float x, y, w, h;
  // vaNone leaves the object's own alignment untouched.
  TvxAlign align;
  // ORed bits from the enum above; 0 keeps every default.
  unsigned flags;
  // Given only to buttons, texts, HUD text boxes and HUD check boxes; on other kinds it has no
  // effect.
  const char* text;
  // A non-empty hint also turns ShowHint on.
  const char* hint;
  // Style resource name given to SetResource; empty sets none.
  const char* style;
};

// A new object of the member's kind, stored in the member.
template <auto Member>
TvxObject* Make(TunitMain& w) {
  using T = std::remove_pointer_t<std::remove_reference_t<decltype(w.*Member)>>;
  // T is the member's pointee type, so &TunitMain::btnPlay yields a new object of btnPlay's
  // declared type; the member is set before returning so the code after the table can use it at
  // once.
  auto* o = new T;
  w.*Member = o;
  return o;
}

// The same for entry I of a member array.
template <auto Member, size_t I>
TvxObject* MakeAt(TunitMain& w) {
  using T = std::remove_pointer_t<typename std::remove_reference_t<decltype(w.*Member)>::value_type>;
  auto* o = new T;
  (w.*Member)[I] = o;
  return o;
}

// Applies one table row to a freshly made object. Name and visibility go on every object;
// everything else needs AsVisual to return a visual object, so any other kind returns after those
// two steps.
void ApplyRow(TvxObject* o, const FormObject& f) {
  o->SetName(QString::fromUtf8(f.name));
  o->SetVisible(!(f.flags & fHidden));
  TvxVisualObject* v = AsVisual(o);
  if (!v) return;
  v->SetBounds(f.x, f.y, f.w, f.h);
  if (f.align != vaNone) v->SetAlign(f.align);
  if (f.flags & fNoHit) v->SetHitTest(false);
  if (f.flags & fHand) v->SetCursor(crHandPoint);
  if (f.flags & fClip) v->SetClipChildren(true);
  if (f.flags & fDisabled) v->SetEnabled(false);
  const QString hint = QString::fromUtf8(f.hint);
  if (!hint.isEmpty()) {
    v->SetHint(hint);
    v->SetShowHint(true);
  }
  // Set before the fClear overrides and the text, so those row values are applied after the style.
  if (*f.style) v->SetResource(QString::fromUtf8(f.style));
  // fClear only takes effect when the object is a shape: its fill becomes vcNull and its stroke is
  // removed.
  if (auto* r = dynamic_cast<TvxShape*>(v); r && (f.flags & fClear)) {
    r->Fill().SetColor(vcNull);
    r->Stroke().SetKind(vgBrushNone);
  }
  // Text goes last and an empty text returns early; the casts are tried in order and the first
  // that matches receives the text.
  const QString text = QString::fromUtf8(f.text);
  if (text.isEmpty()) return;
  if (auto* b = dynamic_cast<TvxButton*>(v)) b->SetText(text);
  else if (auto* t = dynamic_cast<TvxText*>(v)) t->SetText(text);
  else if (auto* e = dynamic_cast<TvxHudTextBox*>(v)) e->SetText(text);
  else if (auto* c = dynamic_cast<TvxHudCheckBox*>(v)) c->SetText(text);
}

// Every caller gets a white fill; a size of 0, as for the two time labels, keeps the font,
// alignment and wrapping the text already has.
void SetupWhiteText(TvxText* t, float size) {
  t->Fill().SetColor(vcWhite);
  if (size > 0) {
    t->SetFontFamily(QStringLiteral("微软雅黑"));
    t->SetFontSize(size);
    t->SetHorzTextAlign(vgTextAlignNear);
    t->SetWordWrap(false);
  }
}

// Sets up a float animation run by the IsMouseOver trigger. The callers pass equal start and stop
// values, so the property never changes and the animation only takes the given seconds before the
// OnFinish handler bound in BindFormEvents fires.
void SetupDelay(TvxFloatAnimation* a, const char* property, float from, float to, float seconds) {
  a->SetPropertyName(QString::fromUtf8(property));
  a->SetStartValue(from);
  a->SetStopValue(to);
  a->SetDuration(seconds);
  a->SetTrigger(QStringLiteral("IsMouseOver=true"));
}

}  // namespace

// Renders :/art/<name>.svg into a transparent premultiplied ARGB image of exactly the requested
// size; a missing or unreadable file yields that transparent image instead of failing.
QImage TunitMain::ArtImage(const QString& name, const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer svg(QStringLiteral(":/art/%1.svg").arg(name));
  // The painter lives only inside this block, so it has finished painting before the image is
  // returned.
  if (svg.isValid()) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The SVG is drawn into the full target rectangle, e.g. a 106×106 request for disc covers all
    // 106×106 pixels.
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return image;
}

// Wraps the drawing in a TvxLazyImage. Name and size are captured by value, and ArtImage runs only
// when the lazy image calls the lambda, not here.
TvxLazyImage TunitMain::Art(const QString& name, const QSize& size) {
  return TvxLazyImage([name, size] { return ArtImage(name, size); });
}

// Like Art, but the picture is also queued in FArtLater for DrawArtAhead; the caller keeps the
// same handle that was queued.
TvxLazyImage TunitMain::LaterArt(const QString& name, const QSize& size) {
  TvxLazyImage picture = Art(name, size);
  FArtLater.push_back(picture);
  return picture;
}

// Only the first call hands FArtLater to a TvxDrawAhead. The clear leaves the moved-from vector
// empty, and on any later call the queued pictures are just dropped from the queue.
void TunitMain::DrawArtAhead() {
  if (!FArtAhead) FArtAhead = std::make_unique<TvxDrawAhead>(std::move(FArtLater));
  FArtLater.clear();
}

// Fills bmplist1 with kPictureCount named pictures and appends each one to first, so DrawFirstArt
// can have them drawn together with the first frame.
void TunitMain::LoadBitmapList(std::vector<TvxLazyImage>& first) {
  // Name and the size each picture is drawn at.
  struct Entry {
    const char* name;
    int w, h;
  };
  // Entry i is drawn from the file bmpNN, where NN is i in two digits, at the entry's size, and is
  // added to the list under the entry's name; e.g. entry 7 is 48×48 and comes from bmp07.
  static const Entry kBitmaps[kPictureCount] = {
      {"关闭", 16, 16},    {"最小化", 16, 16},   {"设置", 16, 16},     {"单曲循环", 16, 16},
      {"顺序播放", 16, 16}, {"列表循环", 16, 16}, {"随机播放", 16, 16}, {"播放", 48, 48},
      {"暂停", 48, 48},    {"下一首", 32, 32},   {"音量", 16, 16},     {"返回", 36, 36},
      {"m_关闭", 16, 16},  {"m设置", 16, 16},    {"m最小化", 16, 16},  {"喇叭X", 16, 16},
      {"删除", 16, 16},    {"默认专辑", 64, 64}, {"添加", 16, 16},     {"", 25, 35},
      {"搜索", 16, 16},    {"意见反馈", 16, 16}};
  // Cleared first, so a second call does not pile up duplicates in bmplist1, though first still
  // receives every picture again.
  bmplist1.Clear();
  for (int i = 0; i < kPictureCount; ++i) {
    // Zero-padded to two digits: i = 7 gives bmp07, i = 21 gives bmp21.
    const QString file = QStringLiteral("bmp%1").arg(i, 2, 10, QLatin1Char('0'));
    const TvxLazyImage image = Art(file, QSize(kBitmaps[i].w, kBitmaps[i].h));
    bmplist1.Add(QString::fromUtf8(kBitmaps[i].name), image);
    first.push_back(image);
  }
}

// Gathers what the first frame needs: the bitmap list, the zolta icon in eight sizes from 16 to
// 256, and the first background. All of it goes to one TvxDrawAhead.
void TunitMain::DrawFirstArt() {
  std::vector<TvxLazyImage> first;
  LoadBitmapList(first);
  for (int s : {16, 22, 24, 32, 48, 64, 128, 256})
    FIconArt.push_back(Art(QStringLiteral("zolta"), QSize(s, s)));
  first.insert(first.end(), FIconArt.begin(), FIconArt.end());
  // The first background goes through LaterArt, so it sits in FArtLater as well as in first. The
  // same handle later becomes DBImage[0]'s picture and, through it, the form's background.
  FFirstBackground = LaterArt(QStringLiteral("bg1"), QSize(520, 315));
  first.push_back(FFirstBackground);
  // first is moved into the drawer, which FArtFirst owns for as long as TunitMain holds it.
  FArtFirst = std::make_unique<TvxDrawAhead>(std::move(first));
}

// Builds the whole window and assigns the form members, so it must run before any handler,
// FormPart or list code uses them.
void TunitMain::CreateForm() {
  mainBs = new TdxScene(this);
  // The scene is 550×330 and the GUI layer 520×315. The 30 and 15 pixel differences leave 15
  // pixels at each side and 7.5 at the top and bottom around the layer.
  mainBs->setGeometry(0, 0, 550, 330);
  mainBs->SetAllowDrag(true);
  mainBs->SetTransparency(true);
  // A fill with zero alpha keeps the scene background see-through.
  mainBs->SetFillColor(vgColorFromText(QStringLiteral("#00000000")));
  mainBs->SetAmbientColor(vgColorFromText(QStringLiteral("#FF202020")));

  LoadMainWindowStyles(Resources1);
  // What the first frame shows is drawn on a worker while the form is built (what is read
  // before waits for it); the other pages' pictures after the first paint.
  DrawFirstArt();

  // Root1 and GuiMain are made outside the table; every table row hangs beneath GuiMain, directly
  // or through Root2.
  Root1 = new TdxVisualObject;
  Root1->SetName(QStringLiteral("Root1"));
  mainBs->AddObject(Root1);
  GuiMain = new TdxGUIObjectLayer;
  GuiMain->SetName(QStringLiteral("GuiMain"));
  // 275,165 is half of the 550×330 scene geometry, and 520×315 matches the table's Root2 and
  // RectangleRoot rows.
  GuiMain->SetPosition(275, 165, 0);
  GuiMain->SetSize(520, 315, 8);
  GuiMain->SetTwoSide(true);
  GuiMain->SetModulationColor(vcWhite);
  GuiMain->SetShowHint(true);
  // Resources1 was filled by LoadMainWindowStyles above, before the layer refers to it.
  GuiMain->SetStyle(&Resources1);
  GuiMain->SetParent(Root1);

  // Drawing order: a later sibling lies on top of an earlier one. Each row makes its object
  // and binds it to its member in one step.
  static const FormObject kForm[] = {
      // name                   made and bound as                          parent ...
      {"Root2",                 &Make<&TunitMain::Root2>,                  "GuiMain",             0,     0,     520,   315,   vaNone,  0,                    "",                  "",             ""},
      {"RectangleRoot",         &Make<&TunitMain::RectangleRoot>,          "Root2",               0,     0,     520,   315,   vaTop,   fNoHit,               "",                  "",             ""},
      {"RectangleList",         &Make<&TunitMain::RectangleList>,          "RectangleRoot",       0,     44.5,  520,   273,   vaNone,  fClip | fClear,       "",                  "",             ""},
      {"musicListBox",          &Make<&TunitMain::musicListBox>,           "RectangleList",       0,     0,     520,   273,   vaClient, fHand,               "",                  "",             "musicListBoxStyle1"},
      {"RectanglePlay",         &Make<&TunitMain::RectanglePlay>,          "RectangleRoot",       0,     44.5,  520,   273,   vaNone,  fHidden | fClear,     "",                  "",             ""},
      {"vxtxtSinger",           &Make<&TunitMain::vxtxtSinger>,            "RectanglePlay",       187,   73,    266,   46,    vaNone,  fNoHit,               "",                  "",             ""},
      {"vxtxtSongName",         &Make<&TunitMain::vxtxtSongName>,          "RectanglePlay",       187,   124.5, 259,   49.5,  vaNone,  fNoHit,               "",                  "",             ""},
      {"btnPlay",               &Make<&TunitMain::btnPlay>,                "RectanglePlay",       373,   207.5, 50,    50,    vaNone,  fHand,                "",                  "播放/暂停",    "btnStyleEffect"},
      {"btnNext",               &Make<&TunitMain::btnNext>,                "RectanglePlay",       425,   225.5, 32,    32,    vaNone,  fHand,                "",                  "下一首",       "btnStyleEffect"},
      {"vxtxtTotalTime",        &Make<&TunitMain::vxtxtTotalTime>,         "RectanglePlay",       132,   237,   49,    20.5,  vaNone,  0,                    "00:00",             "",             ""},
      {"vxtxtCurTime",          &Make<&TunitMain::vxtxtCurTime>,           "RectanglePlay",       283,   237,   49,    20.5,  vaNone,  0,                    "00:00",             "",             ""},
      {"musicProgress",         &Make<&TunitMain::musicProgress>,          "RectanglePlay",       143,   223,   178,   14,    vaNone,  fHand,                "",                  "",             "musicProgressStyle1"},
      {"bRectangleSound",       &Make<&TunitMain::bRectangleSound>,        "RectanglePlay",       465,   164,   23,    93.5,  vaNone,  fClear,               "",                  "",             ""},
      {"soundTrackBar",         &Make<&TunitMain::soundTrackBar>,          "bRectangleSound",     6,     3,     10,    71.5,  vaNone,  0,                    "",                  "",             "musicTrack_vs"},
      {"btnSound",              &Make<&TunitMain::btnSound>,               "bRectangleSound",     1,     73.5,  20,    20,    vaNone,  fHand,                "",                  "静音",         "btnStyleEffect"},
      {"btnSoundFloatAnimation",&Make<&TunitMain::btnSoundFloatAnimation>, "btnSound",            0,     0,     0,     0,     vaNone,  0,                    "",                  "",             ""},
      {"TbFloatAnimation",      &Make<&TunitMain::TbFloatAnimation>,       "RectanglePlay",       0,     0,     0,     0,     vaNone,  0,                    "",                  "",             ""},
      {"RectangleCircle",       &Make<&TunitMain::RectangleCircle>,        "RectanglePlay",       341,   155,   26,    98,    vaNone,  fHidden | fClear,     "",                  "",             ""},
      {"btnOrder",              &Make<&TunitMain::btnOrder>,               "RectangleCircle",     -2,    -3,    32,    32,    vaNone,  0,                    "",                  "顺序播放",     "btnStyleEffect"},
      {"btnRandom",             &Make<&TunitMain::btnRandom>,              "RectangleCircle",     -2,    22,    32,    32,    vaNone,  0,                    "",                  "随机播放",     "btnStyleEffect"},
      {"btnSingle",             &Make<&TunitMain::btnSingle>,              "RectangleCircle",     -2,    47,    32,    32,    vaNone,  0,                    "",                  "单曲循环",     "btnStyleEffect"},
      {"btnCircle",             &Make<&TunitMain::btnCircle>,              "RectanglePlay",       338,   227.5, 32,    32,    vaNone,  fHand,                "",                  "循环模式",     "btnStyleEffect"},
      {"FloatAnimation1",       &Make<&TunitMain::FloatAnimation1>,        "btnCircle",           0,     0,     0,     0,     vaNone,  0,                    "",                  "",             ""},
      {"imageDisc",             &Make<&TunitMain::imageDisc>,              "RectanglePlay",       42,    67,    106,   106,   vaNone,  fHidden,              "",                  "",             ""},
      {"FloatAnimation2",       &Make<&TunitMain::FloatAnimation2>,        "imageDisc",           0,     0,     0,     0,     vaNone,  0,                    "",                  "",             ""},
      {"imageArtist",           &Make<&TunitMain::imageArtist>,            "RectanglePlay",       65,    66,    120,   108,   vaNone,  fHand,                "",                  "",             ""},
      {"imgTip",                &Make<&TunitMain::imgTip>,                 "RectangleRoot",       122,   0,     405,   264,   vaNone,  fHidden | fHand,      "",                  "",             ""},
      {"RectangleOL",           &Make<&TunitMain::RectangleOL>,            "RectangleRoot",       0,     44.5,  520,   270.5, vaNone,  fHidden | fClear,     "",                  "",             ""},
      {"btnOLper",              &Make<&TunitMain::btnOLper>,               "RectangleOL",         0,     0,     55,    270.5, vaLeft,  0,                    "",                  "",             "btnStyleWhite"},
      {"btnOLnext",             &Make<&TunitMain::btnOLnext>,              "RectangleOL",         465,   0,     55,    270.5, vaRight, 0,                    "",                  "",             "btnStyleWhite"},
      {"OLListBox",             &Make<&TunitMain::OLListBox>,              "RectangleOL",         55,    0,     410,   270.5, vaNone,  0,                    "",                  "",             "musicListBoxStyle1"},
      {"RectangleTop",          &Make<&TunitMain::RectangleTop>,           "RectangleRoot",       0,     0,     520,   44.5,  vaTop,   fNoHit | fClear,      "",                  "",             ""},
      {"LayoutTopcenterList",   &Make<&TunitMain::LayoutTopcenterList>,    "RectangleTop",        77,    0,     336,   44.5,  vaNone,  0,                    "",                  "",             ""},
      {"btnClearlist",          &Make<&TunitMain::btnClearlist>,           "LayoutTopcenterList", 76,    7.5,   107,   32.5,  vaNone,  0,                    "清空列表",          "",             "btnStyleWhite"},
      {"btnSearch",             &Make<&TunitMain::btnSearch>,              "LayoutTopcenterList", 183,   7.5,   107,   32.5,  vaNone,  0,                    "云歌库",            "",             "btnStyleWhite"},
      {"LayoutTopcenterSearch", &Make<&TunitMain::LayoutTopcenterSearch>,  "RectangleTop",        77,    0,     336,   44.5,  vaNone,  fHidden,              "",                  "",             ""},
      {"btnOL",                 &Make<&TunitMain::btnOL>,                  "LayoutTopcenterSearch", 230, 5,     59,    32.5,  vaNone,  0,                    "搜索",              "",             "btnStyleWhite"},
      {"textSearch",            &Make<&TunitMain::textSearch>,             "LayoutTopcenterSearch", 10,  7,     210,   27.5,  vaNone,  0,                    "输入搜索歌曲名",    "",             "HudTextBox1Style1"},
      {"LayoutTopleft",         &Make<&TunitMain::LayoutTopleft>,          "RectangleTop",        0,     0,     77,    44.5,  vaLeft,  0,                    "",                  "",             ""},
      {"btnReturn",             &Make<&TunitMain::btnReturn>,              "LayoutTopleft",       3,     0,     52,    40,    vaNone,  fHidden | fHand,      "",                  "返回列表界面", "btnStyleEffect"},
      {"LayoutTopright",        &Make<&TunitMain::LayoutTopright>,         "RectangleTop",        413,   0,     107,   44.5,  vaRight, 0,                    "",                  "",             ""},
      {"btnAdd",                &Make<&TunitMain::btnAdd>,                 "LayoutTopright",      67,    0,     20,    20,    vaNone,  fHand,                "",                  "添加歌曲",     "btnStyleBlack"},
      {"btnClose",              &Make<&TunitMain::btnClose>,               "LayoutTopright",      87,    0,     20,    20,    vaNone,  fHand,                "",                  "最小化至托盘", "btnStyleBlack"},
      {"btnSet",                &Make<&TunitMain::btnSet>,                 "LayoutTopright",      47,    0,     20,    20,    vaNone,  fHand,                "",                  "设置",         "btnStyleBlack"},
      {"btnLocalSearch",        &Make<&TunitMain::btnLocalSearch>,         "LayoutTopright",      27,    0,     20,    20,    vaNone,  fHand,                "",                  "本地歌曲搜索", "btnStyleBlack"},
      {"btnSuggest",            &Make<&TunitMain::btnSuggest>,             "LayoutTopright",      7,     0,     20,    20,    vaNone,  fHand,                "",                  "意见反馈",     "btnStyleBlack"},
      {"hudtextSearch",         &Make<&TunitMain::hudtextSearch>,          "LayoutTopright",      107,   22.5,  107,   22,    vaNone,  0,                    "输入本地歌曲信息",  "",             "HudTextBox1Style1"},
      {"RectangleSearch",       &Make<&TunitMain::RectangleSearch>,        "LayoutTopright",      -143,  44.5,  250,   100,   vaNone,  fHidden,              "",                  "",             ""},
      {"StringListBoxSearch",   &Make<&TunitMain::StringListBoxSearch>,    "RectangleSearch",    0,     0,     250,   100,   vaClient, fNoHit,              "",                  "",             "musicListBoxStyle1"},
      {"MsgPop",                &Make<&TunitMain::MsgPop>,                 "RectangleRoot",       0,     0,     520,   210,   vaNone,  fHidden,              "",                  "",             "MsgPopStyle1"},
      {"labelDel",              &Make<&TunitMain::labelDel>,               "MsgPop",              188,   34,    270,   75.5,  vaNone,  0,                    "",                  "",             ""},
      {"msgBtnOk",              &Make<&TunitMain::msgBtnOk>,               "MsgPop",              334,   153.5, 62,    24.5,  vaNone,  0,                    "确定",              "",             "msgButtonStyle"},
      {"msgBtnNo",              &Make<&TunitMain::msgBtnNo>,               "MsgPop",              406,   153.5, 62,    24.5,  vaNone,  0,                    "取消",              "",             "msgButtonStyle"},
      {"Image1",                &Make<&TunitMain::Image1>,                 "MsgPop",              48,    34,    100,   100,   vaNone,  0,                    "",                  "",             ""},
      {"suggestPop",            &Make<&TunitMain::suggestPop>,             "RectangleRoot",       0,     0,     520,   210,   vaNone,  fHidden,              "",                  "",             "MsgPopStyle1"},
      {"btnSOK",                &Make<&TunitMain::btnSOK>,                 "suggestPop",          125,   118,   75,    29.5,  vaNone,  0,                    "确定",              "",             ""},
      {"HudTextBoxSuggest",     &Make<&TunitMain::HudTextBoxSuggest>,      "suggestPop",          141,   27,    230,   30.5,  vaNone,  0,                    "建议",              "",             ""},
      {"btnSCancer",            &Make<&TunitMain::btnSCancer>,             "suggestPop",          305,   118,   75,    29.5,  vaNone,  0,                    "取消",              "",             ""},
      {"HudTextBoxMail",        &Make<&TunitMain::HudTextBoxMail>,         "suggestPop",          141,   70,    230,   29.5,  vaNone,  0,                    "邮箱",              "",             ""},
      {"vxhdlblHudLabel2",      &Make<&TunitMain::vxhdlblHudLabel2>,       "suggestPop",          101,   158,   310,   28.5,  vaNone,  0,                    "适当吐槽 轻喷即可 欢迎骚扰", "",  ""},
      {"RectangleSet",          &Make<&TunitMain::RectangleSet>,           "Root2",               53,    30,    414,   256,   vaNone,  fHidden | fNoHit,     "",                  "",             ""},
      {"checkAutoStart",        &Make<&TunitMain::checkAutoStart>,         "RectangleSet",        52,    21,    136,   31.5,  vaNone,  0,                    "设置开机启动",      "",             "checkAutoStartStyle1"},
      {"DBImage1",              &MakeAt<&TunitMain::DBImage, 0>,           "RectangleSet",        200,   74,    40,    40,    vaNone,  fHand,                "",                  "",             ""},
      {"DBImage2",              &MakeAt<&TunitMain::DBImage, 1>,           "RectangleSet",        255,   74,    40,    40,    vaNone,  fHand,                "",                  "",             ""},
      {"DBImage3",              &MakeAt<&TunitMain::DBImage, 2>,           "RectangleSet",        310,   74,    40,    40,    vaNone,  fHand,                "",                  "",             ""},
      {"DBImage4",              &MakeAt<&TunitMain::DBImage, 3>,           "RectangleSet",        365,   74,    40,    40,    vaNone,  fHand,                "",                  "",             ""},
      {"DBImage5",              &MakeAt<&TunitMain::DBImage, 4>,           "RectangleSet",        200,   131,   40,    40,    vaNone,  fHand,                "",                  "",             ""},
      {"DBImage6",              &MakeAt<&TunitMain::DBImage, 5>,           "RectangleSet",        255,   131,   40,    40,    vaNone,  fHand,                "",                  "",             ""},
      {"DBImage7",              &MakeAt<&TunitMain::DBImage, 6>,           "RectangleSet",        310,   131,   40,    40,    vaNone,  fHand,                "",                  "",             ""},
      {"DBImage8",              &MakeAt<&TunitMain::DBImage, 7>,           "RectangleSet",        365,   131,   40,    40,    vaNone,  fHand,                "",                  "",             ""},
      {"HudLabel1",             &Make<&TunitMain::HudLabel1>,              "RectangleSet",        54,    74,    120,   40,    vaNone,  0,                    "设置播放器背景",    "",             ""},
      {"btnOK",                 &Make<&TunitMain::btnOK>,                  "RectangleSet",        327,   196,   62,    26.5,  vaNone,  0,                    "完成",              "",             "btnStyleWhite"},
  };
  // Objects by name, seeded with GuiMain because it is made outside the table. A parent not yet in
  // the map makes at() throw, so rows must list parents before children, and the table order also
  // fixes the drawing order.
  std::map<QString, TvxObject*> made;
  made[QStringLiteral("GuiMain")] = GuiMain;
  for (const FormObject& f : kForm) {
    TvxObject* o = f.make(*this);
    ApplyRow(o, f);
    // The parent is set after ApplyRow, so the object already has its name, bounds and style when
    // it is attached.
    o->SetParent(made.at(QString::fromUtf8(f.parent)));
    // Keyed by the name ApplyRow set; a second row with the same name would replace the first for
    // later lookups.
    made[o->Name()] = o;
  }


  // Settings that do not fit the table. The pictures of the pages and pop-ups are drawn when
  // first shown, or ahead after the first paint (the order here); the form's background is
  // the first page's.
  imageDisc->SetBitmap(LaterArt(QStringLiteral("disc"), QSize(106, 106)));
  // These four pictures and the settings panel are queued through LaterArt in this order, so
  // DrawArtAhead draws them in this order after the first paint.
  imageDisc->SetWrapMode(vgImageFit);
  imageArtist->SetBitmap(LaterArt(QStringLiteral("artist"), QSize(120, 108)));
  imageArtist->SetWrapMode(vgImageFit);
  imgTip->SetBitmap(LaterArt(QStringLiteral("tip"), QSize(405, 264)));
  imgTip->SetWrapMode(vgImageFit);
  Image1->SetBitmap(LaterArt(QStringLiteral("question"), QSize(100, 100)));
  Image1->SetWrapMode(vgImageFit);
  // The panel picture is 414×256, the size of the RectangleSet row.
  RectangleSet->Fill().SetBitmap(LaterArt(QStringLiteral("settings_panel"), QSize(414, 256)),
                                 vgWrapTileOriginal);
  // Eight background thumbnails. DBImage[0] reuses the first background; i = 1 to 7 give bg2 to
  // bg8, each drawn at the full 520×315 and stretched into its 40×40 row.
  for (int i = 0; i < 8; ++i) {
    DBImage[size_t(i)]->SetBitmap(
        i == 0 ? FFirstBackground : LaterArt(QStringLiteral("bg%1").arg(i + 1), QSize(520, 315)));
    DBImage[size_t(i)]->SetWrapMode(vgImageStretch);
  }
  // The form background takes the first thumbnail's picture, so at start it shows bg1.
  RectangleRoot->Fill().SetBitmap(DBImage[0]->Picture(), vgWrapTileStretch);
  RectangleRoot->Stroke().SetKind(vgBrushNone);

  // The list asks MakeSongRow to build rows and BindSongRow to fill a row for an index, rather
  // than holding items made here.
  musicListBox->SetModel([this] { return MakeSongRow(); },
                         [this](TvxListBoxItem* item, int i) { BindSongRow(item, i); });
  musicListBox->SetMouseTracking(true);
  musicListBox->SetUseSmallScrollBars(true);
  OLListBox->SetMouseTracking(true);
  OLListBox->SetUseSmallScrollBars(true);
  StringListBoxSearch->SetItemHeight(19);
  StringListBoxSearch->SetTextAlign(vgTextAlignNear);
  StringListBoxSearch->SetUseSmallScrollBars(true);
  hudtextSearch->SetTag(8);
  RectangleSearch->Fill().SetColor(vgColorFromText(QStringLiteral("#FF9D9D9D")));

  // Drawn at once with ArtImage rather than lazily, so these two buttons have their pictures
  // before the first paint.
  btnOLper->SetBitmap(ArtImage(QStringLiteral("ol_prev"), QSize(32, 32)));
  btnOLnext->SetBitmap(ArtImage(QStringLiteral("ol_next"), QSize(32, 32)));

  // Singer and song name get the font at sizes 23 and 20; the two time labels pass 0 and are only
  // turned white.
  SetupWhiteText(vxtxtSinger, 23);
  SetupWhiteText(vxtxtSongName, 20);
  SetupWhiteText(vxtxtTotalTime, 0);
  SetupWhiteText(vxtxtCurTime, 0);

  // Bitmap sizes fit the table bounds, e.g. 48 inside the 50×50 btnPlay and 32 in the 32×32
  // btnNext.
  btnPlay->SetBitmapSize(48);
  btnNext->SetBitmapSize(32);
  btnSound->SetBitmapSize(16);
  for (TvxBitmapButton* b : {btnCircle, btnOrder, btnRandom, btnSingle}) b->SetBitmapSize(16);
  // The list-loop picture until the stored mode names its own (a damaged mode keeps it).
  btnCircle->SetBitmap(Picture(TPicture::ListLoop));
  for (TvxBitmapButton* b : {btnOLper, btnOLnext}) b->SetBitmapSize(32);
  btnReturn->SetBitmapSize(36);
  btnReturn->SetBitmapLayout(vgGlyphTop);
  for (TvxBitmapButton* b : {btnAdd, btnClose, btnSet, btnLocalSearch, btnSuggest}) {
    b->SetBitmapSize(16);
    b->SetBitmapLayout(vgGlyphCenter);
  }
  btnAdd->SetFontSize(8);
  btnAdd->SetFontStyle(vgFontBold);

  // Progress and volume both run from 0 to 100; the vertical volume bar starts at 100 and reports
  // while it is dragged.
  musicProgress->SetOrientation(vgHorizontal);
  musicProgress->SetMax(100);
  musicProgress->SetAnimated(false);  // until a song plays
  soundTrackBar->SetOrientation(vgVertical);
  soundTrackBar->SetMax(100);
  soundTrackBar->SetValue(100);
  soundTrackBar->SetTracking(true);

  // btnSound's timer holds Opacity at 1 for 0.1 s of hover; the other two name no property and
  // last 0.01 s and 0.2 s before their Finish handlers run.
  SetupDelay(btnSoundFloatAnimation, "Opacity", 1, 1, 0.1f);
  SetupDelay(TbFloatAnimation, "", 0, 0, 0.01f);
  SetupDelay(FloatAnimation1, "", 0, 0, 0.2f);
  // The disc animation goes from 0 to 360 every 2 seconds and loops, enabled from the start; the
  // row makes imageDisc its parent, and imageDisc starts hidden.
  FloatAnimation2->SetPropertyName(QStringLiteral("RotateAngle"));
  FloatAnimation2->SetStartValue(0);
  FloatAnimation2->SetStopValue(360);
  FloatAnimation2->SetDuration(2);
  FloatAnimation2->SetLoop(true);
  FloatAnimation2->SetEnabled(true);

  // Both pop-ups are placed against the top bar, MsgPop 8 pixels lower than suggestPop.
  MsgPop->SetPlacementTarget(RectangleTop);
  MsgPop->SetVerticalOffset(8);
  suggestPop->SetPlacementTarget(RectangleTop);
  suggestPop->SetVerticalOffset(0);
  labelDel->SetFontSize(18);
  // MsgPop's OK and Cancel buttons end its modal run with mrYes and mrNo.
  msgBtnOk->SetModalResult(mrYes);
  msgBtnNo->SetModalResult(mrNo);
  // btnSuggestClick goes on only when suggestPop's ShowModal returns mrYes, which only btnSOK
  // gives; btnSCancer gives mrNo.
  btnSOK->SetModalResult(mrYes);
  btnSCancer->SetModalResult(mrNo);
  // The three labels center their text both ways inside their table bounds.
  for (TvxHudLabel* l : {labelDel, HudLabel1, vxhdlblHudLabel2}) {
    l->SetHorzTextAlign(vgTextAlignCenter);
    l->SetVertTextAlign(vgTextAlignCenter);
  }

  // Events are bound last, after every member the handlers use has been set.
  BindFormEvents();
}

// Each adapter takes a TunitMain member function of one signature and returns a lambda holding
// this and the pointer, so handlers stay plain member functions. The four adapters cover notify,
// mouse button, mouse move and key events.
void TunitMain::BindFormEvents() {
  using namespace std::placeholders;
  auto notify = [this](void (TunitMain::*m)(TvxObject*)) {
    return [this, m](TvxObject* s) { (this->*m)(s); };
  };
  auto mouse = [this](void (TunitMain::*m)(TvxObject*, TMouseButton, TShiftState, float, float)) {
    return [this, m](TvxObject* s, TMouseButton b, TShiftState sh, float x, float y) {
      (this->*m)(s, b, sh, x, y);
    };
  };
  auto move = [this](void (TunitMain::*m)(TvxObject*, TShiftState, float, float, float, float)) {
    return [this, m](TvxObject* s, TShiftState sh, float x, float y, float dx, float dy) {
      (this->*m)(s, sh, x, y, dx, dy);
    };
  };
  auto key = [this](void (TunitMain::*m)(TvxObject*, uint16_t&, QChar&, TShiftState)) {
    return [this, m](TvxObject* s, uint16_t& k, QChar& c, TShiftState sh) { (this->*m)(s, k, c, sh); };
  };

  musicListBox->OnMouseMove = move(&TunitMain::musicListBoxMouseMove);
  musicListBox->OnMouseUp = mouse(&TunitMain::musicListBoxMouseUp);
  // Clicking the empty-list tip runs the same handler as btnAdd.
  imgTip->OnClick = notify(&TunitMain::btnAddClick);
  btnPlay->OnClick = notify(&TunitMain::btnPlayClick);
  btnNext->OnClick = notify(&TunitMain::btnNextClick);
  musicProgress->OnMouseUp = mouse(&TunitMain::musicProgressMouseUp);
  soundTrackBar->OnChange = notify(&TunitMain::soundTrackBarChange);
  btnSound->OnClick = notify(&TunitMain::btnSoundClick);
  // These finish handlers run when the hover animations set up by SetupDelay end.
  btnSoundFloatAnimation->OnFinish = notify(&TunitMain::btnSoundFloatAnimationFinish);
  TbFloatAnimation->OnFinish = notify(&TunitMain::TbFloatAnimationFinish);
  btnOrder->OnClick = notify(&TunitMain::btnOrderClick);
  btnRandom->OnClick = notify(&TunitMain::btnRandomClick);
  btnSingle->OnClick = notify(&TunitMain::btnSingleClick);
  FloatAnimation1->OnFinish = notify(&TunitMain::FloatAnimation1Finish);
  imageArtist->OnClick = notify(&TunitMain::imageArtistClick);
  btnOLper->OnClick = notify(&TunitMain::btnOLperClick);
  btnOLnext->OnClick = notify(&TunitMain::btnOLnextClick);
  OLListBox->OnMouseMove = move(&TunitMain::OLListBoxMouseMove);
  OLListBox->OnMouseUp = mouse(&TunitMain::OLListBoxMouseUp);
  btnClearlist->OnClick = notify(&TunitMain::btnClearlistClick);
  btnSearch->OnClick = notify(&TunitMain::btnSearchClick);
  btnOL->OnClick = notify(&TunitMain::btnOLClick);
  textSearch->OnKeyUp = key(&TunitMain::textSearchKeyUp);
  textSearch->OnMouseUp = mouse(&TunitMain::textSearchMouseUp);
  btnReturn->OnClick = notify(&TunitMain::btnReturnClick);
  btnAdd->OnClick = notify(&TunitMain::btnAddClick);
  btnClose->OnClick = notify(&TunitMain::btnCloseClick);
  btnSet->OnClick = notify(&TunitMain::btnSetClick);
  btnLocalSearch->OnClick = notify(&TunitMain::btnLocalSearchClick);
  btnSuggest->OnClick = notify(&TunitMain::btnSuggestClick);
  hudtextSearch->OnKeyUp = key(&TunitMain::hudtextSearchKeyUp);
  hudtextSearch->OnMouseUp = mouse(&TunitMain::hudtextSearchMouseUp);
  StringListBoxSearch->OnMouseUp = mouse(&TunitMain::StringListBoxSearchMouseUp);
  StringListBoxSearch->OnMouseLeave = notify(&TunitMain::StringListBoxSearchMouseLeave);
  checkAutoStart->OnClick = notify(&TunitMain::checkAutoStartClick);
  // Thumbnails pass a 1-based number: DBImage[0] calls DBImageClick(1) and DBImage[7] calls
  // DBImageClick(8).
  for (int i = 0; i < 8; ++i)
    DBImage[size_t(i)]->OnClick = [this, i](TvxObject*) { DBImageClick(i + 1); };
  btnOK->OnClick = notify(&TunitMain::btnOKClick);
}

// Finds a form object by name below Root1. Returns null before CreateForm has made Root1, and
// matches Root1's own name before searching with FindName.
TvxObject* TunitMain::FormPart(const QString& name) const {
  if (!Root1) return nullptr;
  if (Root1->Name() == name) return Root1;
  return Root1->FindName(name);
}
