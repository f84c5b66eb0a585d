// The node of every scene tree: ordered children (drawing order), the parent, names, Tag,
// binding lookup, float and colour properties by path, and the animation operations.
// Everything in the scene (visual objects, 3-D objects, animations, effects) derives from it.
//
// How to subclass (for the controls and the styles):
// - 2-D controls derive from TvxVisualObject (TvxVisualObject.h), which adds geometry,
//   input hooks, painting and styles. Override the protected hooks there and call the base
//   so the event handlers still fire.
// - Properties that animations may move: override GetFloatProperty/SetFloatProperty (and the
//   colour pair), compare paths with SamePath(), and call the base for the rest.
// - State that triggers test ("IsMouseOver", "IsPressed", "IsChecked", ...): override
//   GetStateProperty; after the state changes call StateChanged("IsChecked") so the trigger
//   animations and effects of the object and of its style run.
// - Every setter that changes the look calls Changed(); one that changes size or children
//   calls NeedRealign() (TvxVisualObject). Nothing is painted outside a scene's paint.
// - Long lists override PaintChildren and ObjectAtPoint (TvxVisualObject) to visit only the
//   rows in view; pop-ups use TdxScene::PushModal/PopModal/Terminating and take button
//   results through AcceptModalResult; styles come from TvxResources (AddStyle, AddPainter;
//   the platform's own looks go into TvxResources::Default()).
// - Event slots (OnClick, ...) are TvxEvent: assign a callable or nullptr. Handlers run
//   guarded: what they throw goes to the application's exception handler.
#pragma once
#include "platform/scene/SceneTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TdxScene;
class TvxAnimation;

class TvxObject {
 public:
  TvxObject();
  // Frees the whole subtree, stops its animations and leaves the parent.
  virtual ~TvxObject();
  TvxObject(const TvxObject&) = delete;
  TvxObject& operator=(const TvxObject&) = delete;

  // --- tree ---
  TvxObject* Parent() const { return FParent; }
  // Appends this object as the last child of parent (nullptr detaches it; it is not freed).
  void SetParent(TvxObject* parent);
  // Inserts at index (clamped) among the parent's children.
  void SetParentAt(TvxObject* parent, int index);
  int ChildrenCount() const { return int(FChildren.size()); }
  TvxObject* Children(int i) const { return FChildren[size_t(i)]; }
  const std::vector<TvxObject*>& ChildList() const { return FChildren; }
  int Index() const;  // among the parent's children, -1 without parent
  void BringToFront();
  void SendToBack();
  void DeleteChildren();  // frees every child
  void Free() { delete this; }
  // The scene this object lies in, or nullptr while it is not (yet) parented into one.
  virtual TdxScene* Scene() const;
  // The style owner when this object is part of a control's style tree, else nullptr.
  class TvxVisualObject* StyleOwner() const;

