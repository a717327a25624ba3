#pragma once

#include "platform/ForeignSecrets.h"

// Another program's keyring items through libsecret, read only. Each call is
// cancelled at its deadline (a hung daemon, an unlock prompt nobody answers).
class SecretServiceLookup final : public ForeignSecrets {
public:
    explicit SecretServiceLookup(std::chrono::milliseconds deadline);
    std::optional<QList<Item>> list(const QString& attribute, const QString& prefix) override;
    Secret read(const QString& attribute, const QString& value) override;

private:
    std::chrono::milliseconds deadline_;
};
