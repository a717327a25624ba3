#pragma once

#include <QWidget>

class NotchModel;

// Stands in for the notch views until they exist: the collapsed notch as a
// black notch shape with the toast under it, the open panel as a plain dark
// panel. It fills the whole notch panel and draws at its top centre.
class NotchPlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit NotchPlaceholderView(NotchModel& model, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NotchModel& model_;
};
