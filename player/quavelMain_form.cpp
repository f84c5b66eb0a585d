// The form: the scene tree of the main window in one table (kind, parent, place, size, first
// state, text, hint, style), the settings that do not fit a column, the pictures of the form,
// the bitmap list and the binding of every event to its handler.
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

namespace {

enum Kind {
  kLayout, kRect, kImage, kDBImage, kText, kLabel, kBitmapButton, kSpeedButton, kListBox,
  kStringListBox, kTextBox, kCheckBox, kProgress, kTrack, kPopup, kFloatAnim
};

enum : unsigned {
  fHidden = 1,    // Visible false at start
  fNoHit = 2,     // takes no mouse
  fHand = 4,      // hand cursor
  fClip = 8,      // clips its children
  fClear = 16,    // fill "#00000000", no outline
  fDisabled = 32  // Enabled false at start
};

struct FormObject {
  const char* name;
  Kind kind;
  const char* parent;
  float x, y, w, h;
  TvxAlign align;
  unsigned flags;
  const char* text;
  const char* hint;
  const char* style;
};

// Drawing order: a later sibling lies on top of an earlier one.
const FormObject kForm[] = {
    // name                    kind           parent                 x      y      w      h      align    flags                 text                 hint            style
    {"Root2",                  kLayout,       "GuiMain",             0,     0,     520,   315,   vaNone,  0,                    "",                  "",             ""},
    {"RectangleRoot",          kRect,         "Root2",               0,     0,     520,   315,   vaTop,   fNoHit,               "",                  "",             ""},
    {"RectangleList",          kRect,         "RectangleRoot",       0,     44.5,  520,   273,   vaNone,  fClip | fClear,       "",                  "",             ""},
    {"musicListBox",           kListBox,      "RectangleList",       0,     0,     520,   273,   vaClient, fHand,               "",                  "",             "musicListBoxStyle1"},
    {"RectanglePlay",          kRect,         "RectangleRoot",       0,     44.5,  520,   273,   vaNone,  fHidden | fClear,     "",                  "",             ""},
    {"vxtxtSinger",            kText,         "RectanglePlay",       187,   73,    266,   46,    vaNone,  fNoHit,               "",                  "",             ""},
    {"vxtxtSongName",          kText,         "RectanglePlay",       187,   124.5, 259,   49.5,  vaNone,  fNoHit,               "",                  "",             ""},
    {"btnPlay",                kBitmapButton, "RectanglePlay",       373,   207.5, 50,    50,    vaNone,  fHand,                "",                  "播放/暂停",    "btnStyleEffect"},
    {"btnNext",                kBitmapButton, "RectanglePlay",       425,   225.5, 32,    32,    vaNone,  fHand,                "",                  "下一首",       "btnStyleEffect"},
    {"vxtxtTotalTime",         kText,         "RectanglePlay",       132,   237,   49,    20.5,  vaNone,  0,                    "00:00",             "",             ""},
    {"vxtxtCurTime",           kText,         "RectanglePlay",       283,   237,   49,    20.5,  vaNone,  0,                    "00:00",             "",             ""},
    {"musicProgress",          kProgress,     "RectanglePlay",       143,   223,   178,   14,    vaNone,  fHand,                "",                  "",             "musicProgressStyle1"},
    {"bRectangleSound",        kRect,         "RectanglePlay",       465,   164,   23,    93.5,  vaNone,  fClear,               "",                  "",             ""},
    {"soundTrackBar",          kTrack,        "bRectangleSound",     6,     3,     10,    71.5,  vaNone,  0,                    "",                  "",             "musicTrack_vs"},
    {"btnSound",               kBitmapButton, "bRectangleSound",     1,     73.5,  20,    20,    vaNone,  fHand,                "",                  "静音",         "btnStyleEffect"},
    {"btnSoundFloatAnimation", kFloatAnim,    "btnSound",            0,     0,     0,     0,     vaNone,  0,                    "",                  "",             ""},
    {"TbFloatAnimation",       kFloatAnim,    "RectanglePlay",       0,     0,     0,     0,     vaNone,  0,                    "",                  "",             ""},
    {"RectangleCircle",        kRect,         "RectanglePlay",       341,   155,   26,    98,    vaNone,  fHidden | fClear,     "",                  "",             ""},
    {"btnOrder",               kBitmapButton, "RectangleCircle",     -2,    -3,    32,    32,    vaNone,  0,                    "",                  "顺序播放",     "btnStyleEffect"},
    {"btnRandom",              kBitmapButton, "RectangleCircle",     -2,    22,    32,    32,    vaNone,  0,                    "",                  "随机播放",     "btnStyleEffect"},
    {"btnSingle",              kBitmapButton, "RectangleCircle",     -2,    47,    32,    32,    vaNone,  0,                    "",                  "单曲循环",     "btnStyleEffect"},
    {"btnCircle",              kBitmapButton, "RectanglePlay",       338,   227.5, 32,    32,    vaNone,  fHand,                "",                  "循环模式",     "btnStyleEffect"},
    {"FloatAnimation1",        kFloatAnim,    "btnCircle",           0,     0,     0,     0,     vaNone,  0,                    "",                  "",             ""},
    {"imageDisc",              kImage,        "RectanglePlay",       42,    67,    106,   106,   vaNone,  fHidden,              "",                  "",             ""},
    {"FloatAnimation2",        kFloatAnim,    "imageDisc",           0,     0,     0,     0,     vaNone,  0,                    "",                  "",             ""},
    {"imageArtist",            kImage,        "RectanglePlay",       65,    66,    120,   108,   vaNone,  fHand,                "",                  "",             ""},
    {"imgTip",                 kImage,        "RectangleRoot",       122,   0,     405,   264,   vaNone,  fHidden | fHand,      "",                  "",             ""},
    {"RectangleOL",            kRect,         "RectangleRoot",       0,     44.5,  520,   270.5, vaNone,  fHidden | fClear,     "",                  "",             ""},
    {"btnOLper",               kBitmapButton, "RectangleOL",         0,     0,     55,    270.5, vaLeft,  0,                    "",                  "",             "btnStyleWhite"},
    {"btnOLnext",              kBitmapButton, "RectangleOL",         465,   0,     55,    270.5, vaRight, 0,                    "",                  "",             "btnStyleWhite"},
    {"OLListBox",              kListBox,      "RectangleOL",         55,    0,     410,   270.5, vaNone,  0,                    "",                  "",             "musicListBoxStyle1"},
    {"RectangleTop",           kRect,         "RectangleRoot",       0,     0,     520,   44.5,  vaTop,   fNoHit | fClear,      "",                  "",             ""},
    {"LayoutTopcenterList",    kLayout,       "RectangleTop",        77,    0,     336,   44.5,  vaNone,  0,                    "",                  "",             ""},
    {"btnClearlist",           kBitmapButton, "LayoutTopcenterList", 76,    7.5,   107,   32.5,  vaNone,  0,                    "清空列表",          "",             "btnStyleWhite"},
    {"btnSearch",              kBitmapButton, "LayoutTopcenterList", 183,   7.5,   107,   32.5,  vaNone,  0,                    "云歌库",            "",             "btnStyleWhite"},
    {"LayoutTopcenterSearch",  kLayout,       "RectangleTop",        77,    0,     336,   44.5,  vaNone,  fHidden,              "",                  "",             ""},
    {"btnOL",                  kBitmapButton, "LayoutTopcenterSearch", 230, 5,     59,    32.5,  vaNone,  0,                    "搜索",              "",             "btnStyleWhite"},
    {"textSearch",             kTextBox,      "LayoutTopcenterSearch", 10,  7,     210,   27.5,  vaNone,  0,                    "输入搜索歌曲名",    "",             "HudTextBox1Style1"},
    {"LayoutTopleft",          kLayout,       "RectangleTop",        0,     0,     77,    44.5,  vaLeft,  0,                    "",                  "",             ""},
    {"btnReturn",              kBitmapButton, "LayoutTopleft",       3,     0,     52,    40,    vaNone,  fHidden | fHand,      "",                  "返回列表界面", "btnStyleEffect"},
    {"LayoutTopright",         kLayout,       "RectangleTop",        413,   0,     107,   44.5,  vaRight, 0,                    "",                  "",             ""},
    {"btnAdd",                 kBitmapButton, "LayoutTopright",      67,    0,     20,    20,    vaNone,  fHand,                "",                  "添加歌曲",     "btnStyleBlack"},
    {"btnClose",               kBitmapButton, "LayoutTopright",      87,    0,     20,    20,    vaNone,  fHand,                "",                  "最小化至托盘", "btnStyleBlack"},
    {"btnSet",                 kBitmapButton, "LayoutTopright",      47,    0,     20,    20,    vaNone,  fHand,                "",                  "设置",         "btnStyleBlack"},
    {"btnLocalSearch",         kBitmapButton, "LayoutTopright",      27,    0,     20,    20,    vaNone,  fHand,                "",                  "本地歌曲搜索", "btnStyleBlack"},
    {"btnSuggest",             kBitmapButton, "LayoutTopright",      7,     0,     20,    20,    vaNone,  fHand,                "",                  "意见反馈",     "btnStyleBlack"},
    {"hudtextSearch",          kTextBox,      "LayoutTopright",      107,   22.5,  107,   22,    vaNone,  0,                    "输入本地歌曲信息",  "",             "HudTextBox1Style1"},
    {"RectangleSearch",        kRect,         "LayoutTopright",      -143,  44.5,  250,   100,   vaNone,  fHidden,              "",                  "",             ""},
    {"StringListBoxSearch",    kStringListBox, "RectangleSearch",    0,     0,     250,   100,   vaClient, fNoHit,              "",                  "",             "musicListBoxStyle1"},
    {"MsgPop",                 kPopup,        "RectangleRoot",       0,     0,     520,   210,   vaNone,  fHidden,              "",                  "",             "MsgPopStyle1"},
    {"labelDel",               kLabel,        "MsgPop",              188,   34,    270,   75.5,  vaNone,  0,                    "",                  "",             ""},
    {"msgBtnOk",               kSpeedButton,  "MsgPop",              334,   153.5, 62,    24.5,  vaNone,  0,                    "确定",              "",             "msgButtonStyle"},
    {"msgBtnNo",               kSpeedButton,  "MsgPop",              406,   153.5, 62,    24.5,  vaNone,  0,                    "取消",              "",             "msgButtonStyle"},
    {"Image1",                 kImage,        "MsgPop",              48,    34,    100,   100,   vaNone,  0,                    "",                  "",             ""},
    {"suggestPop",             kPopup,        "RectangleRoot",       0,     0,     520,   210,   vaNone,  fHidden,              "",                  "",             "MsgPopStyle1"},
    {"btnSOK",                 kBitmapButton, "suggestPop",          125,   118,   75,    29.5,  vaNone,  0,                    "确定",              "",             ""},
    {"HudTextBoxSuggest",      kTextBox,      "suggestPop",          141,   27,    230,   30.5,  vaNone,  0,                    "建议",              "",             ""},
    {"btnSCancer",             kBitmapButton, "suggestPop",          305,   118,   75,    29.5,  vaNone,  0,                    "取消",              "",             ""},
    {"HudTextBoxMail",         kTextBox,      "suggestPop",          141,   70,    230,   29.5,  vaNone,  0,                    "邮箱",              "",             ""},
    {"vxhdlblHudLabel2",       kLabel,        "suggestPop",          101,   158,   310,   28.5,  vaNone,  0,                    "适当吐槽 轻喷即可 欢迎骚扰", "",  ""},
    {"RectangleSet",           kRect,         "Root2",               53,    30,    414,   256,   vaNone,  fHidden | fNoHit,     "",                  "",             ""},
    {"checkAutoStart",         kCheckBox,     "RectangleSet",        52,    21,    136,   31.5,  vaNone,  0,                    "设置开机启动",      "",             "checkAutoStartStyle1"},
    {"DBImage1",               kDBImage,      "RectangleSet",        200,   74,    40,    40,    vaNone,  fHand,                "",                  "",             ""},
    {"DBImage2",               kDBImage,      "RectangleSet",        255,   74,    40,    40,    vaNone,  fHand,                "",                  "",             ""},
    {"DBImage3",               kDBImage,      "RectangleSet",        310,   74,    40,    40,    vaNone,  fHand,                "",                  "",             ""},
    {"DBImage4",               kDBImage,      "RectangleSet",        365,   74,    40,    40,    vaNone,  fHand,                "",                  "",             ""},
    {"DBImage5",               kDBImage,      "RectangleSet",        200,   131,   40,    40,    vaNone,  fHand,                "",                  "",             ""},
    {"DBImage6",               kDBImage,      "RectangleSet",        255,   131,   40,    40,    vaNone,  fHand,                "",                  "",             ""},
    {"DBImage7",               kDBImage,      "RectangleSet",        310,   131,   40,    40,    vaNone,  fHand,                "",                  "",             ""},
    {"DBImage8",               kDBImage,      "RectangleSet",        365,   131,   40,    40,    vaNone,  fHand,                "",                  "",             ""},
    {"HudLabel1",              kLabel,        "RectangleSet",        54,    74,    120,   40,    vaNone,  0,                    "设置播放器背景",    "",             ""},
    {"btnOK",                  kBitmapButton, "RectangleSet",        327,   196,   62,    26.5,  vaNone,  0,                    "完成",              "",             "btnStyleWhite"},
};

TvxObject* MakeObject(const FormObject& f) {
  switch (f.kind) {
    case kLayout: return new TvxLayout;
    case kRect: return new TvxRectangle;
    case kImage: return new TvxImage;
    case kDBImage: return new TvxDBImage;
    case kText: return new TvxText;
    case kLabel: return new TvxHudLabel;
    case kBitmapButton: return new TvxBitmapButton;
    case kSpeedButton: return new TvxSpeedButton;
    case kListBox: return new TvxListBox;
    case kStringListBox: return new TvxStringListBox;
    case kTextBox: return new TvxHudTextBox;
    case kCheckBox: return new TvxHudCheckBox;
    case kProgress: return new TvxProgressBar;
    case kTrack: return new TvxTrackBar;
    case kPopup: return new TvxMessagePopup;
    case kFloatAnim: return new TvxFloatAnimation;
  }
  return nullptr;
}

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
  if (*f.style) v->SetResource(QString::fromUtf8(f.style));
  if (auto* r = dynamic_cast<TvxShape*>(v); r && (f.flags & fClear)) {
    r->Fill().SetColor(vcNull);
    r->Stroke().SetKind(vgBrushNone);
  }
  const QString text = QString::fromUtf8(f.text);
  if (text.isEmpty()) return;
  if (auto* b = dynamic_cast<TvxButton*>(v)) b->SetText(text);
  else if (auto* t = dynamic_cast<TvxText*>(v)) t->SetText(text);
  else if (auto* e = dynamic_cast<TvxHudTextBox*>(v)) e->SetText(text);
  else if (auto* c = dynamic_cast<TvxHudCheckBox*>(v)) c->SetText(text);
}

