// Penner's easing equations for the scene's animations: three types (in, out, in-out) and
// eleven interpolations. Used by the animations; tests compare it with Penner's values.
#pragma once
#include "platform/scene/SceneTypes.h"

// The eased value at time t of a move from b by c over duration d (Penner's form).
double vgInterpolate(TvxInterpolationType kind, TvxAnimationType type, double t, double b,
                     double c, double d);
// The eased progress in [0, 1] (overshooting for Back and Elastic) of a normalised time p.
inline double vgEase(TvxInterpolationType kind, TvxAnimationType type, double p) {
  return vgInterpolate(kind, type, p, 0, 1, 1);
}
