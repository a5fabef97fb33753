#pragma once
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

// This machine's local cloud as the restaurant's network sees it, and this program's joining of
// another machine's. The host provides it when a local cloud runs here or this program has
// joined one. Failures throw std::runtime_error with a text to show.
class CloudNetwork : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        // This program works on the cloud of the machine at `joinedTo` ("https://…"), whose guest
        // pages are at `guestAddress`.
        bool joined = false;
        QString joinedTo;
        // This machine's cloud answers on `address` too; other machines join by `pairingCode`
        // and guests' phones open the guest pages at `guestAddress` ("http://…").
        bool open = false;
        QString address;
        QString pairingCode;
        QString guestAddress;
        // This machine's network addresses, to open the cloud on one of them.
        QStringList addresses;
    };

    using QObject::QObject;

    virtual State state() const = 0;
    virtual void open(const QString& address) = 0;
    virtual void close() = 0;
    // Joins the machine the code names; the program works on its store from its next start.
    virtual QCoro::Task<> join(QString code) = 0;
    // From the next start the program works on a cloud of its own again.
    virtual void leave() = 0;

signals:
    void changed();
};
