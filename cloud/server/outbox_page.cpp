/*
 * Builds one HTML page out of a folder of message files. For a GET, handle() calls read(), which
 * lists the folder afresh, hands each file to readMail() or readText() by its extension, and gets
 * back messages with their links and codes already picked out. messageHtml() then turns each
 * message into a section, escaping its free text on the way. Nothing is cached between requests:
 * the object holds just the folder and the flag that chooses the introduction.
 */
#include "server/outbox_page.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {

// RFC 2047's base64 form, the one the outbox writes for a header that is not plain ASCII.
QString decodedHeader(const QByteArray& value)
{
    // The pattern is anchored at both ends, so it applies when the whole value is a single encoded
    // word. Plain text, or text with an encoded word in the middle, falls through and is read as
    // UTF-8 unchanged.
    static const QRegularExpression encoded(QStringLiteral("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=$"));
    const QRegularExpressionMatch match = encoded.match(QString::fromLatin1(value));
    return match.hasMatch() ? QString::fromUtf8(QByteArray::fromBase64(match.captured(1).toLatin1()))
                            : QString::fromUtf8(value);
}

void findLinksAndCodes(OutboxMessage& message)
{
    static const QRegularExpression link(QStringLiteral("https?://[^\\s<>\"]+"));
    // The word boundaries keep longer numbers out: "482913" is a code, while "4829137" gives none.
    static const QRegularExpression code(QStringLiteral("\\b\\d{6}\\b"));
    for (auto it = link.globalMatch(message.text); it.hasNext();)
        message.links.append(it.next().captured());
    QString withoutLinks = message.text;
    withoutLinks.remove(link);
    for (auto it = code.globalMatch(withoutLinks); it.hasNext();)
        message.codes.append(it.next().captured());
}

std::optional<OutboxMessage> readMail(const QByteArray& content)
{
    // The first blank line parts headers from body. Without one the content is not taken as a
    // mail, and read() leaves the file out.
    const qsizetype end = content.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    OutboxMessage message;
    for (const QByteArray& line : content.left(end).split('\n')) {
        // Splitting at the first colon keeps later ones in the value, as in a Date holding
        // 10:15:00. The carriage return that split('\n') leaves behind goes with trimmed().
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "to")
            message.to = QString::fromUtf8(value);
        else if (name == "subject")
            message.subject = decodedHeader(value);
        else if (name == "date")
            message.sentAt = QDateTime::fromString(QString::fromLatin1(value), Qt::RFC2822Date);
    }
    // The 4 skips the blank line's own CRLF CRLF. The text has to be in place before
    // findLinksAndCodes(), which reads it from the message.
    message.text = QString::fromUtf8(content.mid(end + 4)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
    findLinksAndCodes(message);
    return message;
}

std::optional<OutboxMessage> readText(const QByteArray& content)
{
    // Content that does not parse, an array and an empty object all end up as an empty object
    // here, so one test covers them. A missing field does not drop the message: it stays as an
    // empty string or an invalid date.
    const QJsonObject json = QJsonDocument::fromJson(content).object();
    if (json.isEmpty())
        return std::nullopt;
    OutboxMessage message;
    message.textMessage = true;
    message.to = json.value(QStringLiteral("to")).toString();
    message.sentAt = QDateTime::fromString(json.value(QStringLiteral("sentAt")).toString(), Qt::ISODateWithMs);
    message.text = json.value(QStringLiteral("text")).toString();
    findLinksAndCodes(message);
    return message;
}

QString messageHtml(const OutboxMessage& message)
{
    // All three values go in through one arg() call, which replaces in a single pass. With chained
    // calls, a "%2" in a subject would be taken for a placeholder.
    QString html = QStringLiteral("<section><h2>%1 to %2</h2><p class=\"when\">%3</p>")
                       .arg(message.textMessage ? QStringLiteral("Text message")
                                                : QStringLiteral("E-mail: ") + message.subject.toHtmlEscaped(),
                            message.to.toHtmlEscaped(), message.sentAt.toLocalTime().toString(Qt::RFC2822Date));
    // Codes go in unescaped because the pattern that found them lets nothing but digits through.
    // Anything else from a message needs toHtmlEscaped().
    for (const QString& code : message.codes)
        html += QStringLiteral("<p>Code: <strong class=\"code\">%1</strong></p>").arg(code);
    for (const QString& link : message.links)
        html += QStringLiteral("<p><a href=\"%1\">%2</a></p>").arg(link.toHtmlEscaped(), link.toHtmlEscaped());
    html += QStringLiteral("<pre>%1</pre></section>").arg(message.text.toHtmlEscaped());
    return html;
}

}

OutboxPage::OutboxPage(QString folder, bool sendsMail) : m_folder(std::move(folder)), m_sendsMail(sendsMail)
{
}

bool OutboxPage::serves(const CloudRequest& request) const
{
    return request.path == QLatin1String(path);
}

QList<OutboxMessage> OutboxPage::read(const QString& folder)
{
    QList<OutboxMessage> messages;
    const QDir dir(folder);
    // Names begin with the time they were written, so the newest sort last.
    QStringList names = dir.entryList({QStringLiteral("*.eml"), QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    std::reverse(names.begin(), names.end());
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        // A file that cannot be opened, perhaps removed since the listing, is skipped so that the
        // others still show.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        const std::optional<OutboxMessage> message = name.endsWith(QLatin1String(".eml")) ? readMail(content) : readText(content);
        if (message)
            messages.append(*message);
    }
    return messages;
}

QCoro::Task<CloudReply> OutboxPage::handle(CloudRequest request)
{
    if (request.method != "GET")
        co_return CloudReply::error(405, QStringLiteral("Not allowed"));
    const QList<OutboxMessage> messages = read(m_folder);
    QString content = m_sendsMail ? QStringLiteral("<p>E-mail goes out through the mail server the settings name; "
                                                   "what it did not take, and every text message, is kept here.</p>")
                                  : QStringLiteral("<p>No mail server is set, so the e-mails and text messages this "
                                                   "machine sends wait here instead of reaching anyone. Their links "
                                                   "open on this machine.</p>");
    if (messages.isEmpty())
        content += QStringLiteral("<p>No messages yet.</p>");
    for (const OutboxMessage& message : messages)
        content += messageHtml(message);
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Outbox</title>"
                                        "<style>body{font-family:sans-serif;max-width:44em;margin:3em auto;color:#0F172A}"
                                        "section{border:1px solid #CBD5E1;border-radius:8px;padding:0 1em;margin:1em 0}"
                                        "h2{font-size:1.05em}.when{color:#64748B}.code{font-size:1.4em;letter-spacing:.15em}"
                                        "pre{white-space:pre-wrap;font-family:inherit;color:#334155}</style>"
                                        "</head><body><h1>Outbox</h1>%1</body></html>")
                             .arg(content);
    // The policy allows inline styles and no scripts, images or other loads, so adding any of
    // these to the page means changing it too. "no-store" keeps the codes out of the browser's
    // cache.
    const CloudReply reply{200, QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8(),
                           {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
                            {"X-Frame-Options", "DENY"},
                            {"Cache-Control", "no-store"}}};
    co_return reply;
}
