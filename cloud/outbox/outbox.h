#pragma once
#include "outbox/smtp_mailer.h"

#include <QString>
#include <memory>

class Clock;

// What the cloud sends. E-mails go to the deployment's mail server when it names one; otherwise,
// and when the server does not take one, they stay in a folder, as do text messages (the cloud
// has no text gateway): one file per message, each written under a temporary name and renamed,
// so a reader never sees half of one. E-mails are RFC 5322 messages (".eml"), text messages JSON
// (".json").
class Outbox
{
public:
    Outbox(QString folder, Clock& clock, MailServer mailServer = {});
    ~Outbox();

    const QString& folder() const { return m_folder; }
    // Whether e-mails leave for a mail server rather than wait in the folder.
    bool sendsMail() const { return m_mailer != nullptr; }

    // Throws std::invalid_argument for an address with line breaks or without "@", and
    // std::runtime_error when the file cannot be written. Returns the file's path; empty for an
    // e-mail handed to the mail server, which is sent without waiting and kept in the folder if
    // the server refuses it.
    QString sendEmail(const QString& to, const QString& subject, const QString& body);
    QString sendTextMessage(const QString& to, const QString& text);

private:
    // Shared with the deliveries under way, which may end after the outbox.
    std::shared_ptr<const SmtpMailer> m_mailer;
    QString m_folder;
    Clock& m_clock;
};
