// The window's parts by their binding names, as a user finds them on screen; each lookup
// fails the test when the part is missing or of another kind.
#pragma once
#include "player/quavelMain.h"
#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TdxVisualObject.h"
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

#include <stdexcept>
#include <string>

namespace parts {

// Looks the part up by its binding name through FormPart and returns it as a T. A missing part and
// a part of another kind both end in std::logic_error, so every helper below returns a usable
// pointer or throws. Under gtest, an exception thrown in a test body is reported as a failure of
// that test, and callers can chain calls on the result without a null check.
template <class T>
T* Part(const TunitMain& w, const char* name) {
  // dynamic_cast turns both a null from FormPart and an object that is not a T (or derived from T)
  // into null, so the one check below covers both cases.
  auto* part = dynamic_cast<T*>(w.FormPart(QString::fromUtf8(name)));
  // The name goes into the message so the test output says which binding was asked for, e.g. "the
  // window has no part btnPlay".
  if (!part) throw std::logic_error(std::string("the window has no part ") + name);
  return part;
}

// Unlike the other helpers this does not go through Part. It hands back whatever Scene() returns,
// so it never throws.
inline TdxScene* mainBs(const TunitMain& w) { return w.Scene(); }
// Each helper repeats the lookup on every call and keeps nothing. A helper used after its window
// is gone is not guarded here.
inline TdxVisualObject* Root1(const TunitMain& w) { return Part<TdxVisualObject>(w, "Root1"); }
inline TdxGUIObjectLayer* GuiMain(const TunitMain& w) { return Part<TdxGUIObjectLayer>(w, "GuiMain"); }
inline TvxLayout* Root2(const TunitMain& w) { return Part<TvxLayout>(w, "Root2"); }
inline TvxRectangle* RectangleRoot(const TunitMain& w) { return Part<TvxRectangle>(w, "RectangleRoot"); }
inline TvxRectangle* RectangleSet(const TunitMain& w) { return Part<TvxRectangle>(w, "RectangleSet"); }
inline TvxRectangle* RectangleList(const TunitMain& w) { return Part<TvxRectangle>(w, "RectangleList"); }
// The list of songs. DeleteRow in the play-list fixture scrolls it so a row is in view before
// reaching for that row.
inline TvxListBox* musicListBox(const TunitMain& w) { return Part<TvxListBox>(w, "musicListBox"); }
inline TvxImage* imgTip(const TunitMain& w) { return Part<TvxImage>(w, "imgTip"); }
inline TvxRectangle* RectanglePlay(const TunitMain& w) { return Part<TvxRectangle>(w, "RectanglePlay"); }
inline TvxText* vxtxtSinger(const TunitMain& w) { return Part<TvxText>(w, "vxtxtSinger"); }
inline TvxText* vxtxtSongName(const TunitMain& w) { return Part<TvxText>(w, "vxtxtSongName"); }
// Buttons are asked for as TvxBitmapButton. A part under that name that is some other button class
// fails the cast and throws.
inline TvxBitmapButton* btnPlay(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnPlay"); }
inline TvxBitmapButton* btnNext(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnNext"); }
inline TvxText* vxtxtTotalTime(const TunitMain& w) { return Part<TvxText>(w, "vxtxtTotalTime"); }
inline TvxText* vxtxtCurTime(const TunitMain& w) { return Part<TvxText>(w, "vxtxtCurTime"); }
inline TvxProgressBar* musicProgress(const TunitMain& w) { return Part<TvxProgressBar>(w, "musicProgress"); }
inline TvxRectangle* bRectangleSound(const TunitMain& w) { return Part<TvxRectangle>(w, "bRectangleSound"); }
inline TvxTrackBar* soundTrackBar(const TunitMain& w) { return Part<TvxTrackBar>(w, "soundTrackBar"); }
inline TvxBitmapButton* btnSound(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnSound"); }
// Animations are looked up by name through FormPart as well, not only visual objects.
inline TvxFloatAnimation* btnSoundFloatAnimation(const TunitMain& w) { return Part<TvxFloatAnimation>(w, "btnSoundFloatAnimation"); }
inline TvxFloatAnimation* TbFloatAnimation(const TunitMain& w) { return Part<TvxFloatAnimation>(w, "TbFloatAnimation"); }
inline TvxRectangle* RectangleCircle(const TunitMain& w) { return Part<TvxRectangle>(w, "RectangleCircle"); }
inline TvxBitmapButton* btnOrder(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnOrder"); }
inline TvxBitmapButton* btnRandom(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnRandom"); }
inline TvxBitmapButton* btnSingle(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnSingle"); }
inline TvxBitmapButton* btnCircle(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnCircle"); }
inline TvxFloatAnimation* FloatAnimation1(const TunitMain& w) { return Part<TvxFloatAnimation>(w, "FloatAnimation1"); }
inline TvxImage* imageDisc(const TunitMain& w) { return Part<TvxImage>(w, "imageDisc"); }
inline TvxFloatAnimation* FloatAnimation2(const TunitMain& w) { return Part<TvxFloatAnimation>(w, "FloatAnimation2"); }
inline TvxImage* imageArtist(const TunitMain& w) { return Part<TvxImage>(w, "imageArtist"); }
inline TvxRectangle* RectangleOL(const TunitMain& w) { return Part<TvxRectangle>(w, "RectangleOL"); }
inline TvxBitmapButton* btnOLper(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnOLper"); }
inline TvxBitmapButton* btnOLnext(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnOLnext"); }
// A second TvxListBox besides musicListBox. The two are told apart only by their binding names.
inline TvxListBox* OLListBox(const TunitMain& w) { return Part<TvxListBox>(w, "OLListBox"); }
inline TvxRectangle* RectangleTop(const TunitMain& w) { return Part<TvxRectangle>(w, "RectangleTop"); }
inline TvxLayout* LayoutTopcenterList(const TunitMain& w) { return Part<TvxLayout>(w, "LayoutTopcenterList"); }
// Clicked by ClearList after AnswerYes or AnswerNo has armed the answer to the question.
inline TvxBitmapButton* btnClearlist(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnClearlist"); }
inline TvxBitmapButton* btnSearch(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnSearch"); }
inline TvxLayout* LayoutTopcenterSearch(const TunitMain& w) { return Part<TvxLayout>(w, "LayoutTopcenterSearch"); }
inline TvxBitmapButton* btnOL(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnOL"); }
inline TvxHudTextBox* textSearch(const TunitMain& w) { return Part<TvxHudTextBox>(w, "textSearch"); }
inline TvxLayout* LayoutTopleft(const TunitMain& w) { return Part<TvxLayout>(w, "LayoutTopleft"); }
inline TvxBitmapButton* btnReturn(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnReturn"); }
inline TvxLayout* LayoutTopright(const TunitMain& w) { return Part<TvxLayout>(w, "LayoutTopright"); }
// Clicked by AddFiles once the window's open dialog has been set to return the test's files.
inline TvxBitmapButton* btnAdd(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnAdd"); }
inline TvxBitmapButton* btnClose(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnClose"); }
inline TvxBitmapButton* btnSet(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnSet"); }
inline TvxBitmapButton* btnLocalSearch(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnLocalSearch"); }
inline TvxBitmapButton* btnSuggest(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnSuggest"); }
inline TvxHudTextBox* hudtextSearch(const TunitMain& w) { return Part<TvxHudTextBox>(w, "hudtextSearch"); }
inline TvxRectangle* RectangleSearch(const TunitMain& w) { return Part<TvxRectangle>(w, "RectangleSearch"); }
inline TvxStringListBox* StringListBoxSearch(const TunitMain& w) { return Part<TvxStringListBox>(w, "StringListBoxSearch"); }
// The pop-up that AnswerYes and AnswerNo wait on before clicking one of the two buttons below.
inline TvxMessagePopup* MsgPop(const TunitMain& w) { return Part<TvxMessagePopup>(w, "MsgPop"); }
inline TvxHudLabel* labelDel(const TunitMain& w) { return Part<TvxHudLabel>(w, "labelDel"); }
// These two are TvxSpeedButton rather than TvxBitmapButton, so asking for them under the other
// kind would throw.
inline TvxSpeedButton* msgBtnOk(const TunitMain& w) { return Part<TvxSpeedButton>(w, "msgBtnOk"); }
inline TvxSpeedButton* msgBtnNo(const TunitMain& w) { return Part<TvxSpeedButton>(w, "msgBtnNo"); }
inline TvxImage* Image1(const TunitMain& w) { return Part<TvxImage>(w, "Image1"); }
// A second TvxMessagePopup. A test must name which pop-up it waits on, since both are of the same
// kind.
inline TvxMessagePopup* suggestPop(const TunitMain& w) { return Part<TvxMessagePopup>(w, "suggestPop"); }
inline TvxBitmapButton* btnSOK(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnSOK"); }
inline TvxHudTextBox* HudTextBoxSuggest(const TunitMain& w) { return Part<TvxHudTextBox>(w, "HudTextBoxSuggest"); }
inline TvxBitmapButton* btnSCancer(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnSCancer"); }
inline TvxHudTextBox* HudTextBoxMail(const TunitMain& w) { return Part<TvxHudTextBox>(w, "HudTextBoxMail"); }
inline TvxHudLabel* vxhdlblHudLabel2(const TunitMain& w) { return Part<TvxHudLabel>(w, "vxhdlblHudLabel2"); }
inline TvxHudCheckBox* checkAutoStart(const TunitMain& w) { return Part<TvxHudCheckBox>(w, "checkAutoStart"); }
inline TvxHudLabel* HudLabel1(const TunitMain& w) { return Part<TvxHudLabel>(w, "HudLabel1"); }
inline TvxBitmapButton* btnOK(const TunitMain& w) { return Part<TvxBitmapButton>(w, "btnOK"); }
// Takes a zero-based index while the binding names start at 1: i = 0 looks up "DBImage1", and i =
// 2 looks up "DBImage3". An index with no matching part throws like any other missing part.
inline TvxDBImage* DBImage(const TunitMain& w, int i) {
  // The temporary string lives until the end of the full expression, so the c_str pointer stays
  // valid for the whole Part call.
  return Part<TvxDBImage>(w, ("DBImage" + std::to_string(i + 1)).c_str());
}

}  // namespace parts
