/*
 * Judges whether clipboard content is marked as not to be kept, fetching the password managers'
 * hint only when its type is on offer.
 */
#include "platform/Pasteboard.h"

bool Pasteboard::isConcealed(const QStringList& types, const QByteArray& passwordManagerHint) {
    for (const QString& type : types) {
        if (type.startsWith(u"org.nspasteboard.Concealed") || type.startsWith(u"org.nspasteboard.Transient"))
            return true;
    }
    // Surrounding whitespace is ignored, but case is not.
    return passwordManagerHint.trimmed() == "secret";
}

bool Pasteboard::isConcealed() const {
    const QStringList offered = types();
    const QString hint = QString::fromLatin1(passwordManagerHintType);
    return isConcealed(offered, offered.contains(hint) ? data(hint) : QByteArray());
}
