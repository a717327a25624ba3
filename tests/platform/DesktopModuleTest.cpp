#include "platform/linux/DesktopModule.h"
#include "platform/linux/ElfBuildId.h"
#include "platform/linux/desktop/CanberraSounds.h"
#include "platform/linux/desktop/EdsCalendars.h"
#include "platform/linux/desktop/SecretServiceKeychain.h"

#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <elf.h>

// The services come from the library loaded at run time, not the stand-ins
// used when it is missing.
TEST(DesktopModule, LoadsTheRealServicesFromTheLibraryBesideTheProgram) {
    EXPECT_NE(dynamic_cast<CanberraSounds*>(desktop_module::makeSounds().get()), nullptr);
    EXPECT_NE(
        dynamic_cast<SecretServiceKeychain*>(desktop_module::makeKeychain(std::chrono::seconds(1)).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<EdsCalendars*>(desktop_module::makeCalendars(std::chrono::seconds(1)).get()),
              nullptr);
}

namespace {

bool mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

// The image engine and the media framework come from libraries of their own:
// the early services leave them unloaded, and each loads when first asked.
TEST(DesktopModule, TheImageLibraryLoadsOnlyWhenFirstAsked) {
    ASSERT_NE(dynamic_cast<CanberraSounds*>(desktop_module::makeSounds().get()), nullptr);
    EXPECT_FALSE(mapped("libvips"));
    EXPECT_FALSE(mapped("libgstreamer"));
    EXPECT_TRUE(desktop_module::imageEngine().readsExtension(QStringLiteral("png")));
    EXPECT_TRUE(mapped("libvips"));
    EXPECT_FALSE(mapped("libgstreamer"));
}

TEST(DesktopModule, TheFlatpakLibraryLoadsOnlyWhenFirstAsked) {
    ASSERT_NE(dynamic_cast<CanberraSounds*>(desktop_module::makeSounds().get()), nullptr);
    EXPECT_FALSE(mapped("libflatpak"));
    EXPECT_NE(desktop_module::makeFlatpaks(), nullptr);
    EXPECT_TRUE(mapped("libflatpak"));
}

TEST(DesktopModule, TheMediaLibraryLoadsOnlyWhenFirstAsked) {
    ASSERT_NE(dynamic_cast<CanberraSounds*>(desktop_module::makeSounds().get()), nullptr);
    EXPECT_FALSE(mapped("libgstreamer"));
    EXPECT_FALSE(mapped("libpocketsphinx"));
    EXPECT_NE(&AudioFiles::system(), &AudioFiles::none());
    EXPECT_TRUE(desktop_module::makeSpeechEngine()->available());
    EXPECT_TRUE(mapped("libgstreamer"));
    EXPECT_FALSE(mapped("libvips"));
}

namespace {

// The media library of this build, one folder above the test program.
QString buildsLibrary() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/../libtallyo_desktop_media.so");
}

} // namespace

// A library is loaded only when it is the build the program was linked with:
// its GNU build id, read from the file before anything of it runs.
TEST(DesktopModule, TellsALibraryOfAnotherBuildByItsBuildId) {
    const QString library = buildsLibrary();
    ASSERT_TRUE(QFileInfo::exists(library)) << library.toStdString();
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-n"), library});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QRegularExpressionMatch note =
        QRegularExpression(QStringLiteral("Build ID: ([0-9a-f]+)")).match(QString::fromUtf8(readelf.readAllStandardOutput()));
    ASSERT_TRUE(note.hasMatch());
    const QByteArray id = note.captured(1).toLatin1();
    EXPECT_EQ(desktop_module::buildIdOf(library), id);

    // The same file with one byte of its id changed, as another build's.
    QFile file(library);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(QByteArray::fromHex(id));
    ASSERT_GT(at, 0);
    bytes[at] = char(bytes[at] ^ 1);
    TempDir dir;
    const QString other = dir.write(QStringLiteral("libtallyo_desktop_media.so"), bytes);
    EXPECT_NE(desktop_module::buildIdOf(other), id);
    EXPECT_EQ(desktop_module::buildIdOf(other).size(), id.size());

    const QByteArray entry = "libtallyo_desktop_media.so=" + id;
    const char* const ids[] = {"libtallyo_desktop.so=00", entry.constData(), nullptr};
    const QString name = QStringLiteral("libtallyo_desktop_media.so");
    EXPECT_TRUE(desktop_module::isOwnBuild(name, library, ids));
    EXPECT_FALSE(desktop_module::isOwnBuild(name, other, ids));
    EXPECT_FALSE(desktop_module::isOwnBuild(QStringLiteral("libtallyo_desktop_image.so"), library, ids))
        << "a library the program was not linked with";
    // No ELF file, or none with an id, is no build of ours.
    const QString text = dir.write(QStringLiteral("text.so"), QByteArray("not a library"));
    EXPECT_TRUE(desktop_module::buildIdOf(text).isEmpty());
    EXPECT_FALSE(desktop_module::isOwnBuild(name, text, ids));
    EXPECT_TRUE(desktop_module::buildIdOf(dir.file(QStringLiteral("missing.so"))).isEmpty());
}

namespace {

// A small ELF file: its header, one program header and, at its end, a GNU
// build-id note of 20 bytes, with the program header's and the file's
// offsets as given.
QByteArray craftedElf(quint64 programHeaders, quint64 noteOffset, quint64 noteSize) {
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_phoff = programHeaders;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 1;
    Elf64_Phdr note{};
    note.p_type = PT_NOTE;
    note.p_offset = noteOffset;
    note.p_filesz = noteSize;
    const Elf64_Nhdr id{4, 20, NT_GNU_BUILD_ID};
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(&note), sizeof note);
    bytes.append(reinterpret_cast<const char*>(&id), sizeof id);
    bytes.append("GNU\0", 4);
    bytes.append(QByteArray::fromHex("00112233445566778899aabbccddeeff01234567"));
    return bytes;
}

} // namespace

// Offsets that wrap when added are no offsets in the file: read, they would
// point before its first byte.
TEST(DesktopModule, ABuildIdIsReadOnlyWithinTheFile) {
    const quint64 notes = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
    const quint64 noteSize = sizeof(Elf64_Nhdr) + 4 + 20;
    const quint64 size = notes + noteSize;
    EXPECT_EQ(elfBuildId(craftedElf(sizeof(Elf64_Ehdr), notes, noteSize)),
              "00112233445566778899aabbccddeeff01234567");
    const struct {
        const char* name;
        QByteArray elf;
    } crafted[] = {
        {"a note 4 bytes before the file", craftedElf(sizeof(Elf64_Ehdr), ~quint64(3), size + 4)},
        {"program headers 8 bytes before the file", craftedElf(~quint64(7), notes, noteSize)},
        {"a note running past the file", craftedElf(sizeof(Elf64_Ehdr), notes, noteSize + 1)},
        {"program headers past the file", craftedElf(size, notes, noteSize)},
    };
    for (const auto& c : crafted) {
        // In a buffer of exactly its size, so a read past either end is caught.
        const std::vector<char> exact(c.elf.begin(), c.elf.end());
        EXPECT_TRUE(elfBuildId(QByteArray::fromRawData(exact.data(), qsizetype(exact.size()))).isEmpty()) << c.name;
    }
}
