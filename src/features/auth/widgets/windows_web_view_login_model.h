#pragma once
#include "core/widgets/screen_model.h"
#include "features/auth/services/browser_opener.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

// The waiting panel's logic: it opens its address in Chrome once it is shown, offers the
// default browser when Chrome is missing, and keeps a failure to its own error text (status
// Failed) without touching the sign-in state.
class WindowsWebViewLoginModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(bool chromeMissing READ chromeMissing NOTIFY changed)
    Q_PROPERTY(QString guidance READ guidance NOTIFY changed)
public:
    static inline const QString chromeMissingText =
        QStringLiteral("Chrome was not found. Install Chrome or use your default browser.");
    static inline const QString openFailedText =
        QStringLiteral("Could not open browser. Please check default browser settings.");

    explicit WindowsWebViewLoginModel(QObject* parent = nullptr);
    // For tests: the opener's search path stands for the machine's.
    WindowsWebViewLoginModel(const ServiceSet& services, const QString& address, QStringList searchPath,
                             QObject* parent = nullptr);

    QString address() const { return m_address; }
    void setAddress(const QString& address);
    bool chromeMissing() const { return m_chromeMissing; }
    // What the user is to do in the browser, by the way in the hand-off's address names: a
    // registration or a finished set-up is no sign-in with a Google account.
    QString guidance() const;

    Q_INVOKABLE void openInChrome();
    Q_INVOKABLE void openInDefaultBrowser();

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    std::unique_ptr<BrowserOpener> m_opener;
    QStringList m_searchPath;
    QString m_address;
    bool m_chromeMissing = false;
};
