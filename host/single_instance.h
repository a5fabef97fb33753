#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

// The running copy's window is found through a per-user local socket named after the window
// class and title. A second copy started only to hand a browser sign-in back asks it to come
// forward and ends; nothing else crosses between the two.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString serverName();

    // From the second copy: asks the running window to activate. False when no copy answers.
    static bool requestActivation(int timeoutMs = 500);

    // From the running copy, once its window exists.
    bool listen();

signals:
    void activationRequested();

private:
    QLocalServer* m_server = nullptr;
};
