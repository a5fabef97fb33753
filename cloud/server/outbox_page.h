#pragma once
#include "server/cloud_request.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One message the outbox folder holds, read back for the page.
struct OutboxMessage
{
    bool textMessage = false;
    QString to;
    QString subject;        // empty for a text message
    QDateTime sentAt;
    QString text;
    QStringList links;
    QStringList codes;      // six-digit codes in the text
};

// The "Outbox" page at "/__/outbox": what the cloud would have sent while no mail server is
// set, newest first, with each message's links and codes. Served on this machine's loopback
// face only: the codes in it are for whoever sits at this machine.
class OutboxPage final : public CloudEndpoint
{
public:
    static constexpr auto path = "/__/outbox";

    OutboxPage(QString folder, bool sendsMail);

    bool serves(const CloudRequest& request) const override;
    QCoro::Task<CloudReply> handle(CloudRequest request) override;

    // The folder's messages, newest first; unreadable files are left out.
    static QList<OutboxMessage> read(const QString& folder);

private:
    QString m_folder;
    bool m_sendsMail;
};
