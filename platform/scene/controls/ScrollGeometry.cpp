/*
 * Answers the geometry questions of scrolling: which row lies under a point, which rows a viewport
 * overlaps, how far an offset may go, and where a scroll bar's thumb sits. RowColumn works in one
 * of two modes. With its own row heights, tops_ holds running sums, where tops_[i] is row i's top
 * and the last entry is the total, and lookups binary-search it. In uniform mode every answer
 * comes from count times height. ClampScroll and ScrollToShow bound an offset, and
 * ScrollBarGeometry maps offsets to thumb places and back.
 */
#include "platform/scene/controls/ScrollGeometry.h"

#include <algorithm>
#include <cmath>

// A non-negative count switches to uniform mode. A negative count still gives uniform mode with
// zero rows, and a height of zero or less becomes 0.
void RowColumn::setUniform(int count, double height) {
    tops_.assign(1, 0.0);
    uniformCount_ = std::max(0, count);
    uniformHeight_ = height > 0 ? height : 0;
}

int RowColumn::rowAt(double y) const {
    if (count() == 0 || y < 0 || y >= total()) return -1;
    // The min guards a y just below total() whose floor would round past the last row.
    if (uniform()) return std::min(count() - 1, int(std::floor(y / uniformHeight_)));
    // upper_bound finds the first top greater than y, so one less is the last row starting at or
    // before y; for tops {0,10,10,25} and y=10 it gives row 2, skipping the empty row 1.
    auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    int i = int(it - tops_.begin()) - 1;
    // Rows of height 0 take no point; step on to the row that owns the band.
    while (i < count() && bottom(i) <= y) ++i;
    return i < count() ? i : -1;
}

void RowColumn::visibleRange(double y, double h, int* first, int* last) const {
    if (uniform()) {
        if (uniformHeight_ <= 0 || count() == 0) {
            *first = *last = 0;
            return;
        }
        // For height 20, y=30 and h=50, f = floor(1.5) = 1 and l = ceil(4) = 4, so rows 1 to 3 are
        // shown.
        int f = std::clamp(int(std::floor(y / uniformHeight_)), 0, count());
        int l = std::clamp(int(std::ceil((y + h) / uniformHeight_)), f, count());
        *first = f;
        *last = l;
        return;
    }
    auto lo = std::upper_bound(tops_.begin(), tops_.end(), y);
    int f = std::max(0, int(lo - tops_.begin()) - 1);
    // lower_bound finds the first row whose top is at or past y + h, which is the exclusive end;
    // for tops {0,10,30,60}, y=5 and h=20 this gives rows [0, 2).
    auto hi = std::lower_bound(tops_.begin(), tops_.end(), y + h);
    int l = std::min(count(), int(hi - tops_.begin()));
    *first = std::min(f, count());
    *last = std::max(*first, l);
}

double ClampScroll(double pos, double content, double view) {
    // When the content is shorter than the view, maxPos is 0 and the offset is pinned to 0.
    double maxPos = std::max(0.0, content - view);
    return std::clamp(pos, 0.0, maxPos);
}

double ScrollToShow(double pos, double view, double top, double bottom) {
    if (top < pos) return top;
    // A row taller than the view shows its top.
    if (bottom > pos + view) return std::min(top, bottom - view);
    return pos;
}

double ScrollBarGeometry::thumbLength() const {
    if (!needed() || content <= 0) return trackLength;
    // The thumb has the view's share of the track, but never less than minThumb unless the track
    // itself is shorter: a track of 100 with view 50 and content 200 gives 25.
    return std::clamp(trackLength * view / content, std::min(minThumb, trackLength), trackLength);
}

double ScrollBarGeometry::thumbStart(double pos) const {
    double range = content - view;
    if (range <= 0) return trackStart;
    // The thumb moves over the track length left free by the thumb, in proportion to pos / range.
    return trackStart + (trackLength - thumbLength()) * std::clamp(pos / range, 0.0, 1.0);
}

double ScrollBarGeometry::posForThumbStart(double t) const {
    double free = trackLength - thumbLength();
    double range = content - view;
    // This is the inverse of thumbStart; a thumb filling the track or nothing to scroll gives
    // offset 0.
    if (free <= 0 || range <= 0) return 0;
    return std::clamp((t - trackStart) / free, 0.0, 1.0) * range;
}
