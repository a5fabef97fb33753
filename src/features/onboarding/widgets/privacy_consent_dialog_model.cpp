/*
 * Opens the consent prompt, records the two ticks and closes it once the acceptance call has
 * ended. ask() hands its caller a task that finishes when accept() closes m_request. Changes to
 * the prompt's state are announced through changed(). The web pages open separately and leave that
 * state alone.
 */
#include "features/onboarding/widgets/privacy_consent_dialog_model.h"

#include "core/modules/service_set.h"
#include "core/config/deployment_settings.h"
#include "core/modules/service_set.h"
#include "core/platform/url_launcher.h"
#include "features/onboarding/services/privacy_consent_service.h"

#include <QPointer>
#include <QUrl>

PrivacyConsentDialogModel::PrivacyConsentDialogModel(QObject* parent) : ScreenModel(parent) {}

PrivacyConsentDialogModel::PrivacyConsentDialogModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

void PrivacyConsentDialogModel::attach(const ServiceSet* services)
{
    setStatus(Status::Ready);
    if (!services)
        return;
    m_service = services->find<PrivacyConsentService>();
    m_urls = services->find<UrlLauncher>();
    m_websiteUrl = services->get<const DeploymentSettings>().websiteUrl;
}

QCoro::Task<> PrivacyConsentDialogModel::ask(QString userId)
{
    m_userId = userId;
    m_privacyTicked = false;
    m_termsTicked = false;
    m_saving = false;
    // Opened before changed() goes out, so bindings that re-read isOpen see true. ask() itself
    // does not suspend; it passes on the task that close() finishes.
    QCoro::Task<> closed = m_request.openAndWait();
    emit changed();
    return closed;
}

void PrivacyConsentDialogModel::setPrivacyTicked(bool ticked)
{
    if (m_privacyTicked == ticked)
        return;
    m_privacyTicked = ticked;
    emit changed();
}

void PrivacyConsentDialogModel::setTermsTicked(bool ticked)
{
    if (m_termsTicked == ticked)
        return;
    m_termsTicked = ticked;
    emit changed();
}

void PrivacyConsentDialogModel::accept()
{
    if (!canAccept() || !m_request.isOpen())
        return;
    m_saving = true;
    emit changed();
    const auto close = [this] {
        m_request.close();
        emit changed();
    };
    if (!m_service) {
        close();
        return;
    }
    // Success and failure both close the dialog, so a failed save does not leave the caller of
    // ask() waiting.
    run(m_service->accept(m_userId), close, [close](const QString&) { close(); });
}

namespace {
QCoro::Task<> openIfPossible(QPointer<UrlLauncher> urls, QUrl address)
{
    if (!urls)
        co_return;
    // The launcher may be destroyed during this wait, which is why the pointer is tested again
    // afterwards.
    const bool can = co_await urls->canLaunchUrl(address);
    if (can && urls)
        co_await urls->launchUrl(address);
}
}

void PrivacyConsentDialogModel::openPage(const QString& path)
{
    const QUrl address(m_websiteUrl + path);
    // An empty site address would still give a valid relative URL such as /privacy, hence the
    // separate isEmpty() test.
    if (!m_urls || !address.isValid() || m_websiteUrl.isEmpty())
        return;
    run(openIfPossible(m_urls, address), [] {}, [](const QString&) {});
}
