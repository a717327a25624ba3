#pragma once

#include "writing/DotMatrix.h"

class Store;

// The sign under the closed notch: the dot-matrix display fed from the
// sign's text, colour and speed settings.
class NotchSign : public DotMatrixView {
    Q_OBJECT
public:
    explicit NotchSign(Store& store, QWidget* parent = nullptr);

private:
    void refresh();
    Store& store_;
};
