#include "platform/Digest.h"

#include "platform/CryptoLibrary.h"

struct Sha256::State {
    EVP_MD_CTX* ctx = libcrypto().EVP_MD_CTX_new();
    ~State() { libcrypto().EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    libcrypto().EVP_DigestInit_ex(state_->ctx, libcrypto().EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::add(const QByteArray& data) {
    add(data.constData(), data.size());
}

void Sha256::add(const char* data, qint64 size) {
    libcrypto().EVP_DigestUpdate(state_->ctx, data, size_t(size));
}

QByteArray Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    libcrypto().EVP_DigestFinal_ex(state_->ctx, digest, &length);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

QByteArray Sha256::hexOf(const QByteArray& data) {
    Sha256 d;
    d.add(data);
    return d.hex();
}
