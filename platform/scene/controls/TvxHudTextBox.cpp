/*
 * One-line text box built on TextEditModel. The model holds text, caret, selection and pre-edit,
 * while the control turns mouse, keyboard, clipboard and input-method events into model calls.
 * Measuring, hit-testing and painting all use LayoutLine, which lays out the shown string: the
 * text with the pre-edit inserted at the caret. FScrollX shifts the line left, and
 * KeepCaretVisible updates it after caret moves. Edits end in Edited, which fires OnChange only
 * when the model reports that the text changed.
 */
#include "platform/scene/controls/TvxHudTextBox.h"

#include "platform/scene/SceneFire.h"
#include "platform/scene/controls/ControlTypes.h"

#include "platform/scene/controls/StyleKit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {
// The horizontal gap between the content rectangle and the text, on both sides.
constexpr float kInset = 3;
}

TvxHudTextBox::TvxHudTextBox() {
  vgRegisterControlStyles();
  SetSize(100, 22);
  SetCanFocus(true);
  SetCursor(crIBeam);
  SetClipChildren(true);
}

void TvxHudTextBox::SetText(const QString& t) {
  // Equal text changes nothing; otherwise the caret moves to the end, the scroll resets, Edited
  // scrolls it back into view, and OnChange fires.
  if (t == FModel.text()) return;
  FModel.setText(t);
  FScrollX = 0;
  Edited(true);
}

void TvxHudTextBox::SetCaretPosition(int p) {
  FModel.setCaret(p);
  KeepCaretVisible();
  Changed();
}

void TvxHudTextBox::SetSelection(int start, int length) {
  FModel.select(start, length);
  KeepCaretVisible();
  Changed();
}

void TvxHudTextBox::SelectAll() {
  FModel.selectAll();
  KeepCaretVisible();
  Changed();
}

void TvxHudTextBox::ClearSelection() {
  // Setting the caret to itself without extending collapses the selection there.
  FModel.setCaret(FModel.caret());
  Changed();
}

void TvxHudTextBox::CopyToClipboard() const {
  if (!FModel.hasSelection()) return;
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(FModel.selectedText());
}

void TvxHudTextBox::CutToClipboard() {
  // A read-only box does not cut, and so does not copy here either.
  if (FReadOnly || !FModel.hasSelection()) return;
  CopyToClipboard();
  Edited(FModel.deleteSelection());
}

void TvxHudTextBox::PasteFromClipboard() {
  if (FReadOnly) return;
  // Pasted text goes through InsertTyped, so FMaxLength and the control-character filter apply.
  if (QClipboard* c = QGuiApplication::clipboard()) Edited(InsertTyped(c->text()));
}

bool TvxHudTextBox::InsertTyped(const QString& s) {
  QString text = s;
  if (FMaxLength > 0) {
    // The selection about to be replaced counts as room: with a limit of 10, 8 characters and 3
    // selected, room is 5.
    int room = FMaxLength - int(FModel.text().size()) + (FModel.selectionEnd() - FModel.selectionStart());
    // When there is no room, nothing is inserted and the selection stays.
    if (room <= 0) return false;
    text = text.left(room);
  }
  return FModel.insert(text);
}

void TvxHudTextBox::Edited(bool changed) {
  KeepCaretVisible();
  Changed();
  if (changed) vgFire(OnChange, this);
}

// --- look ---

void TvxHudTextBox::SetFont(const TvxFont& f) {
  FFont = f;
  KeepCaretVisible();
  Changed();
}

void TvxHudTextBox::SetFontColor(TAlphaColor c) {
  FFontColor = c;
  // Once a colour is set here, a style's "text" colour no longer replaces it.
  FFontColorSet = true;
  Changed();
}

void TvxHudTextBox::SetSelectionColor(TAlphaColor c) {
  FSelectionColor = c;
  Changed();
}

void TvxHudTextBox::SetTextAlign(TvxTextAlign a) {
  FTextAlign = a;
  Changed();
}

void TvxHudTextBox::ApplyStyleLookup() {
  stylekit::LayoutNow(StyleRoot());
  // The style may name the text colour through a "text" part; the box draws the text itself.
  if (auto* t = FindStyleResource<TvxText>(QStringLiteral("text"))) {
    // Only a solid fill in the style gives a colour.
    if (!FFontColorSet && t->Fill().Kind() == vgBrushSolid) FFontColor = t->Fill().Color();
    // The part is hidden because Paint draws the text itself.
    t->SetVisible(false);
  }
}

