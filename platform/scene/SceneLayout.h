// Internal to the scene library: places children by their Align inside an area, in the
// order most-top, most-bottom, most-left, most-right, top, bottom, left, right, client, then
// the centring and stretching kinds. Hidden children take no room.
#pragma once
#include <QRectF>
#include <vector>

class TvxObject;

void vgAlignChildren(const std::vector<TvxObject*>& children, const QRectF& area,
                     const QRectF& whole);
