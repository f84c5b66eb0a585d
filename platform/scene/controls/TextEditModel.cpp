/*
 * Keeps the text of one line with a caret and an anchor, as UTF-16 positions, and treats the range
 * between them as the selection. Positions coming from outside go through snap, which moves them
 * back to a grapheme boundary. Steps left and right use QTextBoundaryFinder for grapheme or word
 * moves. Each edit deletes the selection first and leaves caret and anchor together. The pre-edit
 * string is kept apart and only enters the text through commit.
 */
#include "platform/scene/controls/TextEditModel.h"

#include <QTextBoundaryFinder>
#include <algorithm>

void TextEditModel::setText(const QString& text) {
    text_ = text;
    preedit_.clear();
    caret_ = anchor_ = text_.size();
}

int TextEditModel::snap(int pos) const {
    pos = std::clamp(pos, 0, int(text_.size()));
    // Both ends of the text are boundaries, so no finder is needed.
    if (pos == 0 || pos == text_.size()) return pos;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text_);
    f.setPosition(pos);
    if (f.isAtBoundary()) return pos;
    int prev = f.toPreviousBoundary();
    // A position inside a cluster moves back to the cluster's start; a finder result of -1 becomes
    // 0.
    return prev < 0 ? 0 : prev;
}

void TextEditModel::setCaret(int pos, bool extend) {
    caret_ = snap(pos);
    if (!extend) anchor_ = caret_;
}

QString TextEditModel::selectedText() const {
    return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

void TextEditModel::selectAll() {
    anchor_ = 0;
    caret_ = text_.size();
}

void TextEditModel::select(int start, int length) {
    anchor_ = snap(start);
    // A negative length gives a caret before the anchor: select(5, -3) puts the anchor at 5 and
    // the caret at 2.
    caret_ = snap(start + length);
}

bool TextEditModel::deleteSelection() {
    if (!hasSelection()) return false;
    int s = selectionStart();
    text_.remove(s, selectionEnd() - s);
    caret_ = anchor_ = s;
    return true;
}

bool TextEditModel::insert(const QString& s) {
    // One line only: line breaks and other control characters are dropped.
    QString clean;
    clean.reserve(s.size());
    for (QChar c : s)
        if (c.category() != QChar::Other_Control) clean.append(c);
    bool changed = deleteSelection();
    // Input made only of control characters still replaces the selection, and the result reports
    // whether that deletion happened.
    if (clean.isEmpty()) return changed;
    text_.insert(caret_, clean);
    caret_ += clean.size();
    anchor_ = caret_;
    return true;
}

bool TextEditModel::backspace() {
    if (deleteSelection()) return true;
    if (caret_ == 0) return false;
    // Going back to the grapheme boundary removes a surrogate pair or a combining sequence whole.
    int p = previousBoundary(caret_);
    text_.remove(p, caret_ - p);
    caret_ = anchor_ = p;
    return true;
}

bool TextEditModel::deleteForward() {
    if (deleteSelection()) return true;
    if (caret_ == text_.size()) return false;
    int n = nextBoundary(caret_);
    text_.remove(caret_, n - caret_);
    // The caret stays where it is while the following text moves up to it.
    anchor_ = caret_;
    return true;
}

int TextEditModel::previousBoundary(int pos, bool word) const {
    if (pos <= 0) return 0;
    QTextBoundaryFinder f(word ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme, text_);
    f.setPosition(pos);
    int p = f.toPreviousBoundary();
    if (word) {
        // Skip the blanks before a word, as editors do.
        while (p > 0 && text_.at(p).isSpace()) p = f.toPreviousBoundary();
    }
    return p < 0 ? 0 : p;
}

int TextEditModel::nextBoundary(int pos, bool word) const {
    if (pos >= text_.size()) return text_.size();
    QTextBoundaryFinder f(word ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme, text_);
    f.setPosition(pos);
    int p = f.toNextBoundary();
    if (word) {
        while (p >= 0 && p < text_.size() && text_.at(p).isSpace()) p = f.toNextBoundary();
    }
    return p < 0 ? text_.size() : p;
}

void TextEditModel::moveLeft(bool extend, bool word) {
    // A plain arrow key with a selection collapses it to that side instead of moving.
    if (!extend && !word && hasSelection()) {
        setCaret(selectionStart());
        return;
    }
    setCaret(previousBoundary(caret_, word), extend);
}

void TextEditModel::moveRight(bool extend, bool word) {
    if (!extend && !word && hasSelection()) {
        setCaret(selectionEnd());
        return;
    }
    setCaret(nextBoundary(caret_, word), extend);
}
