#pragma once
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// How a snack bar is coloured: errors red, warnings amber, successes green.
enum class SnackBarTone { standard, success, warning, error };

// One snack bar: its text, how long it stays (none: until the user uses or dismisses it), its
// colour and an optional action.
struct SnackBarMessage
{
    static constexpr std::chrono::milliseconds standardDuration{4000};

    QString text;
    std::optional<std::chrono::milliseconds> duration = standardDuration;
    SnackBarTone tone = SnackBarTone::standard;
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
