/*
 * Lays out visible children inside an area by their Align kind, one kind at a time in a fixed
 * order, with each pass over the children in list order. Edge kinds place a child against a side
 * of the remaining rectangle r and then cut that strip off r. Client, centring and stretching
 * kinds fit into whatever r is left without shrinking it. vaContents ignores r and fills the whole
 * rectangle.
 */
#include "platform/scene/SceneLayout.h"

#include "platform/scene/TvxVisualObject.h"

#include <algorithm>

void vgAlignChildren(const std::vector<TvxObject*>& children, const QRectF& area,
                     const QRectF& whole) {
  // The order decides who gets room: most-* edges are cut first, plain edges inside them, and
  // client last, taking what remains. vaNone is absent, so those children are never moved.
  static const TvxAlign kOrder[] = {vaMostTop, vaMostBottom, vaMostLeft, vaMostRight,
                                    vaTop,     vaBottom,     vaLeft,     vaRight,
                                    vaClient,  vaContents,   vaCenter,   vaVertCenter,
                                    vaHorzCenter, vaHorizontal, vaVertical};
  QRectF r = area;
  // Clamps a stretched size to zero once edges have used up the area.
  auto w0 = [](qreal v) { return float(std::max<qreal>(0, v)); };
  for (TvxAlign kind : kOrder) {
    for (TvxObject* o : children) {
      auto* c = AsVisual(o);
      if (!c || !c->Visible() || c->Align() != kind) continue;
      const float w = c->Width(), h = c->Height();
      switch (kind) {
        case vaMostTop:
        case vaTop:
          c->SetBounds(r.left(), r.top(), w0(r.width()), h);
          // Overflow is clamped. With r spanning top 0 to bottom 50 and a child 80 high, the child
          // keeps height 80, but r's top stops at 50, so the height left is 0, never negative.
          r.setTop(std::min(r.bottom(), r.top() + h));
          break;
        case vaMostBottom:
        case vaBottom:
          c->SetBounds(r.left(), r.bottom() - h, w0(r.width()), h);
          r.setBottom(std::max(r.top(), r.bottom() - h));
          break;
        case vaMostLeft:
        case vaLeft:
          c->SetBounds(r.left(), r.top(), w, w0(r.height()));
          r.setLeft(std::min(r.right(), r.left() + w));
          break;
        case vaMostRight:
        case vaRight:
          c->SetBounds(r.right() - w, r.top(), w, w0(r.height()));
          r.setRight(std::max(r.left(), r.right() - w));
          break;
        case vaClient:
          // r is not shrunk here, so several client children overlap on the same remainder.
          c->SetBounds(r.left(), r.top(), w0(r.width()), w0(r.height()));
          break;
        case vaContents:
          c->SetBounds(whole.left(), whole.top(), w0(whole.width()), w0(whole.height()));
          break;
        case vaCenter:
          c->SetBounds(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
          break;
        case vaVertCenter:
          c->SetBounds(r.left(), r.center().y() - h / 2, w0(r.width()), h);
          break;
        case vaHorzCenter:
          c->SetBounds(r.center().x() - w / 2, r.top(), w, w0(r.height()));
          break;
        case vaHorizontal:
          // Keeps the child's own Y and only stretches it across r's width.
          c->SetBounds(r.left(), c->Position().Y, w0(r.width()), h);
          break;
        case vaVertical:
          c->SetBounds(c->Position().X, r.top(), w, w0(r.height()));
          break;
        case vaNone:
          break;
      }
    }
  }
}
