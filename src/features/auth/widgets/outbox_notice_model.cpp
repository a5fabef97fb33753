/*
 * Reads the outbox page's address from the deployment settings when services are attached, and
 * opens it on request. A missing launcher, a refused launch and an error all end in the same hint,
 * which names the address.
 */
#include "features/auth/widgets/outbox_notice_model.h"

#include "core/config/deployment_settings.h"
#include "core/modules/service_set.h"
#include "core/platform/url_launcher.h"

OutboxNoticeModel::OutboxNoticeModel(QObject* parent) : ScreenModel(parent) {}

OutboxNoticeModel::OutboxNoticeModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

void OutboxNoticeModel::attach(const ServiceSet* services)
{
    m_services = services;
    // Without services the address of a fresh model stays empty, so open() returns at once.
    if (services)
        m_address = services->get<const DeploymentSettings>().outboxPageUrl();
    setStatus(Status::Ready);
    emit changed();
}

void OutboxNoticeModel::open()
{
    if (m_address.isEmpty())
        return;
    // Copied into both callbacks, so it can run after open() has returned.
    const auto byHand = [this] {
        m_hint = QStringLiteral("Open %1 in your browser to see it.").arg(m_address);
        emit changed();
    };
    UrlLauncher* launcher = m_services ? m_services->find<UrlLauncher>() : nullptr;
    if (!launcher) {
        byHand();
        return;
    }
    run(launcher->launchUrl(QUrl(m_address)), [byHand](bool opened) {
        if (!opened)
            byHand();
    }, [byHand](const QString&) { byHand(); });
}