QRectF TvxHudTextBox::TextRect() const { return ContentRect().adjusted(kInset, 0, -kInset, 0); }

void TvxHudTextBox::LayoutLine(QTextLayout& layout) const {
  QString shown = FModel.text();
  // The pre-edit is shown at the caret without entering the model's text.
  shown.insert(FModel.caret(), FModel.preedit());
  layout.setText(shown);
  layout.setFont(FFont.ToQFont());
  QTextOption opt;
  opt.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(opt);
  if (!FModel.preedit().isEmpty()) {
    QTextLayout::FormatRange r;
    r.start = FModel.caret();
    r.length = int(FModel.preedit().size());
    r.format.setFontUnderline(true);
    layout.setFormats({r});
  }
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // A very wide line keeps the text on a single line; its real width comes from naturalTextWidth.
  if (line.isValid()) line.setLineWidth(1e6);
  layout.endLayout();
}

double TvxHudTextBox::CaretX() const {
  QTextLayout layout;
  LayoutLine(layout);
  QTextLine line = layout.lineAt(0);
  // The caret is drawn after the pre-edit: with "ab", caret 1 and pre-edit "xy", the shown string
  // is "axyb" and the caret stands at 3.
  return line.isValid() ? line.cursorToX(FModel.caret() + int(FModel.preedit().size())) : 0;
}

int TvxHudTextBox::PositionAt(float x) const {
  QTextLayout layout;
  LayoutLine(layout);
  QTextLine line = layout.lineAt(0);
  if (!line.isValid()) return 0;
  const QRectF r = TextRect();
  double width = line.naturalTextWidth();
  double origin = r.left() - FScrollX;
  // Centre and far alignment apply only while the text is narrower than the box, and then the
  // scroll offset is ignored.
  if (FTextAlign == vgTextAlignCenter && width < r.width()) origin = r.left() + (r.width() - width) / 2;
  if (FTextAlign == vgTextAlignFar && width < r.width()) origin = r.right() - width;
  int p = line.xToCursor(x - origin);
  // Positions inside the pre-edit part fall back to the caret.
  int caret = FModel.caret(), pre = int(FModel.preedit().size());
  // With caret 1 and a pre-edit of 2, shown position 4 maps back to 2, while 2 or 3 map to 1.
  if (p > caret + pre) p -= pre;
  else if (p > caret) p = caret;
  return std::clamp(p, 0, int(FModel.text().size()));
}

void TvxHudTextBox::KeepCaretVisible() {
  const QRectF r = TextRect();
  double x = CaretX();
  // With a text width of 80 and the caret at x=100 and scroll 0, the scroll becomes 20, so the
  // caret sits at the right edge.
  if (x - FScrollX > r.width()) FScrollX = float(x - r.width());
  if (x - FScrollX < 0) FScrollX = float(x);
  if (FScrollX < 0) FScrollX = 0;
}

void TvxHudTextBox::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  if (!StyleRoot()) {
    Canvas.setPen(QColor(255, 255, 255, 128));
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
  }
  QTextLayout layout;
  LayoutLine(layout);
  QTextLine line = layout.lineAt(0);
  if (!line.isValid()) return;
  const QRectF r = TextRect();
  double width = line.naturalTextWidth();
  double x0 = r.left() - FScrollX;
  if (FTextAlign == vgTextAlignCenter && width < r.width()) x0 = r.left() + (r.width() - width) / 2;
  if (FTextAlign == vgTextAlignFar && width < r.width()) x0 = r.right() - width;
  const QPointF origin(x0, r.top() + (r.height() - line.height()) / 2);

  Canvas.save();
  Canvas.setClipRect(r, Qt::IntersectClip);
  if (FModel.hasSelection()) {
    // Selection positions in the shown line (the pre-edit text sits at the caret).
    int s = FModel.selectionStart(), e = FModel.selectionEnd();
    double xs = line.cursorToX(s), xe = line.cursorToX(e);
    Canvas.fillRect(QRectF(origin.x() + xs, origin.y(), xe - xs, line.height()),
                    QColor::fromRgba(FSelectionColor));
  }
  Canvas.setPen(QColor::fromRgba(FFontColor));
  // The text is drawn after the selection, so it shows on top of it.
  layout.draw(&Canvas, origin);
  if (IsFocused()) {
    // A caret 1 unit wide, drawn only while the box has focus.
    double cx = origin.x() + CaretX();
    Canvas.fillRect(QRectF(cx, origin.y(), 1, line.height()), QColor::fromRgba(FFontColor));
  }
  Canvas.restore();
}

