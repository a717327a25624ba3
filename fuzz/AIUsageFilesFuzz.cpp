#include "FuzzSupport.h"

#include "ai_usage/AIUsageEnvironment.h"
#include "ai_usage/AIUsageRecords.h"
#include "ai_usage/ClaudeLimits.h"
#include "ai_usage/ClaudeStatusLine.h"
#include "ai_usage/CodexUsage.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>

namespace {

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 28), QTime(6, 0), QTimeZone::utc()); }
};

// What the page shows of a window: a label and a share that is a number.
void checkUsage(const ProviderUsage& usage) {
    FUZZ_CHECK(!usage.windows.isEmpty());
    for (const LimitWindow& w : usage.windows) {
        FUZZ_CHECK(std::isfinite(w.percent));
        FUZZ_CHECK(!w.resetsAt || w.resetsAt->isValid());
    }
    // The cached copy reads back as it was written.
    const std::optional<ProviderUsage> back = providerUsageFromJson(toJson(usage));
    FUZZ_CHECK(back && back->windows.size() == usage.windows.size());
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// The AI tools' files and answers as the usage page reads them: the first
// byte picks which, the rest is the file or the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const QTemporaryDir home;
    static const FixedClock clock;
    AIUsageEnvironment env;
    env.home = home.path();
    env.dataDirectory = home.path() + QStringLiteral("/data");
    env.codexHome = home.path() + QStringLiteral("/codex");
    env.clock = &clock;
    const QDateTime now = clock.now();
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    switch (data[0] % 6) {
    case 0: {
        // Codex's live answer.
        const ProviderState state = CodexUsage::parseUsage(object, now);
        if (state.kind == ProviderState::Kind::ok)
            checkUsage(state.usage);
        break;
    }
    case 1: {
        // A Codex session log, read newest line first.
        write(env.codexHome + QStringLiteral("/sessions/2026/12/28/rollout.jsonl"), bytes);
        if (const std::optional<ProviderUsage> usage = CodexUsage::fromSessionLogs(env))
            checkUsage(*usage);
        break;
    }
    case 2: {
        // The status line's limits file, and the Claude account beside it.
        write(env.dataFile(ClaudeStatusLine::limitsName), bytes);
        write(env.claudeAccountPath(), bytes);
        if (const std::optional<ProviderUsage> usage = ClaudeStatusLine::readLimits(env))
            checkUsage(*usage);
        if (const std::optional<QString> plan = ClaudeUsage::claudePlan(env))
            FUZZ_CHECK(!plan->isEmpty());
        break;
    }
    case 3: {
        // Claude's usage answer.
        for (const LimitWindow& w : ClaudeUsage::parseUsage(object, QStringLiteral("utilization"), now))
            FUZZ_CHECK(std::isfinite(w.percent));
        break;
    }
    case 4: {
        // A Messages answer's rate-limit headers, one "name: value" a line.
        QHash<QByteArray, QByteArray> headers;
        for (const QByteArray& line : bytes.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const auto header = [&headers](const QByteArray& name) { return headers.value(name.toLower()); };
        for (const LimitWindow& w : ClaudeUsage::parseRateLimitHeaders(header, now))
            FUZZ_CHECK(std::isfinite(w.percent));
        break;
    }
    case 5: {
        // Our own accounts file, strict, and the same bytes read back.
        if (const std::optional<AccountBook> book = accountBookFromJson(object)) {
            const std::optional<AccountBook> back = accountBookFromJson(toJson(*book));
            FUZZ_CHECK(back && toJson(*back) == toJson(*book));
        }
        if (const std::optional<ProviderUsage> usage = providerUsageFromJson(object)) {
            const std::optional<ProviderUsage> back = providerUsageFromJson(toJson(*usage));
            FUZZ_CHECK(back && *back == *usage);
        }
        break;
    }
    }
    return 0;
}
