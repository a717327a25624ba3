#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

// One monitor as the X server drives it.
struct DisplayOutput {
    quint32 id = 0;     // the output's id; stable while it stays attached
    QString name;       // the monitor's product name, else the output's name
    QString connector;  // the output's name ("HDMI-1", "eDP-1")
    QRectF frame;       // global, device-independent pixels
    bool builtin = false;
    quint32 vendor = 0; // from the EDID
    quint32 model = 0;
    quint32 serial = 0;
    bool mirrors = false; // shows another output's picture
    QByteArray edid;
    bool operator==(const DisplayOutput&) const = default;
};

// The colour transfer tables of one output, each channel 0 to 1.
struct GammaTables {
    QVector<float> red, green, blue;
    bool operator==(const GammaTables&) const = default;
};

// The outputs and their gamma ramps (XRandR).
class DisplayOutputs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DisplayOutputs() override = default;

    // The active outputs in the screens' order.
    virtual QList<DisplayOutput> outputs() = 0;
    // Entries per channel of the output's ramps; 0 when it has none.
    virtual int gammaCapacity(quint32 id) = 0;
    virtual std::optional<GammaTables> transfer(quint32 id) = 0;
    virtual void setTransfer(quint32 id, const GammaTables& tables) = 0;
    // Every output back to the ramps it had before the program changed any.
    virtual void restoreTransfers() = 0;

    static DisplayOutputs& system();

Q_SIGNALS:
    // An output came, went or changed.
    void outputsChanged();
};
