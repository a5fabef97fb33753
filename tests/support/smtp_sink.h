#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A mail server on loopback for tests: it speaks enough SMTP for one message per session
// (greeting, EHLO with AUTH PLAIN, MAIL, RCPT, DATA, QUIT) and keeps what it was given. Only
// 127.0.0.1 is listened on; nothing is relayed.
class SmtpSink : public QObject
{
    Q_OBJECT
public:
    struct Received
    {
        QString from;
        QStringList to;
        QByteArray message;   // dots unstuffed, CRLF line ends
        QByteArray signIn;    // the AUTH PLAIN credentials decoded: "\0user\0password"
    };

    explicit SmtpSink(QObject* parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    const QList<Received>& received() const { return m_received; }
    // The message of the last delivery to the address, as text; empty when none came.
    QString lastTo(const QString& address) const;
    // Refuses every recipient with 550, as a server that will not relay.
    void refuseRecipients(bool refuse) { m_refuseRecipients = refuse; }

private:
    void serve(class QTcpSocket* socket);

    QTcpServer m_server;
    QList<Received> m_received;
    bool m_refuseRecipients = false;
};
