// 3-D objects of the scene: a position (X, Y, Z) in scene units, with Z into the screen, turn
// angles about X, Y and Z in degrees, and a size. The invisible 3-D root is one; the GUI layer
// (TdxGUIObjectLayer.h) is the one that shows something.
#pragma once
#include "platform/scene/TvxObject.h"

#include <QMatrix4x4>

class TdxVisualObject : public TvxObject {
 public:
  const TvxPoint3& Position() const { return FPosition; }
  void SetPosition(float x, float y, float z);
  void SetPositionX(float v) { SetPosition(v, FPosition.Y, FPosition.Z); }
  void SetPositionY(float v) { SetPosition(FPosition.X, v, FPosition.Z); }
  void SetPositionZ(float v) { SetPosition(FPosition.X, FPosition.Y, v); }
  const TvxPoint3& RotateAngle() const { return FRotateAngle; }
  virtual void SetRotateAngle(float x, float y, float z);
  void SetRotateAngleX(float v) { SetRotateAngle(v, FRotateAngle.Y, FRotateAngle.Z); }
  void SetRotateAngleY(float v) { SetRotateAngle(FRotateAngle.X, v, FRotateAngle.Z); }
  void SetRotateAngleZ(float v) { SetRotateAngle(FRotateAngle.X, FRotateAngle.Y, v); }
  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  float Depth() const { return FDepth; }
  virtual void SetSize(float w, float h, float d);
  float Opacity() const { return FOpacity; }
  void SetOpacity(float o);

  // Local 3-D units to scene units (this object's and its 3-D ancestors' moves and turns).
  QMatrix4x4 LocalToScene() const;

  bool GetFloatProperty(const QString& path, float& value) const override;
  bool SetFloatProperty(const QString& path, float value) override;

 protected:
  TvxPoint3 FPosition, FRotateAngle;
  float FWidth = 1, FHeight = 1, FDepth = 1, FOpacity = 1;
};
