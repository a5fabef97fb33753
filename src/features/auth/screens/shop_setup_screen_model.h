#pragma once
#include "core/widgets/screen_model.h"

#include <QDateTime>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class ServiceSet;
class ClockTimer;
class FirebaseAuthNotifier;

// The owner's first set-up: the mobile number verified through the web app's phone hand-off
// (a nonce from the server, the bridge page opened with it, and the server asked every
// 5 seconds until the number is verified or the hand-off expires), then the shop's details,
// saved through the sign-in state. The typed text is kept as a draft on the device so an
// interrupted set-up resumes; only a successful set-up removes it.
class ShopSetupScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString shopName READ shopName WRITE setShopName NOTIFY fieldsChanged)
    Q_PROPERTY(QString ownerName READ ownerName WRITE setOwnerName NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString gstNumber READ gstNumber WRITE setGstNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString shopNameError READ shopNameError NOTIFY changed)
    Q_PROPERTY(QString ownerNameError READ ownerNameError NOTIFY changed)
    Q_PROPERTY(QString phoneError READ phoneError NOTIFY changed)
    Q_PROPERTY(QString gstError READ gstError NOTIFY changed)
    Q_PROPERTY(bool phoneVerified READ phoneVerified NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool openingBrowser READ openingBrowser NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
    Q_PROPERTY(QString profileName READ profileName NOTIFY changed)
    Q_PROPERTY(QString profileEmail READ profileEmail NOTIFY changed)
    Q_PROPERTY(QString profilePhoto READ profilePhoto NOTIFY changed)
    Q_PROPERTY(bool profileEmailVerified READ profileEmailVerified NOTIFY changed)
public:
    static constexpr std::chrono::seconds pollInterval{5};

    explicit ShopSetupScreenModel(QObject* parent = nullptr);
    explicit ShopSetupScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~ShopSetupScreenModel() override;

    QString shopName() const { return m_shopName; }
    void setShopName(const QString& text) { setField(m_shopName, text); }
    QString ownerName() const { return m_ownerName; }
    void setOwnerName(const QString& text) { setField(m_ownerName, text); }
    QString phone() const { return m_phone; }
    void setPhone(const QString& text) { setField(m_phone, text); }
    QString address() const { return m_address; }
    void setAddress(const QString& text) { setField(m_address, text); }
    QString gstNumber() const { return m_gstNumber; }
    void setGstNumber(const QString& text) { setField(m_gstNumber, text); }

    QString shopNameError() const { return m_shopNameError; }
    QString ownerNameError() const { return m_ownerNameError; }
    QString phoneError() const { return m_phoneError; }
    QString gstError() const { return m_gstError; }
    bool phoneVerified() const { return m_phoneVerified; }
    bool saving() const { return m_saving; }
    bool openingBrowser() const { return m_openingBrowser; }
    bool checking() const { return m_checking; }
    bool polling() const;
    std::optional<QString> handoffNonce() const { return m_nonce; }

    bool hasProfile() const;
    QString profileName() const;
    QString profileEmail() const;
    QString profilePhoto() const;
    bool profileEmailVerified() const;

    // The draft's key for an owner.
    static QString draftKey(const QString& uid);
    // The checks "GET STARTED" runs; empty when the text passes.
    static QString checkShopName(const QString& text);
    static QString checkOwnerName(const QString& text);
    static QString checkPhone(const QString& text);
    static QString checkGstNumber(const QString& text);
    // "<web app>/desktop-login?source=windows&uid=…&nonce=…[&email=…][&phone=…]", every value
    // encoded.
    static QString handoffAddress(const QString& webAppHost, const QString& uid, const QString& nonce,
                                  const QString& email, const QString& phone);

    Q_INVOKABLE void openPhoneVerificationInBrowser();
    Q_INVOKABLE void refreshPhoneVerificationStatus(bool silent = false);
    Q_INVOKABLE void setUp();
    // The frame's back control: signs out; the draft stays.
    Q_INVOKABLE void back();

signals:
    void changed();
    void fieldsChanged();
    // Set-up succeeded and the draft is gone: the page that showed this screen moves on.
    void completed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void setField(QString& field, const QString& text);
    void applyDraft();
    void saveDraft();
    void markVerified();
    void startPoll(qint64 expiresAtMs);
    void stopPoll();
    void logEvent(const QString& event);
    QCoro::Task<> runHandoff();
    QCoro::Task<> runCheck(bool silent);
    QCoro::Task<> runSetUp();

    QPointer<const ServiceSet> m_services;
    FirebaseAuthNotifier* m_auth = nullptr;
    QString m_shopName, m_ownerName, m_phone, m_address, m_gstNumber;
    QString m_shopNameError, m_ownerNameError, m_phoneError, m_gstError;
    QString m_draftKey;
    bool m_draftAttached = false;
    bool m_phoneVerified = false;
    bool m_saving = false;
    bool m_openingBrowser = false;
    bool m_checking = false;
    std::optional<QString> m_nonce;
    std::unique_ptr<ClockTimer> m_poll;
    qint64 m_pollExpiresAtMs = 0;
};
