// Named styles. A style is a factory that builds a fresh small subtree (parts named by
// StyleName: "background", "text", "image", "glow", "track", "thumb", "selection", ...); a
// control whose Resource names it is drawn by its own copy. The GUI layer's Style holder is
// looked up first, then the process-wide default holder that the controls library fills.
#pragma once
#include "platform/scene/TvxObject.h"

#include <QStringList>
#include <functional>
#include <map>

class QPainter;
class QRectF;
class TvxVisualObject;
using TvxStyleFactory = std::function<TvxVisualObject*()>;
// A style that paints the control's look itself, reading its state (IsMouseOver, ...).
using TvxStylePainter =
    std::function<void(QPainter& Canvas, const QRectF& ARect, TvxVisualObject& Owner)>;

class TvxResources : public TvxObject {
 public:
  // Adds or replaces a style (names compared without case).
  void AddStyle(const QString& name, TvxStyleFactory factory);
  // A style made of one painter: its tree is a single part that fills the control and
  // calls the painter with the control.
  void AddPainter(const QString& name, TvxStylePainter painter);
  bool HasStyle(const QString& name) const;
  // A new copy of the style's tree, owned by the caller; nullptr when the name is unknown.
  TvxVisualObject* CreateStyle(const QString& name) const;
  QStringList StyleNames() const;

  // The default holder of the platform's own styles.
  static TvxResources& Default();
  // Counts the styles added to any holder; a control that found no style tries again once
  // this moved.
  static int Generation();

 private:
  std::map<QString, TvxStyleFactory> FStyles;  // keys lower-case
};
