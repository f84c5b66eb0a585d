// Small value types of the scene library: colours as "#AARRGGBB" texts, alignment, margins,
// mouse buttons, shift state, cursors, text and picture options, animation codes and the
// event signatures. Included by every scene header; users of the scene may include it.
#pragma once
#include <QChar>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

class TvxObject;

// A colour: alpha in the top byte, then red, green, blue.
using TAlphaColor = uint32_t;
constexpr TAlphaColor vcNull = 0x00000000;
constexpr TAlphaColor vcBlack = 0xFF000000;
constexpr TAlphaColor vcWhite = 0xFFFFFFFF;

// "#AARRGGBB" (also "#RRGGBB", taken as opaque) to a colour; *ok false and 0 on bad text.
TAlphaColor vgColorFromText(const QString& text, bool* ok = nullptr);
// "#" and eight upper-case hexadecimal digits.
QString vgColorToText(TAlphaColor c);
// Channel-wise mix of a and b, t in [0, 1].
TAlphaColor vgInterpolateColor(TAlphaColor a, TAlphaColor b, float t);

enum TvxAlign {
  vaNone, vaTop, vaBottom, vaLeft, vaRight, vaClient, vaMostTop, vaMostBottom, vaMostLeft,
  vaMostRight, vaContents, vaCenter, vaVertCenter, vaHorzCenter, vaHorizontal, vaVertical
};

// Left, top, right, bottom; used for Padding (the inner margin children and content keep).
struct TvxBounds {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TvxBounds& o) const {
    return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
  }
  bool operator!=(const TvxBounds& o) const { return !(*this == o); }
};

struct TvxPoint3 {
  float X = 0, Y = 0, Z = 0;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Shift state: a set of flags.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16,
                      ssMiddle = 32, ssDouble = 64;

// Cursor codes in the usual numbering; the host maps them to Qt shapes.
enum TCursor {
  crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNS = -7, crSizeWE = -9,
  crHourGlass = -11, crNo = -18, crHandPoint = -21, crSizeAll = -22
};

enum TvxTextAlign { vgTextAlignCenter, vgTextAlignNear, vgTextAlignFar };
// Font style flags.
using TvxFontStyle = unsigned;
constexpr TvxFontStyle vgFontRegular = 0, vgFontBold = 1, vgFontItalic = 2, vgFontUnderline = 4,
                       vgFontStrikeout = 8;

// How a picture fills its place.
enum TvxImageWrap { vgImageOriginal, vgImageFit, vgImageStretch, vgImageTile };
// Where a button draws its picture relative to its text.
enum TvxButtonLayout { vgGlyphLeft, vgGlyphRight, vgGlyphTop, vgGlyphBottom, vgGlyphCenter };

enum TvxAnimationType { vgAnimationIn = 0, vgAnimationOut = 1, vgAnimationInOut = 2 };
enum TvxInterpolationType {
  vgInterpolationLinear = 0, vgInterpolationQuadratic, vgInterpolationCubic,
  vgInterpolationQuartic, vgInterpolationQuintic, vgInterpolationSinusoidal,
  vgInterpolationExponential, vgInterpolationCircular, vgInterpolationElastic,
  vgInterpolationBack, vgInterpolationBounce
};

// Modal results of buttons and pop-ups, in the usual numbering.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
              mrYes = 6, mrNo = 7;

// Key codes in the virtual-key numbering (letters and digits are their upper-case ASCII).
namespace vk {
constexpr uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18,
                   Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36,
                   Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46, F1 = 112;
}

// Event signatures. Sender is the object the event belongs to; X and Y are in its own units.
using TNotifyEvent = std::function<void(TvxObject* Sender)>;
using TMouseEvent =
    std::function<void(TvxObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;
using TMouseMoveEvent =
    std::function<void(TvxObject* Sender, TShiftState Shift, float X, float Y, float Dx, float Dy)>;
using TMouseWheelEvent =
    std::function<void(TvxObject* Sender, TShiftState Shift, int WheelDelta, bool& Handled)>;
using TKeyEvent =
    std::function<void(TvxObject* Sender, uint16_t& Key, QChar& KeyChar, TShiftState Shift)>;

// A handler slot for one of the event signatures above, kept on the heap only when set, so
// that objects without handlers stay small. Assign a callable or nullptr; test it like a
// bool; call it like a function.
template <class F>
class TvxEvent;
template <class R, class... A>
class TvxEvent<std::function<R(A...)>> {
 public:
  using Function = std::function<R(A...)>;
  TvxEvent() = default;
  TvxEvent(std::nullptr_t) {}
  TvxEvent(const TvxEvent& o) : FFn(o.FFn ? std::make_unique<Function>(*o.FFn) : nullptr) {}
  TvxEvent(TvxEvent&&) noexcept = default;
  TvxEvent& operator=(const TvxEvent& o) {
    FFn = o.FFn ? std::make_unique<Function>(*o.FFn) : nullptr;
    return *this;
  }
  TvxEvent& operator=(TvxEvent&&) noexcept = default;
  TvxEvent& operator=(std::nullptr_t) {
    FFn.reset();
    return *this;
  }
  template <class C, class = std::enable_if_t<!std::is_same_v<std::decay_t<C>, TvxEvent> &&
                                              !std::is_same_v<std::decay_t<C>, std::nullptr_t>>>
  TvxEvent& operator=(C&& c) {
    Function f(std::forward<C>(c));
    if (f)
      FFn = std::make_unique<Function>(std::move(f));
    else
      FFn.reset();
    return *this;
  }
  explicit operator bool() const { return FFn && *FFn; }
  R operator()(A... a) const { return (*FFn)(std::forward<A>(a)...); }

 private:
  std::unique_ptr<Function> FFn;
};
