#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>

// A mail server the deployment names, as the cloud reaches it. The password comes from the
// settings file and is never written to the log.
struct MailServer
{
    enum class Security { none, startTls, tls };

    QString host;
    quint16 port = 587;
    Security security = Security::startTls;
    QString user;          // empty: no sign-in
    QString password;
    QString from;          // the sender's address

    bool isSet() const { return !host.isEmpty(); }
};

// Hands finished messages to a mail server over SMTP, one connection each: greeting, EHLO,
// STARTTLS where asked, AUTH PLAIN with the user, MAIL, RCPT, DATA and QUIT, on the calling
// thread's event loop. A refusal or a silence past the limit ends the delivery with a reason
// that never holds the password.
class SmtpMailer
{
public:
    static constexpr std::chrono::seconds replyLimit{30};

    explicit SmtpMailer(MailServer server);

    const MailServer& server() const { return m_server; }
    // `message` is an RFC 5322 message with CRLF line ends. Throws std::runtime_error with the
    // server's reply or the network's reason when the server does not take it.
    QCoro::Task<> deliver(QString to, QByteArray message) const;

private:
    MailServer m_server;
};
