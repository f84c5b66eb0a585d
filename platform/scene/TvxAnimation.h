// Animations: children of the object whose property they move. TvxFloatAnimation moves a
// float property by path, TvxColorAnimation a colour property; either without a property is a
// pure delay. They run on the scene's clock, may start on a trigger of their parent's state
// ("IsMouseOver=true"), loop, and report their end through OnFinish.
#pragma once
#include "platform/scene/TvxObject.h"

class TvxAnimation : public TvxObject {
 public:
  TvxAnimation();
  ~TvxAnimation() override;

  float Duration() const { return FDuration; }
  void SetDuration(float d) { FDuration = d; }
  float Delay() const { return FDelay; }
  void SetDelay(float d) { FDelay = d; }
  bool Loop() const { return FLoop; }
  void SetLoop(bool l) { FLoop = l; }
  bool AutoReverse() const { return FAutoReverse; }
  void SetAutoReverse(bool a) { FAutoReverse = a; }
  // Runs from the stop value back to the start value.
  bool Inverse() const { return FInverse; }
  void SetInverse(bool i) { FInverse = i; }
  TvxAnimationType AnimationType() const { return FType; }
  void SetAnimationType(TvxAnimationType t) { FType = t; }
  TvxInterpolationType Interpolation() const { return FInterpolation; }
  void SetInterpolation(TvxInterpolationType i) { FInterpolation = i; }
  // Conditions on the parent's state, "Name=true;Other=false": Trigger starts the animation,
  // TriggerInverse starts it backwards.
  const QString& Trigger() const { return FTrigger; }
  void SetTrigger(const QString& t) { FTrigger = t; }
  const QString& TriggerInverse() const { return FTriggerInverse; }
  void SetTriggerInverse(const QString& t) { FTriggerInverse = t; }
  // Started when the scene first shows the parent (and again on Start).
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool e) { FEnabled = e; }
  // The animation frees itself when it ends (AnimateFloat and AnimateColor set this).
  bool FreeOnFinish() const { return FFreeOnFinish; }
  void SetFreeOnFinish(bool f) { FFreeOnFinish = f; }

  // Starts from the beginning; does nothing while the parent is hidden or out of a scene.
  // While the parent shows inside a hidden part, a run that ends moves the property to its
  // end at once and ends (OnFinish runs); a loop does not start.
  void Start();
  // Moves the property to its end value and ends (OnFinish runs).
  void Stop();
  // Ends where it stands (OnFinish runs).
  void StopAtCurrent();
  bool Running() const { return FRunning; }
  // Whether this animation moves the property of that path.
  virtual bool Animates(const QString&) const { return false; }

  // Runs the trigger conditions against instance's state; stateName is what changed.
  void StartTrigger(const TvxObject* instance, const QString& stateName);
  // The same, but a trigger that fires moves the property to its end at once, without a run
  // (a look just built for a state its control already has).
  void ApplyTrigger(const TvxObject* instance, const QString& stateName);
  // Whether every condition of a trigger text holds on instance; names, when given, gets
  // the property names the text tests.
  static bool TriggerHolds(const QString& trigger, const TvxObject* instance,
                           QStringList* names = nullptr);

  TvxEvent<TNotifyEvent> OnFinish, OnProcess;

  // Called by the scene on every tick of its clock.
  void Tick(double now);

 protected:
  // Fixes where this run goes from and to: start to stop, or stop to start when it runs
  // inverse; "from" is the property's value when it starts from its current value.
  virtual void FirstFrame() {}
  // Applies progress p of this run (0 at its "from", 1 at its "to"; may overshoot).
  virtual void ProcessAnimation(double p) = 0;
  // A trigger held while the parent is hidden: the animation does not start; a look that
  // follows a state may take its end value at once here.
  virtual void TriggeredWhileHidden() {}
  bool RunsInverse() const { return FRunInverse; }

 private:
  friend class TdxScene;  // forgets itself in animations that outlive it
  void Finish(bool moveToEnd);
  // 0 when no trigger fires on that state, 1 for Trigger, 2 for TriggerInverse.
  int FiredTrigger(const TvxObject* instance, const QString& stateName) const;

  float FDuration = 0.2f, FDelay = 0;
  bool FLoop = false, FAutoReverse = false, FInverse = false, FEnabled = false;
  bool FFreeOnFinish = false, FRunning = false, FRunInverse = false;
  TvxAnimationType FType = vgAnimationIn;
  TvxInterpolationType FInterpolation = vgInterpolationLinear;
  QString FTrigger, FTriggerInverse;
  double FStartTime = 0;
  TdxScene* FScene = nullptr;
};

class TvxFloatAnimation : public TvxAnimation {
 public:
  const QString& PropertyName() const { return FPropertyName; }
  void SetPropertyName(const QString& p) { FPropertyName = p; }
  float StartValue() const { return FStartValue; }
  void SetStartValue(float v) { FStartValue = v; }
  float StopValue() const { return FStopValue; }
  void SetStopValue(float v) { FStopValue = v; }
  // Starts from the property's value at the start instead of StartValue.
  bool StartFromCurrent() const { return FStartFromCurrent; }
  void SetStartFromCurrent(bool s) { FStartFromCurrent = s; }
  bool Animates(const QString& path) const override;

 protected:
  void FirstFrame() override;
  void ProcessAnimation(double p) override;

 private:
  QString FPropertyName;
  float FStartValue = 0, FStopValue = 0, FFrom = 0, FTo = 0;
  bool FStartFromCurrent = false;
};

class TvxColorAnimation : public TvxAnimation {
 public:
  const QString& PropertyName() const { return FPropertyName; }
  void SetPropertyName(const QString& p) { FPropertyName = p; }
  // Colour texts "#AARRGGBB".
  QString StartValue() const { return vgColorToText(FStartValue); }
  void SetStartValue(const QString& c) { FStartValue = vgColorFromText(c); }
  QString StopValue() const { return vgColorToText(FStopValue); }
  void SetStopValue(const QString& c) { FStopValue = vgColorFromText(c); }
  void SetStartColor(TAlphaColor c) { FStartValue = c; }
  void SetStopColor(TAlphaColor c) { FStopValue = c; }
  bool StartFromCurrent() const { return FStartFromCurrent; }
  void SetStartFromCurrent(bool s) { FStartFromCurrent = s; }
  bool Animates(const QString& path) const override;

 protected:
  void FirstFrame() override;
  void ProcessAnimation(double p) override;

 private:
  QString FPropertyName;
  TAlphaColor FStartValue = vcWhite, FStopValue = vcWhite, FFrom = vcWhite, FTo = vcWhite;
  bool FStartFromCurrent = false;
};
