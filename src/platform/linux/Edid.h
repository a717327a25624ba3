#pragma once

#include <QByteArray>
#include <QString>

// What the displays read of a monitor's EDID block.
struct EdidInfo {
    quint32 vendor = 0; // the packed manufacturer id
    quint32 model = 0;
    quint32 serial = 0;
    QString name; // the monitor name descriptor; empty without one
};

// None of the fields for a block shorter than 128 bytes or without the header.
EdidInfo parseEdid(const QByteArray& edid);
// eDP, LVDS and DSI connectors drive built-in panels.
bool builtinConnector(const QString& name);
