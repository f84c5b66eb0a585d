// Qt's pointer, wheel, key and input-method events of the scene host, turned into scene input.
#include "platform/scene/SceneFire.h"
#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxVisualObject.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Every button other than right or middle, including extra buttons, is reported as left.
TMouseButton ButtonOf(Qt::MouseButton b) {
  if (b == Qt::RightButton) return mbRight;
  if (b == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

// Key events pass no buttons, so only the modifier bits are set.
TShiftState ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// Returns 0 for any key not listed. Letters are always the upper-case code whatever Shift says.
// Function keys count up from vk::F1, so Qt::Key_F3 becomes vk::F1 + 2.
uint16_t VirtualKey(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return uint16_t('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return uint16_t('0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return uint16_t(vk::F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    default: return 0;
  }
}

// Text holding any control character (below 0x20, or 0x7F) counts as not printable, so the "\r" of
// Return gives no character.
bool Printable(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

}  // namespace

void TdxScene::mousePressEvent(QMouseEvent* e) {
  // The global position is marked as available only while the press is being dispatched; release
  // and double-click never set it.
  FHaveGlobal = true;
  FGlobal = e->globalPosition();
  platform::RunGuarded([&] {
    PointerDown(e->position(), ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()));
  });
  FHaveGlobal = false;
}

void TdxScene::mouseMoveEvent(QMouseEvent* e) {
  FHaveGlobal = true;
  FGlobal = e->globalPosition();
  platform::RunGuarded([&] { PointerMove(e->position(), ShiftOf(e->modifiers(), e->buttons())); });
  FHaveGlobal = false;
}

void TdxScene::mouseReleaseEvent(QMouseEvent* e) {
  platform::RunGuarded([&] {
    PointerUp(e->position(), ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()));
  });
}

void TdxScene::mouseDoubleClickEvent(QMouseEvent* e) {
  platform::RunGuarded([&] {
    PointerDoubleClick(e->position(), ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()));
  });
}

void TdxScene::wheelEvent(QWheelEvent* e) {
  platform::RunGuarded([&] {
    PointerWheel(e->position(), e->angleDelta().y(), ShiftOf(e->modifiers(), e->buttons()));
  });
  // Always accepted, whether or not any object used the wheel.
  e->accept();
}

void TdxScene::leaveEvent(QEvent*) {
  platform::RunGuarded([&] { PointerLeave(); });
}

void TdxScene::keyPressEvent(QKeyEvent* e) {
  platform::RunGuarded([&] {
    TvxVisualObject* f = KeyTarget();
    // With no key target the key is dropped.
    if (!f) return;
    const QString text = e->text();
    uint16_t k = VirtualKey(e->key());
    // KeyDown gets only the first character; InputText gets the whole text.
    QChar c = Printable(text) ? text.at(0) : QChar();
    // KeyDown may remove the target, so w is checked afterwards before text is given to it.
    TvxWeak<TvxVisualObject> w(f);
    f->KeyDown(k, c, ShiftOf(e->modifiers()));
    // Ctrl or Alt combinations type nothing, so shortcuts reach KeyDown only.
    if (w && !c.isNull() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      w->InputText(text);
  });
}

void TdxScene::keyReleaseEvent(QKeyEvent* e) {
  platform::RunGuarded([&] {
    const QString text = e->text();
    KeyRelease(VirtualKey(e->key()), Printable(text) ? text.at(0) : QChar(), ShiftOf(e->modifiers()));
  });
}

void TdxScene::inputMethodEvent(QInputMethodEvent* e) {
  platform::RunGuarded([&] {
    // Committed text goes in before the preedit. The preedit is passed even when empty, so a
    // finished composition clears it.
    if (!e->commitString().isEmpty()) CommitText(e->commitString());
    PreeditText(e->preeditString());
  });
  e->accept();
}

QVariant TdxScene::inputMethodQuery(Qt::InputMethodQuery q) const {
  TvxVisualObject* f = Focused();
  switch (q) {
    // Input methods are enabled only while an object has focus.
    case Qt::ImEnabled:
      return f != nullptr;
    case Qt::ImCursorRectangle: {
      if (!f) return QRect();
      // Maps the focused object's cursor into absolute units, then through the surface-to-scene
      // transform of the nearest enclosing GUI layer only. If that transform is not available, the
      // absolute rectangle is returned as it is.
      const QRectF r = f->LocalToAbsolute().mapRect(f->InputCursorRect());
      for (TvxObject* a = f->Parent(); a; a = a->Parent())
        if (auto* layer = dynamic_cast<TdxGUIObjectLayer*>(a)) {
          QTransform t;
          if (layer->SurfaceToScene(t)) return t.mapRect(r).toRect();
          break;
        }
      return r.toRect();
    }
    default:
      return QWidget::inputMethodQuery(q);
  }
}

void TdxScene::focusOutEvent(QFocusEvent* e) { QWidget::focusOutEvent(e); }

bool TdxScene::event(QEvent* e) {
  return QWidget::event(e);
}
