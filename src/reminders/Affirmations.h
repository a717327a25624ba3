#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QFont;
class Store;
struct Preferences;

// Which of the user's affirmation lines shows under the notch, when and for
// how long, and the edits of the list. The lines and the timing live in the
// store's settings; the play order lives here, in memory. Main thread only.
class Affirmations : public QObject {
    Q_OBJECT
public:
    // A built-in themed set of lines.
    struct Pack {
        QString name;
        QString symbol;
        QString colorHex;
        QStringList lines;
        QColor color() const;
    };
    static const QList<Pack>& packs();
    static const QStringList& starterAffirmations();

    explicit Affirmations(QObject* parent = nullptr);

    void setStore(Store* store);
    // May an automatic line show now? Always, until the delegate says otherwise.
    std::function<bool()> canShow = [] { return true; };
    // Picks the deck's order; a uniform random index below `bound` by default.
    std::function<int(int bound)> random;

    std::optional<QString> current() const { return current_; }
    double elapsed() const { return elapsed_; }

    void tick(double elapsed, double idle);
    // The next line of the deck, whether or not the rotation is on.
    void showNext();
    void show(const QString& line);
    void dismiss();
    QString nextLine(const Preferences& settings);
    std::optional<double> secondsUntilNext() const;
    // Adds the new lines of a typed or pasted text; how many were added.
    int add(const QString& text);
    void remove(const QString& line);
    void replace(const QString& old, const QString& text);
    void resetDeck();

    static std::optional<QString> tidy(const QString& line);
    static QStringList lines(const QString& text);
    // How long a line stays: the least seconds, or its reading time if longer.
    static double displaySeconds(const QString& line, bool led, qint64 leastSeconds);
    // The pending hide in milliseconds; none while nothing shows.
    std::optional<int> hideInterval() const;

    // Measuring the soft banner.
    static const QFont& bannerFont();
    static double lineHeight();
    static double textHeight(const QString& text, double width);
    struct BannerSize {
        double width;
        double height;
        double textWidth;
    };
    static BannerSize size(const QString& text);
    static bool overflows(const QString& text);

    QStringList deck() const { return deck_; }
    int cursor() const { return cursor_; }

Q_SIGNALS:
    void currentChanged();

private:
    std::optional<Preferences> settings() const;
    void writeLines(const QStringList& lines);

    QPointer<Store> store_;
    std::optional<QString> current_;
    double elapsed_ = 0;
    QStringList deck_;
    int cursor_ = 0;
    QTimer hide_;
};
