/*
 * Plays the server side of a mail dialogue on the event loop: each accepted socket gets its own
 * session, complete lines are answered in turn, and a finished message joins the list that lastTo
 * searches. A session reads a line either as a command or as message text, depending on whether
 * DATA is open. Answers go out only while the event loop runs, so a test must keep it running
 * while it waits for mail.
 */
#include "support/smtp_sink.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <memory>

SmtpSink::SmtpSink(QObject* parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port, so sinks running side by side do not collide;
    // port() tells which.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QString SmtpSink::lastTo(const QString& address) const
{
    // Newest first, so a repeated mail to one address yields the latest.
    for (auto it = m_received.crbegin(); it != m_received.crend(); ++it) {
        if (it->to.contains(address, Qt::CaseInsensitive))
            return QString::fromUtf8(it->message);
    }
    return {};
}

void SmtpSink::serve(QTcpSocket* socket)
{
    struct Session
    {
        Received mail;
        bool inData = false;
    };
    auto session = std::make_shared<Session>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("220 localhost test sink\r\n");
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, session] {
        // A partial line stays buffered until a later readyRead completes it.
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine();
            if (session->inData) {
                if (line == ".\r\n") {
                    session->inData = false;
                    m_received.append(session->mail);
                    session->mail.message.clear();
                    socket->write("250 kept\r\n");
                } else {
                    // A sender doubles a leading dot so that text cannot look like the end mark:
                    // "..end" is kept as ".end".
                    session->mail.message += line.startsWith("..") ? line.mid(1) : line;
                }
                continue;
            }
            const QByteArray command = line.trimmed();
            const QByteArray verb = command.left(command.indexOf(' ') < 0 ? command.size() : command.indexOf(' ')).toUpper();
            if (verb == "EHLO") {
                socket->write("250-localhost\r\n250 AUTH PLAIN\r\n");
            } else if (verb == "AUTH") {
                session->mail.signIn = QByteArray::fromBase64(command.split(' ').value(2));
                socket->write("235 signed in\r\n");
            } else if (verb == "MAIL") {
                session->mail.from = QString::fromUtf8(command.mid(command.indexOf('<') + 1).chopped(1));
                socket->write("250 sender\r\n");
            } else if (verb == "RCPT") {
                if (m_refuseRecipients) {
                    socket->write("550 no relay\r\n");
                    continue;
                }
                session->mail.to.append(QString::fromUtf8(command.mid(command.indexOf('<') + 1).chopped(1)));
                socket->write("250 recipient\r\n");
            } else if (verb == "DATA") {
                session->inData = true;
                socket->write("354 go on\r\n");
            } else if (verb == "QUIT") {
                socket->write("221 bye\r\n");
                socket->disconnectFromHost();
            } else {
                socket->write("502 not here\r\n");
            }
        }
    });
}
