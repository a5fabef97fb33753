#pragma once
#include <QString>

#include <chrono>

// How PIN guesses are held back, the same wherever a PIN is checked: the fifth wrong PIN in a
// row locks the staff member's sign-in for 30 seconds, each further wrong one doubles the lock
// up to 15 minutes, and a success clears the count.
namespace StaffPinLock {

inline constexpr int allowedFailures = 4;
inline constexpr std::chrono::seconds firstLock{30};
inline constexpr std::chrono::minutes longestLock{15};

// What an unknown e-mail, a wrong PIN, an inactive member and a member without a PIN all get.
inline const QString invalidMessage = QStringLiteral("Invalid email or PIN. Please try again.");

// How long the given count of wrong PINs in a row locks; zero below the limit.
std::chrono::milliseconds lockFor(int failures);
// "Too many wrong PINs. Try again in 30 seconds.", in minutes from two minutes on.
QString message(std::chrono::milliseconds remaining);

}
