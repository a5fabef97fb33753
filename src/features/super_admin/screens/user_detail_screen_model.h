#pragma once
#include "core/widgets/screen_model.h"
#include "features/super_admin/models/admin_user.h"

#include <QVariantList>

class AdminFirestoreService;
class Clock;

// "/super-admin/users/:id": one store account's profile and activity, read only. A missing
// account is "User not found"; a failed read shows "Error: " with the failure.
class UserDetailScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString shopName READ shopName NOTIFY changed)
    Q_PROPERTY(QString ownerName READ ownerName NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QVariantList infoRows READ infoRows NOTIFY changed)
    Q_PROPERTY(QVariantList activityRows READ activityRows NOTIFY changed)
public:
    explicit UserDetailScreenModel(QObject* parent = nullptr);
    UserDetailScreenModel(const ServiceSet& services, const QString& accountId, QObject* parent = nullptr);
    ~UserDetailScreenModel() override;

    QString accountId() const { return m_accountId; }
    void setAccountId(const QString& id);
    // "User not found", or the failure; empty while there is an account to show.
    QString notice() const;
    QString shopName() const { return m_account ? m_account->shopName : QString(); }
    QString ownerName() const { return m_account ? m_account->ownerName : QString(); }
    QString initial() const { return AdminUser::initialOf(shopName()); }
    // Each "icon" and "text": the e-mail, then the phone, address and GST number when present,
    // then "Joined N days ago".
    QVariantList infoRows() const;
    // Each "label", "value" and "dot" (a colour name): last active, platform and app version.
    QVariantList activityRows() const;

    // Side by side when wider than this, stacked otherwise.
    Q_INVOKABLE static bool sideBySide(qreal width) { return width > 600; }

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void load();

    const AdminFirestoreService* m_service = nullptr;
    const Clock* m_clock = nullptr;
    QString m_accountId;
    std::optional<AdminUser> m_account;
};
