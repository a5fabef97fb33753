/*
 * Turns e-mails and text messages into files in a folder, or hands e-mails to a mail server.
 * Whether a mailer was made in the constructor decides the path: with one, sendEmail starts a
 * delivery and returns at once, and a failed delivery falls back to the same file writer that is
 * used without one. Text messages go straight to that writer.
 */
#include "outbox/outbox.h"

#include "core/utils/clock.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>
#include <stdexcept>

namespace {

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// RFC 2047 for a header that is not plain ASCII.
QByteArray headerText(const QString& text)
{
    // Control characters count as not plain too. "é" is the bytes C3 A9 and becomes
    // "=?UTF-8?B?w6k=?=".
    for (const QChar c : text) {
        if (c.unicode() > 126 || c.unicode() < 32)
            return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
    }
    return text.toLatin1();
}

QString writeOutboxFile(const QString& folder, Clock& clock, const QByteArray& content, const char* extension)
{
    // Codes and links to accounts: for the program's user only.
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // The owner's execute right is what lets the program reach files inside the folder. The rights
    // are set again with each message.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, ownerOnly | QFile::ExeOwner))
        throw std::runtime_error("The outbox folder cannot be made");
    // Milliseconds, then 12 hex digits of a fresh UUID, so messages of the same millisecond get
    // different names.
    const QString name = QStringLiteral("%1-%2%3")
                             .arg(clock.now().millisecondsSinceEpoch())
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(12), QLatin1String(extension));
    const QString path = QDir(folder).filePath(name);
    // The rights are set before the content is written, and the file gets its final name at
    // commit. Any failure before that throws and leaves no file under that name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || file.write(content) != content.size() ||
        !file.commit())
        throw std::runtime_error("An outbox message cannot be written");
    return path;
}

// Started without waiting: it holds copies of what it needs, so it may end after the outbox.
QCoro::Task<> mailOrKeep(std::shared_ptr<const SmtpMailer> mailer, QString folder, Clock& clock, QString to,
                         QByteArray message)
{
    // Nobody awaits this task, so an exception that left it would go unnoticed; both the delivery
    // and the fallback end in a log line instead. The clock is held by reference and has to
    // outlive the delivery.
    try {
        co_await mailer->deliver(to, message);
        qInfo().noquote() << "📧 Mail sent to" << to << "through" << mailer->server().host;
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Mail to" << to << "not sent through" << mailer->server().host + ":" << error.what()
                             << "- kept in the outbox";
        try {
            writeOutboxFile(folder, clock, message, ".eml");
        } catch (const std::exception& kept) {
            qWarning().noquote() << "⚠️ Mail to" << to << "lost:" << kept.what();
        }
    }
}

}

Outbox::Outbox(QString folder, Clock& clock, MailServer mailServer)
    : m_mailer(mailServer.isSet() ? std::make_shared<const SmtpMailer>(std::move(mailServer)) : nullptr),
      m_folder(std::move(folder)),
      m_clock(clock)
{
}

Outbox::~Outbox() = default;

QString Outbox::sendEmail(const QString& to, const QString& subject, const QString& body)
{
    // A line break in either would end its header line and let the rest pass as further headers.
    if (hasLineBreak(to) || !to.contains(QLatin1Char('@')) || hasLineBreak(subject))
        throw std::invalid_argument("An e-mail address or subject holds a line break or no \"@\"");
    const QDateTime sent = m_clock.now().toUtc();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QByteArray text = body.toUtf8();
    // Two steps, so that both kinds of line end come out as one: "a\r\nb\nc" becomes "a\nb\nc",
    // then "a\r\nb\r\nc". The second step alone would turn "\r\n" into "\r\r\n".
    text.replace("\r\n", "\n").replace("\n", "\r\n");
    const QByteArray from = m_mailer && !m_mailer->server().from.isEmpty() ? m_mailer->server().from.toUtf8()
                                                                             : QByteArrayLiteral("noreply@localhost");
    const QByteArray message = "From: " + from + "\r\n"
                               "To: " + to.toUtf8() + "\r\n"
                               "Subject: " + headerText(subject) + "\r\n"
                               "Date: " + sent.toString(Qt::RFC2822Date).toLatin1() + "\r\n"
                               "Message-ID: <" + id.toLatin1() + "@localhost>\r\n"
                               "MIME-Version: 1.0\r\n"
                               "Content-Type: text/plain; charset=UTF-8\r\n"
                               "Content-Transfer-Encoding: 8bit\r\n"
                               "\r\n" + text + "\r\n";
    if (m_mailer) {
        // Runs up to its first wait and goes on from the event loop; dropping the returned task
        // does not cancel it.
        mailOrKeep(m_mailer, m_folder, m_clock, to, message);
        return {};
    }
    return writeOutboxFile(m_folder, m_clock, message, ".eml");
}

QString Outbox::sendTextMessage(const QString& to, const QString& text)
{
    // Line breaks need no check here, since JSON escapes them inside strings.
    const QJsonObject message{{"to", to}, {"text", text}, {"sentAt", m_clock.now().toIsoString()}};
    return writeOutboxFile(m_folder, m_clock, QJsonDocument(message).toJson(), ".json");
}
