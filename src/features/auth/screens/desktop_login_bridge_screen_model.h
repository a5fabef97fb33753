#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ServiceSet;
class FirebaseAuthNotifier;

// The web app's "/desktop-login": the browser side of the desktop sign-in hand-off. The user
// signs in or registers here, passes the e-mail and shop set-up checks, confirms the code the
// desktop shows, and the page completes the hand-off on the server ("generateDesktopToken"), or,
// for a phone hand-off (a nonce), moves the window on to the phone page. One flag keeps the
// completion from running twice at once ("Continue" and the run after the checks).
class DesktopLoginBridgeScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QVariant nonce READ nonce WRITE setNonce NOTIFY changed)
    Q_PROPERTY(QVariant uid READ uid WRITE setUid NOTIFY changed)
    Q_PROPERTY(QVariant phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(bool registrationIntent READ registrationIntent WRITE setRegistrationIntent NOTIFY changed)
    Q_PROPERTY(Page page READ page NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY changed)
    Q_PROPERTY(QString continueLabel READ continueLabel NOTIFY changed)
    Q_PROPERTY(bool registrationMode READ registrationMode NOTIFY changed)
    Q_PROPERTY(bool emailFormShown READ emailFormShown NOTIFY changed)
    Q_PROPERTY(bool emailReadOnly READ emailReadOnly NOTIFY changed)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
    Q_PROPERTY(bool confirmingCode READ confirmingCode NOTIFY changed)
    Q_PROPERTY(QString pageError READ pageError NOTIFY changed)
    Q_PROPERTY(QString linkEmail READ linkEmail NOTIFY changed)
    Q_PROPERTY(QString ownerNameError READ ownerNameError NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
public:
    enum class Page { Main, Waiting, EmailStep, ShopSetup, Linked };
    Q_ENUM(Page)

    struct Query
    {
        std::optional<QString> code;
        std::optional<QString> nonce;
        std::optional<QString> uid;
        std::optional<QString> phone;
        bool registrationIntent = false;
    };

    static constexpr auto phonePagePath = "/src/pages/verify-phone.html";
    static constexpr auto sameAccountText = "Use the same account that is signed in on Windows.";
    static constexpr auto invalidCodeText = "Invalid sign-in code. Please restart sign-in from the desktop app.";
    static constexpr auto noCodeText = "No link code provided. Please try again from the desktop app.";
    static constexpr auto linkFailedText = "Failed to link desktop app. Please try again.";
    static constexpr auto continueFailedText = "Could not continue. Please retry.";
    static constexpr auto notConfirmedText = "Sign-in was not confirmed. Start again from your desktop app.";

    explicit DesktopLoginBridgeScreenModel(QObject* parent = nullptr);
    DesktopLoginBridgeScreenModel(const ServiceSet& services, Query query, QObject* parent = nullptr);

    QVariant code() const { return optionalValue(m_query.code); }
    void setCode(const QVariant& value) { setInput(m_query.code, value); }
    QVariant nonce() const { return optionalValue(m_query.nonce); }
    void setNonce(const QVariant& value) { setInput(m_query.nonce, value); }
    QVariant uid() const { return optionalValue(m_query.uid); }
    void setUid(const QVariant& value) { setInput(m_query.uid, value); }
    QVariant phone() const { return optionalValue(m_query.phone); }
    void setPhone(const QVariant& value) { setInput(m_query.phone, value); }
    bool registrationIntent() const { return m_query.registrationIntent; }
    void setRegistrationIntent(bool intent);

    Page page() const;
    bool signedIn() const;
    QString accountEmail() const;
    QString continueLabel() const;
    bool registrationMode() const { return m_registrationMode; }
    bool emailFormShown() const { return m_emailFormShown && !signedIn(); }
    bool emailReadOnly() const;
    bool passwordHidden() const { return m_passwordHidden; }
    bool confirmingCode() const { return m_confirmingCode; }
    QString pageError() const { return m_error; }
    QString linkEmail() const { return m_linkEmail; }
    QString ownerNameError() const { return m_ownerNameError; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    bool linked() const { return m_linked; }
    // Whether shop set-up must come before the hand-off.
    bool requiresShopSetup() const;

    // The code trimmed and upper-cased, and whether it is one the desktop can show.
    static QString normalizeLinkCode(const QString& code);
    static bool isLinkCode(const QString& normalizedCode);
    // The message for a failed "generateDesktopToken".
    static QString mapDesktopTokenError(const QString& errorText);
    // "<web app>/src/pages/verify-phone.html?…", every value encoded.
    static QString phonePageAddress(const QString& webAppHost, const QList<std::pair<QString, QString>>& query);

    Q_INVOKABLE void googleLogin();
    Q_INVOKABLE void showRegistrationForm();
    Q_INVOKABLE void showSignInForm();
    Q_INVOKABLE void submitEmail(const QString& ownerName, const QString& email, const QString& password);
    Q_INVOKABLE void togglePasswordHidden();
    Q_INVOKABLE void continueToDesktop();
    Q_INVOKABLE void useAnotherAccount();
    // The answer to "Does your desktop app show this code?".
    Q_INVOKABLE void confirmCode(bool shown);
    // The e-mail step or shop set-up finished: the completion runs again.
    Q_INVOKABLE void checksDone();

signals:
    void changed();
    // The window moves on to another page of the web app ("_self").
    void navigateRequested(const QString& location);

protected:
    void attach(const ServiceSet* services) override;

private:
    static QVariant optionalValue(const std::optional<QString>& value)
    {
        return value ? QVariant(*value) : QVariant();
    }
    void setInput(std::optional<QString>& field, const QVariant& value);
    void onStateChanged();
    void setError(const QString& text);
    void refresh() { emit changed(); }
    // Runs the completion unless one runs; `onFailure` is the text a failure shows.
    void startCompletion(const QString& onFailure);
    QCoro::Task<> completeHandoff();
    // The completion after a sign-in on the page, unless one runs already.
    QCoro::Task<> completeOnce();
    QCoro::Task<bool> openInThisWindow(QString address);
    QCoro::Task<> runEmailSubmit(QString ownerName, QString email, QString password);
    QCoro::Task<> runGoogleLogin();
    QCoro::Task<> runContinue();

    QPointer<const ServiceSet> m_services;
    FirebaseAuthNotifier* m_auth = nullptr;
    Query m_query;
    bool m_registrationMode = false;
    bool m_awaitingChecks = false;
    bool m_busy = false;
    bool m_googleBusy = false;
    bool m_emailFormShown = false;
    bool m_passwordHidden = true;
    bool m_linked = false;
    bool m_completing = false;
    bool m_confirmingCode = false;
    bool m_codeConfirmed = false;
    bool m_repeatScheduled = false;
    QString m_error;
    QString m_linkEmail;
    QString m_ownerNameError;
    QString m_emailError;
    QString m_passwordError;
};
