#pragma once

#include <QList>
#include <QStringList>

// Key symbols the X server's keymap lacks (a dead key, the compose key), put
// on spare key codes of the display for as long as this lives, so a program
// reads them from its keymap rather than from a mapping made for one press.
class SpareKeys {
public:
    explicit SpareKeys(const QStringList& keysyms);
    ~SpareKeys();
    bool ok() const { return ok_; }

private:
    void* display_ = nullptr;
    QList<int> codes_;
    bool ok_ = false;
};
