/*
 * Gives QML the state and wording of a consent prompt and lets C++ code await its closing. The two
 * ticks and m_saving decide canAccept, while m_request decides isOpen; one changed() signal covers
 * them all. ask() clears the state and opens, the setters record the ticks, and accept() saves and
 * closes. attach() supplies the service, launcher and site address these calls use.
 */
#pragma once
#include "core/widgets/screen_model.h"
#include "features/onboarding/widgets/prompt_request.h"

#include <QtQml/qqmlregistration.h>

class PrivacyConsentService;
class UrlLauncher;

// The consent dialog: two boxes, both needed for "I Accept & Continue", links to the web
// site's privacy and terms pages, and no way out but accepting.
class PrivacyConsentDialogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(bool privacyTicked READ privacyTicked WRITE setPrivacyTicked NOTIFY changed)
    Q_PROPERTY(bool termsTicked READ termsTicked WRITE setTermsTicked NOTIFY changed)
    Q_PROPERTY(bool canAccept READ canAccept NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    static inline const QString title = QStringLiteral("Privacy & Terms");
    static inline const QString notice = QStringLiteral(
        "In accordance with India's Digital Personal Data Protection (DPDP) Act 2023, we need your consent "
        "before processing your personal data.");
    static inline const QString privacyLead = QStringLiteral("I have read and agree to the ");
    static inline const QString privacyLink = QStringLiteral("Privacy Policy");
    static inline const QString termsLead = QStringLiteral("I agree to the ");
    static inline const QString termsLink = QStringLiteral("Terms of Service");
    static inline const QString requirement = QStringLiteral("You must accept both to use Quelmo Direvoridav.");
    static inline const QString acceptLabel = QStringLiteral("I Accept & Continue");
    // The texts are fixed, so CONSTANT spares them a notify signal.
    Q_PROPERTY(QString titleText MEMBER title CONSTANT)
    Q_PROPERTY(QString noticeText MEMBER notice CONSTANT)
    Q_PROPERTY(QString privacyLeadText MEMBER privacyLead CONSTANT)
    Q_PROPERTY(QString privacyLinkText MEMBER privacyLink CONSTANT)
    Q_PROPERTY(QString termsLeadText MEMBER termsLead CONSTANT)
    Q_PROPERTY(QString termsLinkText MEMBER termsLink CONSTANT)
    Q_PROPERTY(QString requirementText MEMBER requirement CONSTANT)
    Q_PROPERTY(QString acceptText MEMBER acceptLabel CONSTANT)

    explicit PrivacyConsentDialogModel(QObject* parent = nullptr);
    explicit PrivacyConsentDialogModel(const ServiceSet& services, QObject* parent = nullptr);

    // Opens the dialog for the user, both boxes clear; ends when it has closed.
    QCoro::Task<> ask(QString userId);

    // Stays true while an acceptance is being saved and turns false when the request is closed.
    bool isOpen() const { return m_request.isOpen(); }
    bool privacyTicked() const { return m_privacyTicked; }
    void setPrivacyTicked(bool ticked);
    bool termsTicked() const { return m_termsTicked; }
    void setTermsTicked(bool ticked);
    // Also false during a save, so a second press of the button does nothing. With both boxes
    // ticked it is true until accept() sets m_saving, then false until the next ask() clears that
    // flag.
    bool canAccept() const { return m_privacyTicked && m_termsTicked && !m_saving; }
    bool saving() const { return m_saving; }

    Q_INVOKABLE void accept();
    Q_INVOKABLE void openPrivacyPolicy() { openPage(QStringLiteral("/privacy")); }
    Q_INVOKABLE void openTermsOfService() { openPage(QStringLiteral("/terms")); }

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;
    void openPage(const QString& path);

    // Looked up by attach() and not owned. When this is null accept() closes without saving, and
    // when m_urls is null openPage() does nothing.
    PrivacyConsentService* m_service = nullptr;
    UrlLauncher* m_urls = nullptr;
    QString m_websiteUrl;
    QString m_userId;
    bool m_privacyTicked = false;
    bool m_termsTicked = false;
    bool m_saving = false;
    // Destroyed with the model, which ends a wait still pending from ask().
    PromptRequest m_request;
};
