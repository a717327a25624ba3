#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class LoginItem;
class QApplication;
class UserDefaults;

// The argument that removes the program from the login items and exits.
inline constexpr char unregisterLoginItemArgument[] = "--unregister-login-item";

// When `arguments` hold "--unregister-login-item" (as a whole argument,
// anywhere): unregisters the login item, dropping any failure, and returns
// true; the program then exits with status 0 without starting. False
// otherwise, with nothing done.
bool handlesUnregisterArgument(const QStringList& arguments, LoginItem& loginItem);

// Copies the defaults of the earlier identifier's domain ("app.jorv.mac")
// into the program's own, once per user: keys the program already has keep
// their values. Only a program running as "app.tallyo.mac" migrates.
void migrateDefaultsFromJorv();
void migrateDefaultsFromJorv(UserDefaults& defaults, const std::optional<QString>& bundleIdentifier);

// The look of everything the program shows: the system font and the one dark
// style of what Qt draws itself.
void applyAppearance(QApplication& app);