  // --- names and data ---
  const QString& Name() const { return FName; }
  void SetName(const QString& n) { FName = n; }
  const QString& BindingName() const { return FBindingName; }
  void SetBindingName(const QString& n) { FBindingName = n; }
  // The part name inside a style ("background", "text", "image", ...).
  const QString& StyleName() const { return FStyleName; }
  void SetStyleName(const QString& n) { FStyleName = n; }
  int64_t Tag() const { return FTag; }
  void SetTag(int64_t t) { FTag = t; }
  const QString& TagString() const { return FTagString; }
  void SetTagString(const QString& s) { FTagString = s; }
  float TagFloat() const { return FTagFloat; }
  void SetTagFloat(float f) { FTagFloat = f; }

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool v);
  // Visible, and every ancestor too.
  bool IsVisibleEffective() const;

  // --- binding lookup: depth first from this object, names without case, first match ---
  TvxObject* FindBinding(const QString& name) const;
  template <class T>
  T* FindBinding(const QString& name) const { return dynamic_cast<T*>(FindBinding(name)); }
  // The binding value of the part found (a text's text); empty when nothing is found.
  QString Binding(const QString& name) const;
  void SetBinding(const QString& name, const QString& value);
  virtual QString BindingValue() const { return {}; }
  virtual void SetBindingValue(const QString&) {}
  // Depth-first search by Name (without case).
  TvxObject* FindName(const QString& name) const;

  // --- properties by path, matched without case ---
  static bool SamePath(const QString& a, const char* b);
  virtual bool GetFloatProperty(const QString& path, float& value) const;
  virtual bool SetFloatProperty(const QString& path, float value);
  virtual bool GetColorProperty(const QString& path, TAlphaColor& value) const;
  virtual bool SetColorProperty(const QString& path, TAlphaColor value);
  // Boolean state read by triggers ("IsMouseOver", "IsVisible", ...).
  virtual bool GetStateProperty(const QString& name, bool& value) const;

  // --- animations (the object's own float and colour properties) ---
  // Moves the property from its current value to NewValue in Duration seconds and returns at
  // once; the animation frees itself at its end. Nothing happens while this object is hidden;
  // while it shows inside a hidden part, the property takes NewValue at once.
  void AnimateFloat(const QString& APropertyName, float NewValue, float Duration = 0.2f,
                    TvxAnimationType AType = vgAnimationIn,
                    TvxInterpolationType AInterpolation = vgInterpolationLinear);
  // The same, but returns only when the animation has ended (processing events meanwhile),
  // then frees it. Returns at once when the object is hidden, inside a hidden part (with the
  // property at NewValue) or not in a scene.
  void AnimateFloatWait(const QString& APropertyName, float NewValue, float Duration = 0.2f,
                        TvxAnimationType AType = vgAnimationIn,
                        TvxInterpolationType AInterpolation = vgInterpolationLinear);
  // NewValue is a colour text "#AARRGGBB".
  void AnimateColor(const QString& APropertyName, const QString& NewValue, float Duration = 0.2f,
                    TvxAnimationType AType = vgAnimationIn,
                    TvxInterpolationType AInterpolation = vgInterpolationLinear);
  // Stops (where they stand) the running animations among the children that move path.
  void StopPropertyAnimation(const QString& path);
  // True on objects where a new animation of a property first stops the running one.
  virtual bool StopsSamePropertyAnimations() const { return false; }

  // Runs the triggers of this object's trigger scope (its animation and effect children, and
  // its style tree) whose condition names stateName, against this object's state.
  void StateChanged(const QString& stateName);

  // Asks the scene to repaint what this object shows.
  virtual void Changed();

  // Kind tests without RTTI, for the paths that run for every object.
  bool IsVisual2D() const { return FKind & kKindVisual; }
  bool IsGUILayer() const { return FKind & kKindLayer; }
  bool IsAnimation() const { return FKind & kKindAnimation; }
  bool IsEffect() const { return FKind & kKindEffect; }
  // How many of the children are effects (kept as children come and go, so a paint of an
  // object with many children finds its effects without a search).
  int EffectCount() const { return int(FEffectCount); }

  // A token that expires when the object is freed (see TvxWeak).
  std::weak_ptr<char> AliveToken() const { return FAlive; }

 protected:
  enum : uint8_t { kKindVisual = 1, kKindLayer = 2, kKindAnimation = 4, kKindEffect = 8 };
  // Set by the constructors of those kinds, cleared when their destructors begin.
  uint8_t FKind = 0;

  // Called after a child was added or removed, and after this object's parent changed.
  virtual void ChildrenChanged() {}
  virtual void ParentChanged() {}
  // Whether this object is drawn and laid out (animations and effects are not).
  virtual bool IsVisual() const { return false; }
  // Objects whose triggers look at this object's state; default: the direct children.
  virtual void CollectTriggerScope(std::vector<TvxObject*>& out) const;

 private:
  void DetachFromParent();
  // Leaves the parent's child list (no notices).
  void LeaveChildList();
  void AttachTo(TvxObject* parent, int index);

  TvxObject* FParent = nullptr;
  std::vector<TvxObject*> FChildren;
  QString FName, FBindingName, FStyleName, FTagString;
  int64_t FTag = 0;
  float FTagFloat = 0;
  bool FVisible = true;
  bool FDestroying = false;
  bool FCountedEffect = false;  // counted in the parent's FEffectCount
  // Controls at or below wait for this object's show to build their styles: set from such a
  // control up to its nearest hidden ancestor (see TdxScene::SubtreeShown).
  bool FStylesWaiting = false;
  uint32_t FEffectCount = 0;
  std::shared_ptr<char> FAlive;

  friend class TvxVisualObject;
  friend class TdxScene;
};

// A pointer that reads nullptr once its object is freed.
template <class T>
class TvxWeak {
 public:
  TvxWeak() = default;
  TvxWeak(T* p) : FPtr(p), FAlive(p ? p->AliveToken() : std::weak_ptr<char>()) {}
  T* get() const { return FAlive.expired() ? nullptr : FPtr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  T* FPtr = nullptr;
  std::weak_ptr<char> FAlive;
};
