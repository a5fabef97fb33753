/*
 * Hands the sign-in address to a BrowserOpener, once on attaching if an address is set and again
 * on request, and turns the outcome into status and error text. The guidance text is worked out
 * from the address's query, so it follows the address without being stored.
 */
#include "features/auth/widgets/windows_web_view_login_model.h"

#include "core/modules/service_set.h"
#include "core/platform/local_web_app.h"
#include "core/platform/url_launcher.h"

#include <QUrl>
#include <QUrlQuery>

WindowsWebViewLoginModel::WindowsWebViewLoginModel(QObject* parent) : ScreenModel(parent) {}

WindowsWebViewLoginModel::WindowsWebViewLoginModel(const ServiceSet& services, const QString& address, QStringList searchPath,
                                                   QObject* parent)
    : ScreenModel(parent), m_searchPath(std::move(searchPath)), m_address(address)
{
    attachTo(&services);
}

void WindowsWebViewLoginModel::attach(const ServiceSet* services)
{
    // Reads m_searchPath, and m_address below, so both must be set before attachTo() is called;
    // the constructor's initialisers see to that.
    m_opener = std::make_unique<BrowserOpener>(services ? services->find<UrlLauncher>() : nullptr, m_searchPath,
                                               services ? services->find<LocalWebApp>() : nullptr);
    // Ready comes first, so that a Failed status from openInChrome() is not overwritten.
    setStatus(Status::Ready);
    // Shown for the first time: the address goes to the browser at once.
    if (!m_address.isEmpty())
        openInChrome();
}

// Stores the address without opening it.
void WindowsWebViewLoginModel::setAddress(const QString& address)
{
    if (m_address == address)
        return;
    m_address = address;
    emit changed();
}

QString WindowsWebViewLoginModel::guidance() const
{
    // The uid is tested first: a query of "uid=7&intent=register" gets the set-up text, not the
    // registration one.
    const QUrlQuery query(QUrl(m_address).query());
    if (query.hasQueryItem(QStringLiteral("uid")))
        return QStringLiteral("A sign-in window has been opened.\nFinish setting up your account there — this screen "
                              "will update automatically.");
    if (query.queryItemValue(QStringLiteral("intent")) == QLatin1String("register"))
        return QStringLiteral("A sign-in window has been opened.\nCreate your account there — this screen will update "
                              "automatically.");
    return QStringLiteral("A sign-in window has been opened.\nComplete the login there with your existing Google "
                          "accounts — this screen will update automatically.");
}

void WindowsWebViewLoginModel::openInChrome()
{
    if (!m_opener)
        return;
    // Clears the failure of an earlier attempt before the new outcome is known.
    setStatus(Status::Ready);
    switch (m_opener->openInChrome(m_address)) {
    case BrowserOpener::Outcome::Opened:
        break;
    case BrowserOpener::Outcome::ChromeMissing:
        // Stays true once set, even if a later attempt finds Chrome.
        m_chromeMissing = true;
        setStatus(Status::Failed, chromeMissingText);
        break;
    case BrowserOpener::Outcome::Failed:
        setStatus(Status::Failed, openFailedText);
        break;
    }
    emit changed();
}

void WindowsWebViewLoginModel::openInDefaultBrowser()
{
    if (!m_opener)
        return;
    setStatus(Status::Ready);
    // The answer comes through the callbacks; false and an error give the same text.
    run(m_opener->openInDefaultBrowser(m_address), [this](bool opened) {
        if (!opened)
            setStatus(Status::Failed, openFailedText);
    }, [this](const QString&) { setStatus(Status::Failed, openFailedText); });
}
