#pragma once
#include <QCoroTask>
#include <QObject>
#include <QUrl>

// Links opened in another program ("url_launcher"): web pages, chat links, "sms:" links.
class UrlLauncher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether some program on this system opens links of the address's kind.
    virtual QCoro::Task<bool> canLaunchUrl(QUrl url) = 0;
    // Hands the address to that program; false when nothing took it.
    virtual QCoro::Task<bool> launchUrl(QUrl url) = 0;
};
