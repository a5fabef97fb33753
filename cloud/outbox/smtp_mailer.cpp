/*
 * Delivers one message per connection over SMTP, as a coroutine that waits without blocking the
 * thread. The steps follow the protocol's order: connect, greeting, EHLO, optional STARTTLS with a
 * second EHLO, optional sign-in, sender, recipient, data. Each command waits for its reply before
 * the next is sent, and any unexpected reply or timeout throws, which ends the delivery and closes
 * the socket with it.
 */
#include "outbox/smtp_mailer.h"

#include <QCoroAbstractSocket>
#include <QCoroIODevice>
#include <QCoroSignal>
#include <QSslSocket>
#include <memory>
#include <stdexcept>

namespace {

struct SmtpReply
{
    int code = 0;
    QByteArray text;
};

QCoro::Task<SmtpReply> readSmtpReply(QSslSocket& socket)
{
    SmtpReply reply;
    for (;;) {
        // Complete lines already received are read before the state is looked at, so a reply sent
        // just before the server hung up still counts.
        while (!socket.canReadLine()) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                throw std::runtime_error("the mail server closed the connection");
            // The limit applies to each wait, not to the whole reply.
            const bool ready = co_await qCoro(socket).waitForReadyRead(
                std::chrono::duration_cast<std::chrono::milliseconds>(SmtpMailer::replyLimit));
            if (!ready && !socket.canReadLine())
                throw std::runtime_error("the mail server did not answer in time");
        }
        const QByteArray line = socket.readLine().trimmed();
        if (line.size() < 3)
            throw std::runtime_error("the mail server answered out of turn");
        // Text that is no number gives 0, which matches no code the callers expect. For "250-SIZE"
        // the code is 250 and the text "SIZE"; the last line's code stands for the whole reply.
        reply.code = line.left(3).toInt();
        reply.text += line.mid(4) + ' ';
        // "250-..." continues, "250 ..." ends the reply.
        if (line.size() == 3 || line.at(3) != '-')
            co_return reply;
    }
}

QCoro::Task<SmtpReply> smtpCommand(QSslSocket& socket, QByteArray command, int expected, const char* step)
{
    socket.write(command + "\r\n");
    SmtpReply reply = co_await readSmtpReply(socket);
    // 251 also accepts a recipient: the server will forward the mail.
    if (reply.code != expected && !(expected == 250 && reply.code == 251))
        throw std::runtime_error(std::string("the mail server refused ") + step + ": " + QByteArray::number(reply.code).toStdString()
                                 + " " + reply.text.trimmed().toStdString());
    co_return reply;
}

// Lines that begin with a dot get another, and the message ends with a line of one dot.
QByteArray smtpData(QByteArray message)
{
    if (!message.endsWith("\r\n"))
        message += "\r\n";
    if (message.startsWith('.'))
        message.prepend('.');
    // The closing dot is added after the doubling, or it would be doubled too. "a\r\n.b" becomes
    // "a\r\n..b\r\n." and smtpCommand adds the last line break.
    message.replace("\r\n.", "\r\n..");
    return message + ".";
}

}

SmtpMailer::SmtpMailer(MailServer server) : m_server(std::move(server))
{
}

QCoro::Task<> SmtpMailer::deliver(QString to, QByteArray message) const
{
    // The socket and this copy live in the coroutine's frame and so last across every wait below.
    const MailServer server = m_server;
    const auto socket = std::make_unique<QSslSocket>();
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(replyLimit);
    if (server.security == MailServer::Security::tls) {
        socket->connectToHostEncrypted(server.host, server.port);
        const auto encrypted = co_await qCoro(socket.get(), &QSslSocket::encrypted, limit);
        if (!encrypted)
            throw std::runtime_error("no TLS connection to the mail server: " + socket->errorString().toStdString());
    } else {
        socket->connectToHost(server.host, server.port);
        const bool connected = co_await qCoro(*socket).waitForConnected(limit);
        if (!connected)
            throw std::runtime_error("the mail server cannot be reached: " + socket->errorString().toStdString());
    }
    const SmtpReply greeting = co_await readSmtpReply(*socket);
    if (greeting.code != 220)
        throw std::runtime_error("the mail server refused the connection: " + greeting.text.trimmed().toStdString());
    co_await smtpCommand(*socket, "EHLO localhost", 250, "the greeting");
    if (server.security == MailServer::Security::startTls) {
        co_await smtpCommand(*socket, "STARTTLS", 220, "STARTTLS");
        socket->startClientEncryption();
        const auto encrypted = co_await qCoro(socket.get(), &QSslSocket::encrypted, limit);
        if (!encrypted)

            throw std::runtime_error("no TLS with the mail server: " + socket->errorString().toStdString());
        // What the server said before encryption no longer holds, so the session starts over with
        // a new greeting.
        co_await smtpCommand(*socket, "EHLO localhost", 250, "the greeting");
    }
    if (!server.user.isEmpty()) {
        // An empty first field, then user and password, each after a zero byte: "ab" and "cd" give
        // 6 bytes, 8 characters in base64.
        const QByteArray plain = '\0' + server.user.toUtf8() + '\0' + server.password.toUtf8();
        co_await smtpCommand(*socket, "AUTH PLAIN " + plain.toBase64(), 235, "the sign-in");
    }
    co_await smtpCommand(*socket, "MAIL FROM:<" + server.from.toUtf8() + ">", 250, "the sender");
    co_await smtpCommand(*socket, "RCPT TO:<" + to.toUtf8() + ">", 250, "the recipient");
    co_await smtpCommand(*socket, "DATA", 354, "the message");
    co_await smtpCommand(*socket, smtpData(std::move(message)), 250, "the message");
    // The server has taken the message by now. The answer to QUIT is not awaited, as a failure
    // there would make the caller keep a copy of a mail already accepted.
    socket->write("QUIT\r\n");
    socket->flush();
    socket->disconnectFromHost();
}
