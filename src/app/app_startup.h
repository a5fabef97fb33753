#pragma once
#include "app/startup_sequence.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QJSEngine;
class QQmlEngine;

// The start as the window shows it: the splash while the start routine runs, then the screen
// it ends on. A retry shows the splash again ("Retrying...") and runs the whole routine anew.
class AppStartup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Screen screen READ screen NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString installedVersion READ installedVersion NOTIFY changed)
    Q_PROPERTY(QString minimumVersion READ minimumVersion NOTIFY changed)
public:
    enum class Screen { Splash, Root, Maintenance, ForceUpdate, Failed };
    Q_ENUM(Screen)

    using Routine = std::function<QCoro::Task<StartupOutcome>()>;

    // Starts the routine at once.
    explicit AppStartup(Routine routine, QObject* parent = nullptr);
    // The start-up the application entry made for this engine.
    static AppStartup* create(QQmlEngine* engine, QJSEngine*);

    Screen screen() const { return m_screen; }
    QString message() const { return m_message; }
    QString errorText() const { return m_outcome.errorText; }
    QString installedVersion() const { return m_outcome.gate.installedVersion; }
    QString minimumVersion() const { return m_outcome.gate.minimumVersion; }

    Q_INVOKABLE void retry();

signals:
    void changed();

private:
    void start();
    void finish(const StartupOutcome& outcome);

    Routine m_routine;
    Screen m_screen = Screen::Splash;
    QString m_message = QStringLiteral("Starting...");
    StartupOutcome m_outcome;
    int m_generation = 0;
};
