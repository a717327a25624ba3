#include "platform/OwnerAuthentication.h"

#include <QTimer>

namespace {

// Until the account check is wired, nobody can be confirmed.
class NoOwnerAuthentication final : public OwnerAuthentication {
public:
    bool canAuthenticate() override { return false; }
    void authenticate(const QString&, std::function<void(Result)> done) override {
        QTimer::singleShot(0, [done = std::move(done)] { done(Result::unavailable); });
    }
};

} // namespace

OwnerAuthentication& OwnerAuthentication::system() {
    static NoOwnerAuthentication authentication;
    return authentication;
}
