#pragma once

#include <QByteArray>

#include <memory>

// SHA-256, fed piece by piece (a download as it arrives).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const QByteArray& data);
    void add(const char* data, qint64 size);
    // Lower-case hexadecimal, 64 characters; the digest ends here.
    QByteArray hex();

    static QByteArray hexOf(const QByteArray& data);

private:
    struct State;
    std::unique_ptr<State> state_;
};
