#pragma once

#include "capture_bar/FileQuery.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <optional>

// The row of chips that shows what a file query filters on: a spinner while
// the search runs, the folder, kinds, extensions, date, size bounds and
// content words, or a hint when the query asks for nothing yet.
class FileFilterChips : public QWidget {
    Q_OBJECT
public:
    explicit FileFilterChips(QWidget* parent = nullptr);
    void setQuery(const FileQuery& query, bool searching);

    struct Item {
        std::optional<QString> symbol; // none: the hint, plain text
        QString text;
        bool operator==(const Item&) const = default;
    };
    // The chips after the spinner, left to right.
    static QList<Item> items(const FileQuery& query, const QString& home);
    const QList<Item>& items() const { return items_; }
    bool spinning() const { return searching_; }

    // "Home", "~/Downloads" or a full path outside home.
    static QString folderLabel(const std::optional<QString>& scope, const QString& home);
    // A byte count in decimal units: "12 bytes", "500 KB", "100 MB", "1.5 GB".
    static QString fileSize(qint64 bytes);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSpinner();

    FileQuery query_;
    bool searching_ = false;
    QList<Item> items_;
    QTimer spin_;
    int spinStep_ = 0;
};
