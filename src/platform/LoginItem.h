#pragma once

// Starting the program when the user logs in.
class LoginItem {
public:
    enum class Status { enabled, notRegistered, requiresApproval, notFound };

    virtual ~LoginItem() = default;
    // False when the system refused.
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
    virtual Status status() const = 0;
    // An item of ours that starts a program which no longer exists (the
    // program moved or was reinstalled elsewhere) is pointed back at this
    // one; an item that starts any existing program is left alone. True when
    // it was rewritten.
    virtual bool repairItem() = 0;

    // An XDG autostart entry (~/.config/autostart/tallyo.desktop).
    static LoginItem& system();
};
