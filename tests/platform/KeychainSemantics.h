#pragma once

#include "support/FakeKeychain.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>
#include <memory>
#include <string>

// One keychain backend under test: the semantic table in KeychainTest.cpp runs
// against each (the fake and the real Secret Service).
struct KeychainUnderTest {
    std::string name;
    std::function<std::unique_ptr<KeychainBackend>()> make;
    // The class an item was stored with, read from the backend's own records.
    std::function<std::optional<KeychainAccessible>(KeychainBackend&, const QString& account)> accessibility;
    // Empty when the backend can be used here; otherwise why not. When
    // `required` is true, an unusable backend fails instead of skipping.
    std::function<std::string()> unavailableReason;
    bool required = false;
};

inline void PrintTo(const KeychainUnderTest& backend, std::ostream* out) {
    *out << backend.name;
}

class KeychainSemantics : public ::testing::TestWithParam<KeychainUnderTest> {
protected:
    void SetUp() override {
        const std::string reason = GetParam().unavailableReason();
        if (!reason.empty()) {
            if (GetParam().required)
                FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        backend_ = GetParam().make();
        scope_ = std::make_unique<ScopedKeychainBackend>(*backend_);
    }

    void TearDown() override {
        if (!backend_)
            return;
        for (const QString& used : used_)
            keychainDelete(used);
        scope_.reset();
    }

    // A fresh account name, removed again after the test.
    QString account(const QString& name) {
        const QString unique =
            QStringLiteral("test.") + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + name;
        used_ << unique;
        return unique;
    }

    std::optional<KeychainAccessible> accessibility(const QString& account) {
        return GetParam().accessibility(*backend_, account);
    }

    std::unique_ptr<KeychainBackend> backend_;
    std::unique_ptr<ScopedKeychainBackend> scope_;
    QStringList used_;
};
