/*
 * Keeps a 3-D object's position, turn angles, size and opacity. Each setter reports a change
 * through Changed(): SetSize does so on every call, the others only when the value differs.
 * LocalToScene composes this object's move and turn with those of its TdxVisualObject ancestors.
 * The float-property pair maps text paths onto the same setters, so anything driving properties by
 * path (such as a float animation) goes through the checks and change notices here; paths not
 * matched fall back to TvxObject.
 */
#include "platform/scene/TdxVisualObject.h"

#include <algorithm>

void TdxVisualObject::SetPosition(float x, float y, float z) {
  // Skipping identical values means a caller that sets the same position every frame raises no
  // change notice.
  if (FPosition.X == x && FPosition.Y == y && FPosition.Z == z) return;
  FPosition = {x, y, z};
  Changed();
}

void TdxVisualObject::SetRotateAngle(float x, float y, float z) {
  if (FRotateAngle.X == x && FRotateAngle.Y == y && FRotateAngle.Z == z) return;
  FRotateAngle = {x, y, z};
  Changed();
}

void TdxVisualObject::SetSize(float w, float h, float d) {
  // No equality check here, so every call notifies; negatives clamp, e.g. SetSize(-5, 10, 2)
  // leaves 0 x 10 x 2.
  FWidth = std::max(0.0f, w);
  FHeight = std::max(0.0f, h);
  FDepth = std::max(0.0f, d);
  Changed();
}

void TdxVisualObject::SetOpacity(float o) {
  // The comparison comes after clamping, so setting 1.4 on an object already at 1 is no change.
  o = std::clamp(o, 0.0f, 1.0f);
  if (o == FOpacity) return;
  FOpacity = o;
  Changed();
}

QMatrix4x4 TdxVisualObject::LocalToScene() const {
  // A local point is turned about X, then Y, then Z, then moved by the position; the parent's
  // matrix multiplies on the left, so ancestors apply after this object. The chain stops at the
  // first parent that is not a TdxVisualObject.
  QMatrix4x4 m;
  m.translate(FPosition.X, FPosition.Y, FPosition.Z);
  m.rotate(FRotateAngle.Z, 0, 0, 1);
  m.rotate(FRotateAngle.Y, 0, 1, 0);
  m.rotate(FRotateAngle.X, 1, 0, 0);
  if (auto* p = dynamic_cast<const TdxVisualObject*>(Parent())) return p->LocalToScene() * m;
  return m;
}

bool TdxVisualObject::GetFloatProperty(const QString& path, float& v) const {
  // A bare "RotateAngle" reads the Z angle. True means the path was matched here or by the base
  // class.
  if (SamePath(path, "Position.X")) v = FPosition.X;
  else if (SamePath(path, "Position.Y")) v = FPosition.Y;
  else if (SamePath(path, "Position.Z")) v = FPosition.Z;
  else if (SamePath(path, "RotateAngle.X")) v = FRotateAngle.X;
  else if (SamePath(path, "RotateAngle.Y")) v = FRotateAngle.Y;
  else if (SamePath(path, "RotateAngle.Z") || SamePath(path, "RotateAngle")) v = FRotateAngle.Z;
  else if (SamePath(path, "Width")) v = FWidth;
  else if (SamePath(path, "Height")) v = FHeight;
  else if (SamePath(path, "Depth")) v = FDepth;
  else if (SamePath(path, "Opacity")) v = FOpacity;
  else return TvxObject::GetFloatProperty(path, v);
  return true;
}

bool TdxVisualObject::SetFloatProperty(const QString& path, float v) {
  // Width, Height and Depth go through SetSize with the other two kept, so they clamp at 0 like
  // any size.
  if (SamePath(path, "Position.X")) SetPositionX(v);
  else if (SamePath(path, "Position.Y")) SetPositionY(v);
  else if (SamePath(path, "Position.Z")) SetPositionZ(v);
  else if (SamePath(path, "RotateAngle.X")) SetRotateAngleX(v);
  else if (SamePath(path, "RotateAngle.Y")) SetRotateAngleY(v);
  else if (SamePath(path, "RotateAngle.Z") || SamePath(path, "RotateAngle")) SetRotateAngleZ(v);
  else if (SamePath(path, "Width")) SetSize(v, FHeight, FDepth);
  else if (SamePath(path, "Height")) SetSize(FWidth, v, FDepth);
  else if (SamePath(path, "Depth")) SetSize(FWidth, FHeight, v);
  else if (SamePath(path, "Opacity")) SetOpacity(v);
  else return TvxObject::SetFloatProperty(path, v);
  return true;
}
