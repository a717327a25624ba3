#include "FuzzSupport.h"

#include "remote/TelegramAPI.h"

#include <QByteArray>

#include <cmath>
#include <cstring>

namespace {

// A coordinate as it goes into a message: the digits of a number, never
// stray bytes, and the same value read back.
void checkNumber(double value) {
    const QString text = TelegramAPI::number(value);
    if (!std::isfinite(value))
        return;
    FUZZ_CHECK(!text.isEmpty() && text.size() <= 66);
    for (const QChar c : text)
        FUZZ_CHECK(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e');
    bool ok = false;
    FUZZ_CHECK(text.toDouble(&ok) == value && ok);
}

} // namespace

// The Bot API's and the IP-lookup service's replies, whole: the first byte
// picks the reader, the rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0: {
        const TelegramAPI::PollOutcome outcome = TelegramAPI::PollOutcome::fromBody(body);
        if (outcome.kind != TelegramAPI::PollOutcome::Kind::updates)
            FUZZ_CHECK(outcome.updates.isEmpty());
        for (const TelegramAPI::Update& update : outcome.updates) {
            FUZZ_CHECK(outcome.highestID && update.updateID <= *outcome.highestID);
            FUZZ_CHECK(!update.senderName.isEmpty());
        }
        break;
    }
    case 1: {
        const TelegramAPI::Me me = TelegramAPI::Me::fromBody(body);
        FUZZ_CHECK(!(me.bot && me.refused));
        break;
    }
    case 2: {
        const std::optional<TelegramAPI::IPInfo> info = TelegramAPI::IPInfo::fromBody(body);
        if (!info)
            break;
        // Only a place on the globe is passed on.
        if (info->lat) {
            FUZZ_CHECK(std::fabs(*info->lat) <= 90);
            checkNumber(*info->lat);
        }
        if (info->lon) {
            FUZZ_CHECK(std::fabs(*info->lon) <= 180);
            checkNumber(*info->lon);
        }
        break;
    }
    case 3: {
        // Any double as the number writer meets it.
        for (std::size_t at = 0; at + sizeof(double) <= std::size_t(body.size()); at += sizeof(double)) {
            double value = 0;
            std::memcpy(&value, body.constData() + at, sizeof value);
            checkNumber(value);
        }
        break;
    }
    }
    return 0;
}
