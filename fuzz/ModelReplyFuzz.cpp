#include "FuzzSupport.h"

#include "platform/linux/HttpLanguageModel.h"

#include <QByteArray>
#include <QJsonDocument>

// The local model server's reply body, whole: any bytes, read as a chat
// completion, plain and structured. An answer read is either one or the
// other: its text, or why it failed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const LanguageModel::Answer plain = HttpLanguageModel::readAnswer(body, false);
    const LanguageModel::Answer structured = HttpLanguageModel::readAnswer(body, true);
    FUZZ_CHECK(plain.ok == plain.error.isEmpty());
    FUZZ_CHECK(structured.ok == structured.error.isEmpty());
    FUZZ_CHECK(plain.object.isEmpty());
    // A structured answer is a plain one whose text is one JSON object.
    FUZZ_CHECK(!structured.ok || (plain.ok && structured.text == plain.text));
    if (structured.ok)
        FUZZ_CHECK(QJsonDocument::fromJson(structured.text.toUtf8()).object() == structured.object);
    return 0;
}
