#include "platform/linux/ElfBuildId.h"

#include <cstring>
#include <limits>
#include <optional>

#include <elf.h>

namespace {

// Whether `size` bytes from `at` lie within `total`, without wrapping.
bool fits(quint64 at, quint64 size, quint64 total) {
    return at <= total && size <= total - at;
}

// `value` rounded up to the notes' 4-byte alignment, unless that wraps.
std::optional<quint64> aligned(quint64 value) {
    if (value > std::numeric_limits<quint64>::max() - 3)
        return std::nullopt;
    return (value + 3) & ~quint64(3);
}

} // namespace

QByteArray elfBuildId(const QByteArray& data) {
    const quint64 total = quint64(data.size());
    if (data.size() < qsizetype(sizeof(Elf64_Ehdr)) || !data.startsWith(ELFMAG) || data[EI_CLASS] != ELFCLASS64)
        return {};
    Elf64_Ehdr header;
    std::memcpy(&header, data.constData(), sizeof header);
    if (header.e_phentsize < sizeof(Elf64_Phdr))
        return {};
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        // Both factors are 16-bit: the product cannot wrap, the sum can.
        const quint64 step = quint64(i) * header.e_phentsize;
        if (!fits(header.e_phoff, step, total) ||
            !fits(header.e_phoff + step, sizeof(Elf64_Phdr), total))
            return {};
        Elf64_Phdr segment;
        std::memcpy(&segment, data.constData() + header.e_phoff + step, sizeof segment);
        if (segment.p_type != PT_NOTE || !fits(segment.p_offset, segment.p_filesz, total))
            continue;
        quint64 note = segment.p_offset;
        const quint64 end = segment.p_offset + segment.p_filesz;
        while (fits(note, sizeof(Elf64_Nhdr), end)) {
            Elf64_Nhdr n;
            std::memcpy(&n, data.constData() + note, sizeof n);
            const quint64 nameAt = note + sizeof n;
            const std::optional<quint64> nameSize = aligned(n.n_namesz);
            const std::optional<quint64> descSize = aligned(n.n_descsz);
            if (!nameSize || !descSize || !fits(nameAt, *nameSize, end) || !fits(nameAt + *nameSize, *descSize, end))
                break;
            const quint64 descAt = nameAt + *nameSize;
            if (n.n_type == NT_GNU_BUILD_ID && n.n_namesz == 4 &&
                std::memcmp(data.constData() + nameAt, "GNU", 4) == 0)
                return data.mid(qsizetype(descAt), qsizetype(n.n_descsz)).toHex();
            note = descAt + *descSize;
        }
    }
    return {};
}
