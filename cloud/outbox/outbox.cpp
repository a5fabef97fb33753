#include "outbox/outbox.h"

#include "core/utils/clock.h"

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
    for (const QChar c : text) {
        if (c.unicode() > 126 || c.unicode() < 32)
            return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
    }
    return text.toLatin1();
}

}

Outbox::Outbox(QString folder, Clock& clock) : m_folder(std::move(folder)), m_clock(clock)
{
}

QString Outbox::sendEmail(const QString& to, const QString& subject, const QString& body)
{
    if (hasLineBreak(to) || !to.contains(QLatin1Char('@')) || hasLineBreak(subject))
        throw std::invalid_argument("An e-mail address or subject holds a line break or no \"@\"");
    const QDateTime sent = m_clock.now().toUtc();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QByteArray text = body.toUtf8();
    text.replace("\r\n", "\n").replace("\n", "\r\n");
    const QByteArray message = "From: noreply@localhost\r\n"
                               "To: " + to.toUtf8() + "\r\n"
                               "Subject: " + headerText(subject) + "\r\n"
                               "Date: " + sent.toString(Qt::RFC2822Date).toLatin1() + "\r\n"
                               "Message-ID: <" + id.toLatin1() + "@localhost>\r\n"
                               "MIME-Version: 1.0\r\n"
                               "Content-Type: text/plain; charset=UTF-8\r\n"
                               "Content-Transfer-Encoding: 8bit\r\n"
                               "\r\n" + text + "\r\n";
    return write(message, ".eml");
}

QString Outbox::sendTextMessage(const QString& to, const QString& text)
{
    const QJsonObject message{{"to", to}, {"text", text}, {"sentAt", m_clock.now().toIsoString()}};
    return write(QJsonDocument(message).toJson(), ".json");
}

QString Outbox::write(const QByteArray& content, const char* extension)
{
    // Codes and links to accounts: for the program's user only.
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (!QDir().mkpath(m_folder) || !QFile::setPermissions(m_folder, ownerOnly | QFile::ExeOwner))
        throw std::runtime_error("The outbox folder cannot be made");
    const QString name = QStringLiteral("%1-%2%3")
                             .arg(m_clock.now().millisecondsSinceEpoch())
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(12), QLatin1String(extension));
    const QString path = QDir(m_folder).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || file.write(content) != content.size() ||
        !file.commit())
        throw std::runtime_error("An outbox message cannot be written");
    return path;
}
