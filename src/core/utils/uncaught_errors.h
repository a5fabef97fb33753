#pragma once
#include <exception>
#include <functional>

// Where errors go that no caller can receive (for example a stream that fails as it is
// listened to). The error handler of the application installs itself here; until then the
// error is printed.
namespace UncaughtErrors {

using Handler = std::function<void(std::exception_ptr)>;

void report(std::exception_ptr error);
// Installs a handler and returns the one it replaced (an empty one for the default).
Handler setHandler(Handler handler);

}  // namespace UncaughtErrors
