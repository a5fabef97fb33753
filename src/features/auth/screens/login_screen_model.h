#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ServiceSet;
class FirebaseAuthNotifier;

// The sign-in screen's logic. It never navigates and keeps no outcome of its own: results
// reach it as the sign-in state, whose error it shows as its error text (status Failed). The
// demo-entry variant starts the demo once, as soon as the sign-in state has finished loading.
class LoginScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool demoEntry READ demoEntry WRITE setDemoEntry NOTIFY changed)
    Q_PROPERTY(Page page READ page NOTIFY changed)
    Q_PROPERTY(bool authLoading READ authLoading NOTIFY changed)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    Q_PROPERTY(QString resetAddress READ resetAddress CONSTANT)
    Q_PROPERTY(QString handoffAddress READ handoffAddress NOTIFY changed)
    Q_PROPERTY(QString handoffLinkCode READ handoffLinkCode NOTIFY changed)
public:
    // What the screen shows.
    enum class Page { Form, SigningIn, ResetPage, Handoff, OpeningDemo, DemoError };
    Q_ENUM(Page)

    explicit LoginScreenModel(QObject* parent = nullptr);
    LoginScreenModel(const ServiceSet& services, bool demoEntry, QObject* parent = nullptr);

    bool demoEntry() const { return m_demoEntry; }
    void setDemoEntry(bool demoEntry);
    Page page() const;
    bool authLoading() const;
    bool passwordHidden() const { return m_passwordHidden; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    QString resetAddress() const;
    // The browser hand-off running, whichever screen started it.
    QString handoffAddress() const;
    QString handoffLinkCode() const;

    static QString validateEmail(const QString& email);
    static QString validatePassword(const QString& password);

    // E-mail sign-in: validated on submit, sent trimmed, the password as typed.
    Q_INVOKABLE void signIn(const QString& email, const QString& password);
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void registerAccount();
    Q_INVOKABLE void startDemo();
    Q_INVOKABLE void togglePasswordHidden();
    Q_INVOKABLE void showResetPage();
    Q_INVOKABLE void closeResetPage();
    Q_INVOKABLE void cancelHandoff();

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void onStateChanged();
    void refresh();
    // The sign-in state's error; in the demo variant only once its own attempt has ended.
    QString shownError() const;

    QPointer<const ServiceSet> m_services;
    FirebaseAuthNotifier* m_auth = nullptr;
    bool m_demoEntry = false;
    bool m_busy = false;
    bool m_googleBusy = false;
    bool m_demoAttempted = false;
    bool m_autoStartDone = false;
    bool m_passwordHidden = true;
    bool m_resetPageShown = false;
    QString m_emailError;
    QString m_passwordError;
};
