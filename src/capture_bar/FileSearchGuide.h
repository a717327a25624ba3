#pragma once

#include <QWidget>

#include <functional>

// The help panel of the file search: example phrases that, clicked, become
// the bar's text.
class FileSearchGuide : public QWidget {
    Q_OBJECT
public:
    explicit FileSearchGuide(std::function<void(const QString&)> pick, QWidget* parent = nullptr);

private:
    std::function<void(const QString&)> pick_;
};
