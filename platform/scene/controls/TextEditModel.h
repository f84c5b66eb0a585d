// The editing state of a one-line text box: text, caret and selection, with the edits
// a keyboard, the clipboard and an input method make. Used by TvxHudTextBox; no painting here.
#pragma once
#include <QString>

class TextEditModel {
public:
    const QString& text() const { return text_; }
    // Replaces the whole text; the caret goes to its end, nothing is selected.
    void setText(const QString& text);

    int caret() const { return caret_; }
    int anchor() const { return anchor_; }
    // Moves the caret to pos (clamped, never inside a character); extend keeps the anchor.
    void setCaret(int pos, bool extend = false);

    bool hasSelection() const { return anchor_ != caret_; }
    int selectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
    int selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
    QString selectedText() const;
    void selectAll();
    void select(int start, int length);

    // Each returns whether the text changed.
    bool insert(const QString& s);  // replaces the selection
    bool backspace();
    bool deleteForward();
    bool deleteSelection();

    void moveLeft(bool extend, bool word = false);
    void moveRight(bool extend, bool word = false);
    void home(bool extend) { setCaret(0, extend); }
    void end(bool extend) { setCaret(text_.size(), extend); }

    // The input method's composition: committed text goes into the text, the pre-edit text
    // is only shown at the caret until it is committed or cancelled.
    bool commit(const QString& s) { preedit_.clear(); return insert(s); }
    void setPreedit(const QString& s) { preedit_ = s; }
    const QString& preedit() const { return preedit_; }

    // Grapheme boundaries next to pos, so a caret never splits a surrogate pair or a cluster.
    int previousBoundary(int pos, bool word = false) const;
    int nextBoundary(int pos, bool word = false) const;

private:
    int snap(int pos) const;

    QString text_;
    int caret_ = 0;
    int anchor_ = 0;
    QString preedit_;
};
