#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class FirebaseAuthNotifier;

// The browser onboarding panel of "/register", "/shop-setup" and "/verify-email": registration,
// verification and shop set-up happen on the web app, reached through the browser hand-off.
// It starts nothing by itself; the sign-in state's error is its error text.
class WindowsBrowserOnboardingModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool registration READ registration WRITE setRegistration NOTIFY changed)
    Q_PROPERTY(Page page READ page NOTIFY changed)
    Q_PROPERTY(QString handoffAddress READ handoffAddress NOTIFY changed)
    Q_PROPERTY(QString handoffLinkCode READ handoffLinkCode NOTIFY changed)
public:
    enum class Page { Choice, Starting, Waiting };
    Q_ENUM(Page)

    explicit WindowsBrowserOnboardingModel(QObject* parent = nullptr);
    WindowsBrowserOnboardingModel(const ServiceSet& services, bool registration, QObject* parent = nullptr);

    bool registration() const { return m_registration; }
    void setRegistration(bool registration);
    Page page() const;
    QString handoffAddress() const;
    QString handoffLinkCode() const;

    // "Continue in Chrome": a registration hand-off for "/register", an onboarding one otherwise.
    Q_INVOKABLE void continueInChrome();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void signOut();

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void refresh();

    FirebaseAuthNotifier* m_auth = nullptr;
    bool m_registration = false;
    bool m_starting = false;
};
