#include "platform/scene/TvxResources.h"

#include "platform/scene/TvxVisualObject.h"

void TvxResources::AddStyle(const QString& name, TvxStyleFactory factory) {
  FStyles[name.toLower()] = std::move(factory);
}

bool TvxResources::HasStyle(const QString& name) const {
  return FStyles.count(name.toLower()) != 0;
}

TvxVisualObject* TvxResources::CreateStyle(const QString& name) const {
  auto it = FStyles.find(name.toLower());
  if (it == FStyles.end() || !it->second) return nullptr;
  return it->second();
}

QStringList TvxResources::StyleNames() const {
  QStringList out;
  for (const auto& kv : FStyles) out << kv.first;
  return out;
}

TvxResources& TvxResources::Default() {
  static TvxResources holder;
  return holder;
}