// --- input ---

void TvxHudTextBox::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TvxVisualObject::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  SetFocus();
  // Shift-click extends the selection from the anchor.
  FModel.setCaret(PositionAt(X), (Shift & ssShift) != 0);
  FSelecting = true;
  KeepCaretVisible();
  Changed();
}

void TvxHudTextBox::MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy) {
  TvxVisualObject::MouseMove(Shift, X, Y, Dx, Dy);
  // Dragging ends once the button is no longer pressed.
  if (!FSelecting || !IsPressed()) {
    FSelecting = false;
    return;
  }
  FModel.setCaret(PositionAt(X), true);
  KeepCaretVisible();
  Changed();
}

void TvxHudTextBox::DblClick() {
  TvxVisualObject::DblClick();
  int c = FModel.caret();
  // Looking from one past the caret finds the start of the word the caret is on, even at the
  // word's start: in "foo bar" with caret 4 it selects [4, 7).
  int s = FModel.previousBoundary(std::min(int(FModel.text().size()), c + 1), true);
  int e = FModel.nextBoundary(s, true);
  FModel.select(s, e - s);
  Changed();
}

void TvxHudTextBox::KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) {
  TvxVisualObject::KeyDown(Key, KeyChar, Shift);
  // Ctrl with an arrow key moves by words.
  const bool shift = Shift & ssShift, ctrl = Shift & ssCtrl;
  bool handled = true;
  switch (Key) {
    case vk::Left: FModel.moveLeft(shift, ctrl); break;
    case vk::Right: FModel.moveRight(shift, ctrl); break;
    case vk::Home: FModel.home(shift); break;
    case vk::End: FModel.end(shift); break;
    case vk::Back:
      if (!FReadOnly) Edited(FModel.backspace());
      break;
    case vk::Delete:
      // Shift+Delete cuts, Ctrl+Insert copies and Shift+Insert pastes.
      if (shift) CutToClipboard();
      else if (!FReadOnly) Edited(FModel.deleteForward());
      break;
    case vk::Insert:
      if (ctrl) CopyToClipboard();
      else if (shift) PasteFromClipboard();
      break;
    default:
      handled = false;
  }
  // Ctrl letter shortcuts are tried only for keys the first switch did not take; Key is compared
  // with uppercase character codes.
  if (!handled && ctrl) {
    handled = true;
    switch (Key) {
      case 'A': SelectAll(); break;
      case 'C': CopyToClipboard(); break;
      case 'X': CutToClipboard(); break;
      case 'V': PasteFromClipboard(); break;
      default: handled = false;
    }
  }
  if (handled) {
    KeepCaretVisible();
    Changed();
  }
}

void TvxHudTextBox::InputText(const QString& text) {
  TvxVisualObject::InputText(text);
  if (FReadOnly) return;
  // Typed text replaces any pre-edit that was showing.
  FModel.setPreedit(QString());
  Edited(InsertTyped(text));
}

void TvxHudTextBox::InputCommit(const QString& text) {
  TvxWeak<TvxHudTextBox> self(this);
  InputText(text);
  // No key goes up for committed text: raise the key-up a key release would, once.
  if (!self) return;
  uint16_t key = 0;
  QChar ch;
  // The key-up carries key 0, no character and no shift state.
  KeyUp(key, ch, 0);
}

void TvxHudTextBox::InputPreedit(const QString& text) {
  TvxVisualObject::InputPreedit(text);
  if (FReadOnly) return;
  // The pre-edit only changes what is shown; the text stays the same and OnChange does not fire.
  FModel.setPreedit(text);
  KeepCaretVisible();
  Changed();
}

QRectF TvxHudTextBox::InputCursorRect() const {
  const QRectF r = TextRect();
  // The rectangle reported to the input method uses the same caret x and scroll as the scrolled
  // text, but ignores centre and far alignment.
  return QRectF(r.left() + CaretX() - FScrollX, r.top(), 1, r.height());
}

void TvxHudTextBox::EnterFocus() {
  TvxVisualObject::EnterFocus();
  Changed();
}

void TvxHudTextBox::ExitFocus() {
  TvxVisualObject::ExitFocus();
  // Losing focus drops an uncommitted pre-edit and ends any drag selection.
  FModel.setPreedit(QString());
  FSelecting = false;
  Changed();
}
