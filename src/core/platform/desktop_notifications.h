#pragma once
#include <QCoroTask>
#include <QObject>
#include <QString>

// The desktop's notification pop-ups ("toasts"). The host shows them through the desktop's
// notification server; what a pop-up says is plain text, never markup.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString appName;        // the sender the desktop shows ("Quelmo Direvoridav")
        QString desktopEntry;   // the program's desktop entry, without ".desktop"
    };

    using QObject::QObject;

    // Throws when no notification server answers.
    virtual QCoro::Task<> start(Settings settings) = 0;
    // One pop-up; throws when the server refuses it or does not answer.
    virtual QCoro::Task<> show(int id, QString title, QString body) = 0;
};
