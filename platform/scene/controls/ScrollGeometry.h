// Arithmetic of scrolling: where rows of a list lie, which of them a viewport shows, and
// where a scroll bar's thumb sits. Shared by the list boxes and their scroll bars.
#pragma once
#include <QRectF>
#include <vector>

// The vertical places of a column of rows: rows of their own heights, or count rows of one
// height (kept as two numbers however many rows there are).
class RowColumn {
public:
    void clear() { tops_.assign(1, 0.0); uniformCount_ = -1; }
    void append(double height) { tops_.push_back(tops_.back() + (height > 0 ? height : 0)); }
    void setUniform(int count, double height);
    bool uniform() const { return uniformCount_ >= 0; }
    double uniformHeight() const { return uniformHeight_; }
    int count() const { return uniform() ? uniformCount_ : int(tops_.size()) - 1; }
    double top(int i) const { return uniform() ? i * uniformHeight_ : tops_[i]; }
    double bottom(int i) const { return uniform() ? (i + 1) * uniformHeight_ : tops_[i + 1]; }
    double total() const { return uniform() ? uniformCount_ * uniformHeight_ : tops_.back(); }
    // The row whose band holds y, or -1.
    int rowAt(double y) const;
    // The rows [first, last) that overlap [y, y + h).
    void visibleRange(double y, double h, int* first, int* last) const;

private:
    std::vector<double> tops_{0.0};
    int uniformCount_ = -1;
    double uniformHeight_ = 0;
};

// A scroll offset kept within 0 .. content - view.
double ClampScroll(double pos, double content, double view);
// The offset that brings [top, bottom) into a view at pos of length view, moving as little as possible.
double ScrollToShow(double pos, double view, double top, double bottom);

// One scroll bar along a track: thumb length and place, and the inverse for dragging.
struct ScrollBarGeometry {
    double trackStart = 0, trackLength = 0;  // along the bar
    double content = 0, view = 0;            // what it scrolls
    double minThumb = 12;

    bool needed() const { return content > view + 0.5; }
    double thumbLength() const;
    double thumbStart(double pos) const;
    // The scroll offset that puts the thumb's start at t.
    double posForThumbStart(double t) const;
};
