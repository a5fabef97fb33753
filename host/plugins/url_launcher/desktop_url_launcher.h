#pragma once
#include "core/platform/url_launcher.h"

// Links through the desktop's default programs: web addresses always open in the browser;
// other schemes ("sms:", ...) only where the desktop names a handler for them.
class DesktopUrlLauncher final : public UrlLauncher
{
    Q_OBJECT
public:
    using UrlLauncher::UrlLauncher;

    QCoro::Task<bool> canLaunchUrl(QUrl url) override;
    QCoro::Task<bool> launchUrl(QUrl url) override;
};
