#pragma once
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// One snack bar: its text, how long it stays (none: until the user uses or dismisses it) and
// an optional action.
struct SnackBarMessage
{
    static constexpr std::chrono::milliseconds standardDuration{4000};

    QString text;
    std::optional<std::chrono::milliseconds> duration = standardDuration;
    QString actionLabel;            // empty: no action
    std::function<void()> action;
};

// A page's snack-bar host. Services that report to a page take it as a QPointer, so a host
// that has gone simply shows nothing.
class SnackBarMessenger : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void showSnackBar(const SnackBarMessage& message) = 0;
};
