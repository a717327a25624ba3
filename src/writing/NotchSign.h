#pragma once

#include "ui/DotMatrix.h"

class Store;

// The sign under the closed notch: the dot-matrix display fed from the
// sign's text, colour and speed settings.
class NotchSign : public DotMatrixView {
    Q_OBJECT
public:
    explicit NotchSign(Store& store, QWidget* parent = nullptr);
    // The sign's banner is 460 wide with 18 on either side.
    QSize sizeHint() const override { return {424, 22}; }

private:
    void refresh();
    Store& store_;
};
