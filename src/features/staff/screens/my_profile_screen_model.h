/*
 * Presents one person's profile to QML as read-only properties, all taken from a single stored
 * view. The private choose replaces that view whenever a watched source changes, and one signal
 * then refreshes every property, so QML does not mix values of two people.
 */
#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "features/staff/models/profile_view.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class CurrentHotelProvider;
class CurrentMemberProvider;
class CurrentStoreOwnerProvider;
class FirebaseAuthNotifier;
class LoggedInStaffProvider;

// "/my-profile": the PIN staff member signed in here, else the account's member record, else
// the store's owner, else "Profile not available"; it switches as soon as any of them changes.
class MyProfileScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind NOTIFY viewChanged)
    Q_PROPERTY(QString personId READ personId NOTIFY viewChanged)
    Q_PROPERTY(QString name READ name NOTIFY viewChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY viewChanged)
    Q_PROPERTY(QString pill READ pill NOTIFY viewChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY viewChanged)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY viewChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY viewChanged)
    Q_PROPERTY(QString backTarget READ backTarget NOTIFY viewChanged)
public:
    // kind() casts the view's own kind by number, so these entries must keep the same order and
    // values as that enum. Inserting one here alone would shift the later ones.
    enum class Kind { Staff, Member, Owner, None };
    Q_ENUM(Kind)

    explicit MyProfileScreenModel(QObject* parent = nullptr);
    explicit MyProfileScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    // Defined in the .cpp, where the provider types are complete; this header only declares the
    // ones its handles name.
    ~MyProfileScreenModel() override;

    const ProfileView& view() const { return m_view; }
    Kind kind() const { return Kind(int(m_view.kind)); }
    QString personId() const { return m_view.id; }
    QString name() const { return m_view.name; }
    QString initial() const { return m_view.initial; }
    QString pill() const { return m_view.pill; }
    QString statusText() const { return m_view.status; }
    QString statusColor() const { return m_view.statusColor; }
    // Builds a new list on every call, wrapping each row in a QVariant for QML.
    QVariantList rows() const;
    QString backTarget() const { return m_view.backTarget; }

signals:
    void viewChanged();

private:
    void attach(const ServiceSet* services) override;
    void choose();

    // Not owned, and null until services are attached. choose uses it unchecked, so it may run
    // only after attach has set it.
    const FirebaseAuthNotifier* m_auth = nullptr;
    ProviderHandle<LoggedInStaffProvider> m_staff;
    ProviderHandle<CurrentMemberProvider> m_member;
    ProviderHandle<CurrentHotelProvider> m_hotel;
    ProviderHandle<CurrentStoreOwnerProvider> m_owner;
    // Default-constructed until the first choose, then replaced whole and never edited field by
    // field.
    ProfileView m_view;
};
