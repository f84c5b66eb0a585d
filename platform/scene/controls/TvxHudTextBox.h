// A one-line text box: editing with caret and selection, select all, the clipboard, and the
// input method's composed and committed text (Chinese input). Its style gives the frame
// ("background") and may give the text colour (a "text" part, not drawn itself).
#pragma once
#include "platform/scene/TvxText.h"
#include "platform/scene/TvxVisualObject.h"
#include "platform/scene/controls/TextEditModel.h"

class QTextLayout;

class TvxHudTextBox : public TvxVisualObject {
 public:
  TvxHudTextBox();

  const QString& Text() const { return FModel.text(); }
  void SetText(const QString& t);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int n) { FMaxLength = n; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool r) { FReadOnly = r; }

  // --- caret and selection (UTF-16 positions) ---
  int CaretPosition() const { return FModel.caret(); }
  void SetCaretPosition(int p);
  int SelStart() const { return FModel.selectionStart(); }
  int SelLength() const { return FModel.selectionEnd() - FModel.selectionStart(); }
  QString SelText() const { return FModel.selectedText(); }
  void SetSelection(int start, int length);
  void SelectAll();
  void ClearSelection();

  // --- clipboard ---
  void CopyToClipboard() const;
  void CutToClipboard();
  void PasteFromClipboard();

  // --- look ---
  const TvxFont& Font() const { return FFont; }
  void SetFont(const TvxFont& f);
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor c);
  TAlphaColor SelectionColor() const { return FSelectionColor; }
  void SetSelectionColor(TAlphaColor c);
  TvxTextAlign TextAlign() const { return FTextAlign; }
  void SetTextAlign(TvxTextAlign a);
  // The text being composed by the input method (shown at the caret, not yet in Text).
  const QString& PreeditText() const { return FModel.preedit(); }

  TNotifyEvent OnChange;  // the text changed

  QString BindingValue() const override { return Text(); }
  void SetBindingValue(const QString& v) override { SetText(v); }
  QString DefaultStyleName() const override { return QStringLiteral("hudtextboxstyle"); }

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;
  void ApplyStyleLookup() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy) override;
  void DblClick() override;
  void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) override;
  void InputText(const QString& text) override;
  void InputCommit(const QString& text) override;
  void InputPreedit(const QString& text) override;
  QRectF InputCursorRect() const override;
  void EnterFocus() override;
  void ExitFocus() override;

 private:
  QRectF TextRect() const;
  // The shown line (text with the pre-edit part at the caret), laid out; x of a position.
  void LayoutLine(QTextLayout& layout) const;
  double CaretX() const;
  int PositionAt(float x) const;
  void KeepCaretVisible();
  void Edited(bool changed);
  bool InsertTyped(const QString& s);

  TextEditModel FModel;
  TvxFont FFont;
  TAlphaColor FFontColor = 0xFFFFFFFF, FSelectionColor = 0x803399FF;
  bool FFontColorSet = false;
  TvxTextAlign FTextAlign = vgTextAlignNear;
  int FMaxLength = 0;
  bool FReadOnly = false, FSelecting = false;
  float FScrollX = 0;
};