template <class T>
void Find(TvxObject* root, T*& field, const char* name) {
  field = dynamic_cast<T*>(root->FindName(QString::fromUtf8(name)));
  Q_ASSERT_X(field, "form", name);
}

void SetupWhiteText(TvxText* t, float size) {
  t->Fill().SetColor(vcWhite);
  if (size > 0) {
    t->SetFontFamily(QStringLiteral("微软雅黑"));
    t->SetFontSize(size);
    t->SetHorzTextAlign(vgTextAlignNear);
    t->SetWordWrap(false);
  }
}

void SetupDelay(TvxFloatAnimation* a, const char* property, float from, float to, float seconds) {
  a->SetPropertyName(QString::fromUtf8(property));
  a->SetStartValue(from);
  a->SetStopValue(to);
  a->SetDuration(seconds);
  a->SetTrigger(QStringLiteral("IsMouseOver=true"));
}

}  // namespace

QImage TunitMain::ArtImage(const QString& name, const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer svg(QStringLiteral(":/art/%1.svg").arg(name));
  if (svg.isValid()) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return image;
}

void TunitMain::LoadBitmapList() {
  // Name and the size each picture is drawn at.
  struct Entry {
    const char* name;
    int w, h;
  };
  static const Entry kBitmaps[22] = {
      {"关闭", 16, 16},    {"最小化", 16, 16},   {"设置", 16, 16},     {"单曲循环", 16, 16},
      {"顺序播放", 16, 16}, {"列表循环", 16, 16}, {"随机播放", 16, 16}, {"播放", 48, 48},
      {"暂停", 48, 48},    {"下一首", 32, 32},   {"音量", 16, 16},     {"返回", 36, 36},
      {"m_关闭", 16, 16},  {"m设置", 16, 16},    {"m最小化", 16, 16},  {"喇叭X", 16, 16},
      {"删除", 16, 16},    {"默认专辑", 64, 64}, {"添加", 16, 16},     {"", 25, 35},
      {"搜索", 16, 16},    {"意见反馈", 16, 16}};
  bmplist1.Clear();
  for (int i = 0; i < 22; ++i) {
    const QString file = QStringLiteral("bmp%1").arg(i, 2, 10, QLatin1Char('0'));
    QImage image = ArtImage(file, QSize(kBitmaps[i].w, kBitmaps[i].h));
    bmplist1.Add(QString::fromUtf8(kBitmaps[i].name), image);
  }
}

