#pragma once

#include <QByteArray>

// The GNU build id in an ELF file's first bytes, in hex; empty when it has
// none. The bytes may be crafted: every offset and size in them is checked
// against `data` without wrapping.
QByteArray elfBuildId(const QByteArray& data);
