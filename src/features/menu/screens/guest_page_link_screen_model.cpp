/*
 * Gives a guest page's full address and lets the user open it in the browser or copy it. The
 * address is put together at each read from the services' current base and the path, so nothing
 * stored can go stale, but QML has to be told through addressChanged when the base moves.
 */
#include "features/menu/screens/guest_page_link_screen_model.h"

#include "core/modules/service_set.h"
#include "core/platform/clipboard.h"
#include "core/platform/cloud_network.h"
#include "core/platform/url_launcher.h"
#include "features/menu/models/guest_address.h"

#include <QUrl>

GuestPageLinkScreenModel::GuestPageLinkScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

void GuestPageLinkScreenModel::attach(const ServiceSet* services)
{
    m_services = services;
    // The network is optional; without it the page still works, just with no signal when the base
    // changes.
    if (services)
        if (CloudNetwork* network = services->find<CloudNetwork>())
            connect(network, &CloudNetwork::changed, this, &GuestPageLinkScreenModel::addressChanged);
    setStatus(Status::Ready);
    emit addressChanged();
}

QString GuestPageLinkScreenModel::address() const
{
    // Before attaching, or with no services, the address is the bare path.
    if (!m_services)
        return m_path;
    return GuestAddress::base(*m_services) + m_path;
}

void GuestPageLinkScreenModel::openInBrowser()
{
    UrlLauncher* launcher = m_services ? m_services->find<UrlLauncher>() : nullptr;
    if (!launcher) {
        say(QStringLiteral("Could not open the browser."), SnackBarTone::error);
        return;
    }
    // Opening can fail in two ways, a false result or an error, and both end in the same message.
    run(launcher->launchUrl(QUrl(address())), [this](bool opened) {
        if (!opened)
            say(QStringLiteral("Could not open the browser."), SnackBarTone::error);
    }, [this](const QString&) { say(QStringLiteral("Could not open the browser."), SnackBarTone::error); });
}

void GuestPageLinkScreenModel::copyLink()
{
    Clipboard* clipboard = m_services ? m_services->find<Clipboard>() : nullptr;
    if (!clipboard) {
        say(QStringLiteral("Copying is not available on this device."), SnackBarTone::error);
        return;
    }
    clipboard->setText(address());
    say(QStringLiteral("Link copied"));
}
