#include "features/hotels/models/hotel_info.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

HotelStatus EnumTraits<HotelStatus>::fromString(const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("suspended") || word == QLatin1String("inactive") || word == QLatin1String("locked"))
        return HotelStatus::suspended;
    if (word == QLatin1String("archived"))
        return HotelStatus::archived;
    return HotelStatus::active;
}

QString HotelInfo::roleLabel() const
{
    if (role == QLatin1String("custom") && customRoleName && !customRoleName->isEmpty())
        return *customRoleName;
    if (role.isEmpty())
        return QStringLiteral("Member");
    return role.left(1).toUpper() + role.mid(1);
}

QVariantMap HotelInfo::toFirestore() const
{
    DocumentWriter w;
    w.set("name", name)
        .set("slug", slug)
        .set("role", role)
        .setIfPresent("customRoleName", customRoleName)
        .set("status", enumName(status))
        .set("createdAt", createdAt);
    return w.map();
}

ReadResult<HotelInfo> HotelInfo::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    HotelInfo h;
    h.id = id;
    h.name = r.text("name");
    h.slug = r.text("slug");
    h.role = r.text("role", QStringLiteral("owner"));
    h.customRoleName = r.optionalText("customRoleName");
    h.status = r.enumeration("status", HotelStatus::active);
    h.createdAt = r.timestamp("createdAt");
    return r.finish(std::move(h));
}
