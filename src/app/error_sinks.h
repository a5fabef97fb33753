#pragma once
#include <QString>
#include <exception>
#include <functional>

// The two places errors go that nobody caught: the zone sink (errors escaping a coroutine or a
// stream) prints "🔴 runZonedGuarded caught: …"; the platform sink (Qt's critical and fatal
// messages, and exceptions that end the process) prints "🟡 PlatformDispatcher.onError: …".
// Before the cloud is ready the zone sink hands the error to the pre-start crash keeper; after,
// both hand it to the error handler. Installed once per process.
namespace ErrorSinks {

struct Targets
{
    std::function<bool()> cloudReady;
    std::function<void(std::exception_ptr)> report;           // the error handler
    std::function<void(std::exception_ptr)> keepPreStartCrash; // the pre-start crash keeper
};

void install();
void setTargets(Targets targets);

// What each sink does with one error; install() routes to these.
void zoneSink(std::exception_ptr error);
void platformSink(const QString& message);

}
