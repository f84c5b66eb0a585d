// A list box of plain texts: each text is a TvxListBoxItem row of ItemHeight (19 unless set),
// drawn with the list's font, colour and alignment.
#pragma once
#include "platform/scene/controls/TvxListBox.h"

#include <QStringList>

class TvxStringListBox : public TvxListBox {
 public:
  TvxStringListBox();
  // Appends a text row and returns it.
  TvxListBoxItem* Add(const QString& text);
  QString ItemText(int i) const;
  QStringList Texts() const;
  void SetTexts(const QStringList& texts);
};
