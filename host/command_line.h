#pragma once
#include <QStringList>

namespace CommandLine {

inline constexpr auto signInCompletionUrl = "quelmorestaurants://auth-complete";

// The arguments as UTF-8 text, without the program name; an argument that is not valid
// UTF-8 becomes an empty string.
QStringList arguments(int argc, char* argv[]);

// A hand-off is exactly one argument equal byte for byte to the completion URL.
bool isSignInHandOff(const QStringList& arguments);

}
