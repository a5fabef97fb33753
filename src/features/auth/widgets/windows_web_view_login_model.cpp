#include "features/auth/widgets/windows_web_view_login_model.h"

#include "app/app_context.h"

WindowsWebViewLoginModel::WindowsWebViewLoginModel(QObject* parent) : ScreenModel(parent) {}

WindowsWebViewLoginModel::WindowsWebViewLoginModel(AppContext& context, const QString& address, QStringList searchPath,
                                                   QObject* parent)
    : ScreenModel(parent), m_searchPath(std::move(searchPath)), m_address(address)
{
    attachTo(&context);
}

void WindowsWebViewLoginModel::attach(AppContext* context)
{
    m_opener = std::make_unique<BrowserOpener>(context ? context->urlLauncher() : nullptr, m_searchPath,
                                               context ? context->webApp() : nullptr);
    setStatus(Status::Ready);
    // Shown for the first time: the address goes to the browser at once.
    if (!m_address.isEmpty())
        openInChrome();
}

void WindowsWebViewLoginModel::setAddress(const QString& address)
{
    if (m_address == address)
        return;
    m_address = address;
    emit changed();
}

void WindowsWebViewLoginModel::openInChrome()
{
    if (!m_opener)
        return;
    setStatus(Status::Ready);
    switch (m_opener->openInChrome(m_address)) {
    case BrowserOpener::Outcome::Opened:
        break;
    case BrowserOpener::Outcome::ChromeMissing:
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
    run(m_opener->openInDefaultBrowser(m_address), [this](bool opened) {
        if (!opened)
            setStatus(Status::Failed, openFailedText);
    }, [this](const QString&) { setStatus(Status::Failed, openFailedText); });
}
