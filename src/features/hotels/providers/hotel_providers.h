#pragma once
#include "core/providers/provider.h"
#include "features/hotels/models/hotel_info.h"

#include <QList>
#include <QString>
#include <optional>

// The identity service's user id, or empty.
class AuthUidProvider : public StreamProvider<QString>
{
protected:
    SnapshotStream<QString> build(ProviderRef ref) override;
};

// The user's store list with live names, statuses and roles; during a demo the one demo
// store. Failures of the list are swallowed: the last list stays, or it stays loading.
class HotelsStreamProvider : public StreamProvider<QList<HotelInfo>>
{
public:
    // The demo store's entry, named after the demo owner's shop.
    static HotelInfo demoEntry(const QString& shopName, Timestamp now);

protected:
    SnapshotStream<QList<HotelInfo>> build(ProviderRef ref) override;
};

// Stores created in this session that the streamed list does not show yet.
class NewlyCreatedHotelsProvider : public Provider<QList<HotelInfo>>
{
public:
    void add(const HotelInfo& store);

protected:
    QList<HotelInfo> build(ProviderRef ref) override;

private:
    QList<HotelInfo> m_created;
    std::optional<std::pair<int, QString>> m_session; // demo generation and uid the list belongs to
};

// The streamed list followed by the newly created stores it lacks.
class VisibleHotelsProvider : public ValueProvider<QList<HotelInfo>>
{
protected:
    void startBuild(ProviderRef ref, quint64 generation) override;
};

// The chosen store's entry while it is listed and active. A chosen store the loaded list
// shows missing or not active is dropped right after this build.
class CurrentHotelProvider : public Provider<std::optional<HotelInfo>>
{
public:
    QVariant variantValue() const override;

protected:
    std::optional<HotelInfo> build(ProviderRef ref) override;
};

// The name of the store being created, or empty; one creation at a time.
class RestaurantCreationProvider : public Provider<QString>
{
public:
    QCoro::Task<HotelInfo> create(QString name);

protected:
    QString build(ProviderRef ref) override;
};

// The logo path of the chosen store (else the signed-in profile's own store), or empty.
class SelectedShopLogoProvider : public StreamProvider<QString>
{
protected:
    SnapshotStream<QString> build(ProviderRef ref) override;
};

// The streamed logo, else the signed-in profile's logo when it is that profile's store.
class SelectedShopLogoPathProvider : public Provider<QString>
{
protected:
    QString build(ProviderRef ref) override;
};
