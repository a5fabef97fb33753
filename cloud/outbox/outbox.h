#pragma once
#include <QString>

class Clock;

// What the cloud would send: one file per message in a folder, each written under a temporary
// name and renamed, so a reader never sees half of one. E-mails are RFC 5322 messages (".eml"),
// text messages JSON (".json").
class Outbox
{
public:
    Outbox(QString folder, Clock& clock);

    const QString& folder() const { return m_folder; }

    // Throws std::invalid_argument for an address with line breaks or without "@", and
    // std::runtime_error when the file cannot be written. Returns the file's path.
    QString sendEmail(const QString& to, const QString& subject, const QString& body);
    QString sendTextMessage(const QString& to, const QString& text);

private:
    QString write(const QByteArray& content, const char* extension);

    QString m_folder;
    Clock& m_clock;
};
