#pragma once
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <stdexcept>

class Clock;

// One start action, awaited for at most `limit` (15 seconds at start). A failure or a time-out
// costs only this action: it prints its line, a failure also goes to `logWarning` with the
// context "<name> init", and the start goes on. Past the limit the action runs on unobserved.
// Never throws.
struct SafeInit
{
    using Action = std::function<QCoro::Task<>()>;
    using WarningLog = std::function<void(const std::exception& error, const QString& context)>;

    Clock& clock;
    WarningLog logWarning;
    std::chrono::milliseconds limit{std::chrono::seconds(15)};

    QCoro::Task<> operator()(QString name, Action action) const;
};
