// A list box of plain texts: each text is a row of ItemHeight (19 unless set), drawn with the
// list's font, colour and alignment. The texts are the list's model: items exist only for
// the rows in view.
#pragma once
#include "platform/scene/controls/TvxListBox.h"

#include <QStringList>

#include <functional>

class TvxStringListBox : public TvxListBox {
 public:
  TvxStringListBox();
  // Appends a text row; returns its item when it is in view, else nullptr.
  TvxListBoxItem* Add(const QString& text);
  QString ItemText(int i) const;
  QStringList Texts() const;
  void SetTexts(const QStringList& texts);
  // count texts, text i asked of text when its row comes into view.
  void SetTexts(int count, std::function<QString(int)> text);
  void Clear() override;

 private:
  QStringList FTexts;
  std::function<QString(int)> FText;  // set: the texts are asked of it
  int FTextCount = 0;
};
