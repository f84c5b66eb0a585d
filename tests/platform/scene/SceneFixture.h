// A scene on the offscreen platform with a hand-driven clock and one GUI layer that fills
// it, facing the viewer; shared by the scene tests.
#pragma once
#include "platform/scene/TdxGUIObjectLayer.h"
#include "platform/scene/TdxScene.h"

#include <QCoreApplication>
#include <memory>

struct SceneFixture {
  explicit SceneFixture(int w = 200, int h = 100) {
    scene = std::make_unique<TdxScene>();
    scene->resize(w, h);
    scene->Clock().SetManual(true);
    layer = new TdxGUIObjectLayer;
    layer->SetSize(float(w), float(h), 8);
    layer->SetPosition(w / 2.0f, h / 2.0f, 0);
    scene->AddObject(layer);
  }
  template <class T>
  T* Add(TvxObject* parent = nullptr) {
    T* o = new T;
    o->SetParent(parent ? parent : layer);
    return o;
  }
  // Runs the clock on in steps of one frame.
  void Run(double seconds, double step = 1.0 / 60) {
    for (double t = 0; t < seconds - 1e-9; t += step) scene->Clock().Advance(step);
  }

  std::unique_ptr<TdxScene> scene;
  TdxGUIObjectLayer* layer = nullptr;
};
