#include "backdrop/Backdrop.h"

#include <QStringList>

Backdrop::Backdrop(QObject* parent) : QObject(parent) {}

void Backdrop::setDuck(Duck duck) {
    if (duck_ == duck)
        return;
    duck_ = duck;
    Q_EMIT changed();
}

void Backdrop::setMixLayers(const QList<MixLayer>& layers) {
    if (mixLayers_ == layers)
        return;
    mixLayers_ = layers;
    Q_EMIT changed();
}

QString Backdrop::mixSummary() const {
    if (mixLayers_.isEmpty())
        return QStringLiteral("Nothing in the mix");
    QStringList titles;
    for (qsizetype i = 0; i < mixLayers_.size() && i < 3; ++i)
        titles << mixLayers_[i].title;
    return titles.join(QStringLiteral(" + "));
}

void Backdrop::setShowsInNotch(bool shows) {
    if (showsInNotch_ == shows)
        return;
    showsInNotch_ = shows;
    Q_EMIT changed();
}
