#include "tool/Notices.h"

namespace {

class NoNotices final : public Notices {
public:
    void post(const QString&) override {}
};

} // namespace

Notices& Notices::none() {
    static NoNotices none;
    return none;
}
