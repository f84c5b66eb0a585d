// The scene host: a Qt widget that owns the object tree, draws it with QPainter and turns
// Qt's pointer, wheel, key and input-method events into scene input. It keeps the hover,
// press (capture), focus and modal state, runs the animations on its clock, and moves the
// window when a left press lands where no object takes the mouse (AllowDrag).
// Tests drive it with the Pointer*/Key*/Commit calls at scene coordinates and render it
// with RenderToImage on the offscreen platform.
#pragma once
#include "platform/scene/SceneClock.h"
#include "platform/scene/TvxObject.h"

#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class TvxVisualObject;
class TvxAnimation;
class TdxGUIObjectLayer;
class ServerFrames;

class TdxScene : public QWidget {
  Q_OBJECT
 public:
  explicit TdxScene(QWidget* parent = nullptr);
  // Frees the whole tree.
  ~TdxScene() override;

  // The invisible root: 3-D objects and layers, or plain 2-D objects, are parented here.
  TvxObject* Root() const { return FRoot; }
  void AddObject(TvxObject* o);

  // --- settings ---
  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool a) { FAllowDrag = a; }
  // The top-level window becomes frameless and per-pixel translucent.
  bool Transparency() const { return FTransparency; }
  void SetTransparency(bool t);
  TAlphaColor FillColor() const { return FFillColor; }
  void SetFillColor(TAlphaColor c);
  TAlphaColor AmbientColor() const { return FAmbient; }
  void SetAmbientColor(TAlphaColor c) { FAmbient = c; }
  // Distance of the eye from the screen plane, in scene units (perspective of 3-D layers).
  static constexpr float kCameraDistance = 1000.0f;

  TvxSceneClock& Clock() { return FClock; }

  // --- input state ---
  TvxVisualObject* Hovered() const { return FHovered.get(); }
  TvxVisualObject* Captured() const { return FCaptured.get(); }
  TvxVisualObject* Focused() const { return FFocused.get(); }
  void SetFocused(TvxVisualObject* o);
  // The object under a scene point that takes the mouse (nullptr for none); local gets the
  // point in its units. Hidden, clipped and edge-on parts are passed through.
  TvxVisualObject* ObjectAtPoint(const QPointF& scenePt, QPointF* local = nullptr);
  // While a modal object is pushed, only its subtree takes input.
  void PushModal(TvxVisualObject* o);
  void PopModal(TvxVisualObject* o);
  TvxVisualObject* ModalRoot() const;
  // True once the program is ending (the application quits or the window closes for good).
  bool Terminating() const { return FTerminating; }
  void SetTerminating() { FTerminating = true; }
  // True after a left press on empty scene while AllowDrag, until the release.
  bool DragPending() const { return FDragPending; }
  bool WindowDragStarted() const { return FDragStarted; }

  // --- input, in scene coordinates (Qt events arrive here too) ---
  void PointerDown(const QPointF& pt, TMouseButton b = mbLeft, TShiftState shift = 0);
  void PointerMove(const QPointF& pt, TShiftState shift = 0);
  void PointerUp(const QPointF& pt, TMouseButton b = mbLeft, TShiftState shift = 0);
  void PointerDoubleClick(const QPointF& pt, TMouseButton b = mbLeft, TShiftState shift = 0);
  void PointerWheel(const QPointF& pt, int delta, TShiftState shift = 0);
  void PointerLeave();
  // A click: down and up at the same point.
  void Click(const QPointF& pt, TMouseButton b = mbLeft);
  void KeyPress(uint16_t key, QChar ch = QChar(), TShiftState shift = 0);
  void KeyRelease(uint16_t key, QChar ch = QChar(), TShiftState shift = 0);
  // Text as typed or committed by an input method, to the focused object.
  void CommitText(const QString& text);
  void PreeditText(const QString& text);

  // --- hints ---
  // Called when the pointer rests on an object with ShowHint and a Hint (global position).
  // Without a hook the scene shows a tooltip.
  void SetHintHook(std::function<void(TvxVisualObject*, const QPoint&)> f) { FHintHook = std::move(f); }
  // How long the pointer rests before the hint shows (milliseconds).
  void SetHintDelay(int ms) { FHintTimer.setInterval(ms); }

  // --- painting ---
  // The whole scene as a picture of the widget's size.
  QImage RenderToImage();
  void PaintScene(QPainter& p, const QRectF& area);
  // Frames painted so far (through Qt or RenderToImage).
  int FrameCount() const { return FFrames; }
  // Frames sent to the X server by the scene itself instead of painted through Qt.
  int ServerFrameCount() const { return FServerShown; }
  bool UpdatePending() const { return FUpdatePending; }
  // Lays out and styles what needs it; runs before painting and hit testing.
  void UpdateScene();

  // --- used by the objects ---
  void CursorChanged() { UpdateCursor(); }
  void ObjectChanged(TvxObject* o);
  // Something changed that may show anywhere on o's surface.
  void SurfaceChanged(TvxObject* o);
  void NeedRealign(TvxVisualObject* o);
  // A turning object whose surface is kept repaints alone over pictures of what lies under
  // and over it: true when o's next turn can be noted by Turned, false when it is a change
  // like any other.
  bool TurnsAlone(TvxVisualObject* o) const;
  void Turned(TvxVisualObject* o);
  void AnimationStarted(TvxAnimation* a);
  void AnimationEnded(TvxAnimation* a);
  // An object leaves the tree: forget it as hovered, captured, focused or modal.
  void ObjectRemoved(TvxObject* o);
  // A subtree joined the scene: lay out what waits for it, start its enabled animations,
  // build the styles of its shown controls (those in a hidden part wait for its show).
  void SubtreeAttached(TvxObject* o);
  // A hidden object whose subtree holds controls waiting for their styles is shown: builds
  // the styles of those now shown, visiting only the marked paths to them (a list's rows are
  // not walked). Parts still hidden keep waiting for their own show.
  void SubtreeShown(TvxObject* o);
  // The nearest hidden object at or above o, or nullptr when o and its ancestors are shown.
  static TvxObject* NearestHidden(TvxObject* o);
  // The control's style waits for the show of hidden (its nearest hidden ancestor or itself).
  static void StyleWaitsForShow(TvxVisualObject* v, TvxObject* hidden);
  // Runs the animations at the clock's time.
  void Tick();
  int RunningAnimations() const { return int(FRunning.size()); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
  void focusOutEvent(QFocusEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void PaintBand(QPainter& p, const QRectF& dirty);
  void SetHovered(TvxVisualObject* o);
  // The object and, innermost first, the parents it counts as part of for hover.
  static std::vector<TvxVisualObject*> HoverChain(TvxVisualObject* o);
  void UpdateCursor();
  void ScheduleUpdate();
  // Only this part of the widget needs drawing again.
  void ScheduleUpdate(const QRect& part);
  void PaintFrame();
  // The turn of o is the frame's only change in its square (widget units).
  void ScheduleTurnUpdate(TvxVisualObject* o, const QRect& square);
  // Frames past Qt's backing store, straight to the X server: none when the window is not
  // shown through one.
  ServerFrames* Server();
  // Shows such a turn from the X server's kept picture of its step, sent first when new.
  // False when it is to be painted as any other change.
  bool ShowTurnFromServer(TvxVisualObject* o, const QRect& square);
  // A small change: painted here and put straight to the server. False when it is to be
  // painted through Qt.
  bool PutToServer(const QRegion& part);
  QImage RenderPart(const QRect& part);
  void PaintArea(QPainter& p, const QRectF& area);
  bool InModal(TvxVisualObject* o) const;
  // The focused object when it may take keys and text now: shown, enabled, not behind a modal.
  TvxVisualObject* KeyTarget() const;
  QPointF ToLocal(TvxVisualObject* o, const QPointF& scenePt) const;

  TvxObject* FRoot;
  TvxSceneClock FClock;
  bool FAllowDrag = false, FTransparency = false, FTerminating = false;
  TAlphaColor FFillColor = vcNull, FAmbient = 0xFF202020;
  TvxWeak<TvxVisualObject> FHovered, FCaptured, FFocused;
  std::vector<TvxWeak<TvxVisualObject>> FModal;
  std::vector<TvxAnimation*> FRunning;
  std::vector<TvxWeak<TvxVisualObject>> FPendingRealign;
  QPointF FLastPt, FPressPt;
  TMouseButton FPressButton = mbLeft;
  bool FDragPending = false, FDragStarted = false, FUpdatePending = false;
  bool FUpdateWhole = false;  // the pending update covers the whole widget
  // What the current frame of the clock changed, painted at its end.
  bool FFrameWhole = false;
  QRegion FFrameDirty;
  TvxWeak<TvxVisualObject> FFrameTurning;
  QRect FFrameTurn;
  // The square a turn is shown in from the server: its kept pictures hold while nothing else
  // changes there. Where frames went to the server the backing store is behind the screen
  // until a paint covers it.
  std::unique_ptr<ServerFrames> FServer;
  QRect FServerSquare;
  QRegion FServerAhead;
  int FServerShown = 0;
  WId FServerRefused = 0;
  // Every surface is painted whole next time: single changes need no bookkeeping.
  bool FAllDirty = true;
  void InvalidateAllSurfaces();
  QPoint FDragWindowStart, FDragGlobalStart;
  int FFrames = 0;
  std::function<void(TvxVisualObject*, const QPoint&)> FHintHook;
  QTimer FHintTimer;
  QTimer FLayoutTimer;
  bool FHaveGlobal = false;
  QPointF FGlobal;
};
