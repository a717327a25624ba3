#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The bar's text, its confirmation line and the selected row, shared by the
// controller and the view. The selection indexes a list rebuilt from the text
// on every use, so every reader checks it against that list.
class CaptureState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString text() const { return text_; }
    void setText(const QString& text);
    std::optional<QString> added() const { return added_; }
    void setAdded(const std::optional<QString>& added);
    std::optional<int> selection() const { return selection_; }
    void setSelection(std::optional<int> selection);

Q_SIGNALS:
    void textChanged();
    void addedChanged();
    void selectionChanged();

private:
    QString text_;
    std::optional<QString> added_;
    std::optional<int> selection_;
};
