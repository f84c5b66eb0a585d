/*
 * Keeps named style factories in a holder. AddPainter wraps a paint callback in a one-part style
 * whose single part draws by calling it with the control that owns the style. Style names are
 * stored lower-case, and a generation counter shared by every holder moves on each add or replace.
 */
#include "platform/scene/TvxResources.h"

#include "platform/scene/TvxVisualObject.h"

#include <QPainter>

namespace {

// A style part that is not hit-tested and paints only while it lies under a control's style tree,
// since without a style owner it draws nothing.
class PainterPart : public TvxVisualObject {
 public:
  explicit PainterPart(TvxStylePainter p) : FPainter(std::move(p)) {
    SetHitTest(false);
    SetAlign(vaContents);
  }

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override {
    TvxVisualObject* owner = StyleOwner();
    if (FPainter && owner) FPainter(Canvas, ARect, *owner);
  }

 private:
  TvxStylePainter FPainter;
};

}  // namespace

void TvxResources::AddPainter(const QString& name, TvxStylePainter painter) {
  // The painter is captured by copy, so every style built gets its own part holding the same
  // callable.
  AddStyle(name, [painter] { return static_cast<TvxVisualObject*>(new PainterPart(painter)); });
}

namespace {
int gGeneration = 0;
}

void TvxResources::AddStyle(const QString& name, TvxStyleFactory factory) {
  // Adding under an existing name, in any letter case, replaces the old factory.
  FStyles[name.toLower()] = std::move(factory);
  ++gGeneration;
}

int TvxResources::Generation() { return gGeneration; }

bool TvxResources::HasStyle(const QString& name) const {
  return FStyles.count(name.toLower()) != 0;
}

TvxVisualObject* TvxResources::CreateStyle(const QString& name) const {
  auto it = FStyles.find(name.toLower());
  // An empty factory is treated like an unknown name.
  if (it == FStyles.end() || !it->second) return nullptr;
  return it->second();
}

QStringList TvxResources::StyleNames() const {
  QStringList out;
  // The names come back lower-case, in the map's sorted order.
  for (const auto& kv : FStyles) out << kv.first;
  return out;
}

TvxResources& TvxResources::Default() {
  // The holder is a function-local static, built on first use.
  static TvxResources holder;
  return holder;
}
