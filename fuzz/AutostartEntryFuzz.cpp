#include "FuzzSupport.h"

#include "platform/linux/XdgAutostartLoginItem.h"

#include <QByteArray>

// The bytes as an autostart entry found on disk, and as the path of a program
// whose entry must read back as exactly that program.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    XdgAutostartLoginItem::entryProgram(bytes);

    // Any text but a NUL can be a file path; its entry must start it and
    // nothing else.
    const QString program = QString::fromUtf8(bytes);
    if (!program.isEmpty() && !program.contains(QChar(0)) && !program.contains(QChar::ReplacementCharacter)) {
        const QString exec = XdgAutostartLoginItem::execValue(program);
        FUZZ_CHECK(XdgAutostartLoginItem::execArguments(exec) == QStringList{program});
        FUZZ_CHECK(XdgAutostartLoginItem::entryProgram(XdgAutostartLoginItem::entryText(program)) == program);
    }
    return 0;
}
