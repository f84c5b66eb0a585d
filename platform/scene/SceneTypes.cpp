/*
 * Converts colours between 32-bit alpha-red-green-blue values and "#AARRGGBB" text, and blends two
 * colours channel by channel.
 */
#include "platform/scene/SceneTypes.h"

#include <algorithm>
#include <cmath>

TAlphaColor vgColorFromText(const QString& text, bool* ok) {
  QString t = text.trimmed();
  bool good = false;
  TAlphaColor c = 0;
  // Only "#" plus eight or six hex digits is parsed; six digits leave alpha at zero, so it is
  // forced opaque: "#FF8000" gives 0x00FF8000 | 0xFF000000 = 0xFFFF8000.
  if (t.startsWith('#') && (t.size() == 9 || t.size() == 7)) {
    c = TAlphaColor(t.mid(1).toUInt(&good, 16));
    if (good && t.size() == 7) c |= 0xFF000000u;
  }
  // A wrong length or bad digit gives 0 and ok false.
  if (!good) c = 0;
  if (ok) *ok = good;
  return c;
}

QString vgColorToText(TAlphaColor c) {
  return QStringLiteral("#%1").arg(qulonglong(c), 8, 16, QChar('0')).toUpper();
}

TAlphaColor vgInterpolateColor(TAlphaColor a, TAlphaColor b, float t) {
  TAlphaColor out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
    // The clamp keeps t outside [0, 1] in range; 0 to 255 at t 0.5 gives 127.5, rounded to 128.
    float v = std::clamp(ca + (cb - ca) * t, 0.0f, 255.0f);
    out |= TAlphaColor(std::lround(v)) << shift;
  }
  return out;
}