void TunitMain::CreateForm() {
  mainBs = new TdxScene(this);
  mainBs->setGeometry(0, 0, 550, 330);
  mainBs->SetAllowDrag(true);
  mainBs->SetTransparency(true);
  mainBs->SetFillColor(vgColorFromText(QStringLiteral("#00000000")));
  mainBs->SetAmbientColor(vgColorFromText(QStringLiteral("#FF202020")));

  LoadMainWindowStyles(Resources1);
  LoadBitmapList();

  Root1 = new TdxVisualObject;
  Root1->SetName(QStringLiteral("Root1"));
  mainBs->AddObject(Root1);
  GuiMain = new TdxGUIObjectLayer;
  GuiMain->SetName(QStringLiteral("GuiMain"));
  GuiMain->SetPosition(275, 165, 0);
  GuiMain->SetSize(520, 315, 8);
  GuiMain->SetTwoSide(true);
  GuiMain->SetModulationColor(vcWhite);
  GuiMain->SetShowHint(true);
  GuiMain->SetStyle(&Resources1);
  GuiMain->SetParent(Root1);

  std::map<QString, TvxObject*> made;
  made[QStringLiteral("GuiMain")] = GuiMain;
  for (const FormObject& f : kForm) {
    TvxObject* o = MakeObject(f);
    ApplyRow(o, f);
    o->SetParent(made.at(QString::fromUtf8(f.parent)));
    made[o->Name()] = o;
  }

  TvxObject* top = GuiMain;
  Find(top, Root2, "Root2");
  Find(top, RectangleRoot, "RectangleRoot");
  Find(top, RectangleSet, "RectangleSet");
  Find(top, RectangleList, "RectangleList");
  Find(top, musicListBox, "musicListBox");
  Find(top, imgTip, "imgTip");
  Find(top, RectanglePlay, "RectanglePlay");
  Find(top, vxtxtSinger, "vxtxtSinger");
  Find(top, vxtxtSongName, "vxtxtSongName");
  Find(top, btnPlay, "btnPlay");
  Find(top, btnNext, "btnNext");
  Find(top, vxtxtTotalTime, "vxtxtTotalTime");
  Find(top, vxtxtCurTime, "vxtxtCurTime");
  Find(top, musicProgress, "musicProgress");
  Find(top, bRectangleSound, "bRectangleSound");
  Find(top, soundTrackBar, "soundTrackBar");
  Find(top, btnSound, "btnSound");
  Find(top, btnSoundFloatAnimation, "btnSoundFloatAnimation");
  Find(top, TbFloatAnimation, "TbFloatAnimation");
  Find(top, RectangleCircle, "RectangleCircle");
  Find(top, btnOrder, "btnOrder");
  Find(top, btnRandom, "btnRandom");
  Find(top, btnSingle, "btnSingle");
  Find(top, btnCircle, "btnCircle");
  Find(top, FloatAnimation1, "FloatAnimation1");
  Find(top, imageDisc, "imageDisc");
  Find(top, FloatAnimation2, "FloatAnimation2");
  Find(top, imageArtist, "imageArtist");
  Find(top, RectangleOL, "RectangleOL");
  Find(top, btnOLper, "btnOLper");
  Find(top, btnOLnext, "btnOLnext");
  Find(top, OLListBox, "OLListBox");
  Find(top, RectangleTop, "RectangleTop");
  Find(top, LayoutTopcenterList, "LayoutTopcenterList");
  Find(top, btnClearlist, "btnClearlist");
  Find(top, btnSearch, "btnSearch");
  Find(top, LayoutTopcenterSearch, "LayoutTopcenterSearch");
  Find(top, btnOL, "btnOL");
  Find(top, textSearch, "textSearch");
  Find(top, LayoutTopleft, "LayoutTopleft");
  Find(top, btnReturn, "btnReturn");
  Find(top, LayoutTopright, "LayoutTopright");
  Find(top, btnAdd, "btnAdd");
  Find(top, btnClose, "btnClose");
  Find(top, btnSet, "btnSet");
  Find(top, btnLocalSearch, "btnLocalSearch");
  Find(top, btnSuggest, "btnSuggest");
  Find(top, hudtextSearch, "hudtextSearch");
  Find(top, RectangleSearch, "RectangleSearch");
  Find(top, StringListBoxSearch, "StringListBoxSearch");
  Find(top, MsgPop, "MsgPop");
  Find(top, labelDel, "labelDel");
  Find(top, msgBtnOk, "msgBtnOk");
  Find(top, msgBtnNo, "msgBtnNo");
  Find(top, Image1, "Image1");
  Find(top, suggestPop, "suggestPop");
  Find(top, btnSOK, "btnSOK");
  Find(top, HudTextBoxSuggest, "HudTextBoxSuggest");
  Find(top, btnSCancer, "btnSCancer");
  Find(top, HudTextBoxMail, "HudTextBoxMail");
  Find(top, vxhdlblHudLabel2, "vxhdlblHudLabel2");
  Find(top, checkAutoStart, "checkAutoStart");
  for (int i = 0; i < 8; ++i) Find(top, DBImage[size_t(i)], ("DBImage" + std::to_string(i + 1)).c_str());
  Find(top, HudLabel1, "HudLabel1");
  Find(top, btnOK, "btnOK");

  // Settings that do not fit the table.
  const QImage background = ArtImage(QStringLiteral("bg1"), QSize(520, 315));
  RectangleRoot->Fill().SetBitmap(background, vgWrapTileStretch);
  RectangleRoot->Stroke().SetKind(vgBrushNone);
  RectangleSet->Fill().SetBitmap(ArtImage(QStringLiteral("settings_panel"), QSize(414, 256)),
                                 vgWrapTileOriginal);
  for (int i = 0; i < 8; ++i) {
    DBImage[size_t(i)]->SetBitmap(ArtImage(QStringLiteral("bg%1").arg(i + 1), QSize(520, 315)));
    DBImage[size_t(i)]->SetWrapMode(vgImageStretch);
  }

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

  imgTip->SetBitmap(ArtImage(QStringLiteral("tip"), QSize(405, 264)));
  imgTip->SetWrapMode(vgImageFit);
  imageDisc->SetBitmap(ArtImage(QStringLiteral("disc"), QSize(106, 106)));
  imageDisc->SetWrapMode(vgImageFit);
  imageArtist->SetBitmap(ArtImage(QStringLiteral("artist"), QSize(120, 108)));
  imageArtist->SetWrapMode(vgImageFit);
  Image1->SetBitmap(ArtImage(QStringLiteral("question"), QSize(100, 100)));
  Image1->SetWrapMode(vgImageFit);
  btnOLper->SetBitmap(ArtImage(QStringLiteral("ol_prev"), QSize(32, 32)));
  btnOLnext->SetBitmap(ArtImage(QStringLiteral("ol_next"), QSize(32, 32)));

  SetupWhiteText(vxtxtSinger, 23);
  SetupWhiteText(vxtxtSongName, 20);
  SetupWhiteText(vxtxtTotalTime, 0);
  SetupWhiteText(vxtxtCurTime, 0);

  btnPlay->SetBitmapSize(48);
  btnNext->SetBitmapSize(32);
  btnSound->SetBitmapSize(16);
  for (TvxBitmapButton* b : {btnCircle, btnOrder, btnRandom, btnSingle}) b->SetBitmapSize(16);
  // The list-loop picture until the stored mode names its own (a damaged mode keeps it).
  btnCircle->SetBitmap(bmplist1.Bitmap(5));
  for (TvxBitmapButton* b : {btnOLper, btnOLnext}) b->SetBitmapSize(32);
  btnReturn->SetBitmapSize(36);
  btnReturn->SetBitmapLayout(vgGlyphTop);
  for (TvxBitmapButton* b : {btnAdd, btnClose, btnSet, btnLocalSearch, btnSuggest}) {
    b->SetBitmapSize(16);
    b->SetBitmapLayout(vgGlyphCenter);
  }
  btnAdd->SetFontSize(8);
  btnAdd->SetFontStyle(vgFontBold);

  musicProgress->SetOrientation(vgHorizontal);
  musicProgress->SetMax(100);
  musicProgress->SetAnimated(false);  // until a song plays
  soundTrackBar->SetOrientation(vgVertical);
  soundTrackBar->SetMax(100);
  soundTrackBar->SetValue(100);
  soundTrackBar->SetTracking(true);

  SetupDelay(btnSoundFloatAnimation, "Opacity", 1, 1, 0.1f);
  SetupDelay(TbFloatAnimation, "", 0, 0, 0.01f);
  SetupDelay(FloatAnimation1, "", 0, 0, 0.2f);
  FloatAnimation2->SetPropertyName(QStringLiteral("RotateAngle"));
  FloatAnimation2->SetStartValue(0);
  FloatAnimation2->SetStopValue(360);
  FloatAnimation2->SetDuration(2);
  FloatAnimation2->SetLoop(true);
  FloatAnimation2->SetEnabled(true);

  MsgPop->SetPlacementTarget(RectangleTop);
  MsgPop->SetVerticalOffset(8);
  suggestPop->SetPlacementTarget(RectangleTop);
  suggestPop->SetVerticalOffset(0);
  labelDel->SetFontSize(18);
  msgBtnOk->SetModalResult(mrYes);
  msgBtnNo->SetModalResult(mrNo);
  btnSOK->SetModalResult(mrYes);
  btnSCancer->SetModalResult(mrNo);
  for (TvxHudLabel* l : {labelDel, HudLabel1, vxhdlblHudLabel2}) {
    l->SetHorzTextAlign(vgTextAlignCenter);
    l->SetVertTextAlign(vgTextAlignCenter);
  }

  BindFormEvents();
}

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
  imgTip->OnClick = notify(&TunitMain::btnAddClick);
  btnPlay->OnClick = notify(&TunitMain::btnPlayClick);
  btnNext->OnClick = notify(&TunitMain::btnNextClick);
  musicProgress->OnMouseUp = mouse(&TunitMain::musicProgressMouseUp);
  soundTrackBar->OnChange = notify(&TunitMain::soundTrackBarChange);
  btnSound->OnClick = notify(&TunitMain::btnSoundClick);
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
  for (int i = 0; i < 8; ++i)
    DBImage[size_t(i)]->OnClick = [this, i](TvxObject*) { DBImageClick(i + 1); };
  btnOK->OnClick = notify(&TunitMain::btnOKClick);
}
