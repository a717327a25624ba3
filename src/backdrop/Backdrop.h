#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

// The ambient-sound controller as the notch reads it. Inert: the sound engine
// sets the mix and the flags; until then nothing plays.
class Backdrop : public QObject {
    Q_OBJECT
public:
    enum class Duck { none, music, call };

    // One audible layer of the mix.
    struct MixLayer {
        QString id;
        QString title;
        QString symbol;
        QColor tint;
        bool operator==(const MixLayer&) const = default;
    };

    explicit Backdrop(QObject* parent = nullptr);

    Duck duck() const { return duck_; }
    void setDuck(Duck duck);
    // Entries with a level above 0.01, sorted by layer id.
    QList<MixLayer> mixLayers() const { return mixLayers_; }
    void setMixLayers(const QList<MixLayer>& layers);
    // The titles of the first three layers joined with " + ".
    QString mixSummary() const;
    // Playing, not ducked for a call, and shown in the closed notch.
    bool showsInNotch() const { return showsInNotch_; }
    void setShowsInNotch(bool shows);

Q_SIGNALS:
    void changed();

private:
    Duck duck_ = Duck::none;
    QList<MixLayer> mixLayers_;
    bool showsInNotch_ = false;
};
