/*
 * Defines a licence of the store as a plain value, with the texts for its type and the checks on
 * its expiry. Stored fields and type texts are open to QML as properties, whereas the expiry
 * checks are plain C++ methods that take a clock, since their answer changes with time. Records
 * come from fromFirestore and go back through toFirestore, with the type kept by name.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class LicenseType { fssai, liquor, fireNoc, healthCert, shopAct, gst, other };

template <>
struct EnumTraits<LicenseType>
{
    static constexpr const char* typeName = "LicenseType";
    // Names, labels and emojis are parallel in enumerator order: healthCert, the fourth, has
    // "healthCert", "Health Certificate" and "🏥". Stored documents hold the name, so a label can
    // be reworded without touching them but a name cannot.
    static constexpr std::array names{"fssai", "liquor", "fireNoc", "healthCert", "shopAct", "gst", "other"};
    static constexpr std::array labels{"FSSAI", "Liquor License", "Fire NOC", "Health Certificate",
                                       "Shop & Establishment", "GST Registration", "Other"};
    static constexpr std::array emojis{"🍽️", "🍺", "🧯", "🏥", "🏪", "📋", "📄"};
    static constexpr LicenseType fallback = LicenseType::other;
};

// A licence or registration of the store, coloured in the list by how soon it expires.
struct LicenseModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString type READ typeName)
    Q_PROPERTY(QString typeLabel READ typeLabel)
    Q_PROPERTY(QString typeEmoji READ typeEmoji)
    Q_PROPERTY(QVariant licenseNumber READ qmlLicenseNumber)
    Q_PROPERTY(Timestamp issueDate MEMBER issueDate)
    Q_PROPERTY(Timestamp expiryDate MEMBER expiryDate)
    Q_PROPERTY(QVariant issuingAuthority READ qmlIssuingAuthority)
    Q_PROPERTY(QVariant documentUrl READ qmlDocumentUrl)
    Q_PROPERTY(bool isActive MEMBER isActive)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
public:
    QString id;
    LicenseType type = LicenseType::other;
    std::optional<QString> licenseNumber;
    Timestamp issueDate;
    // The only field that isExpired, daysUntilExpiry and urgency compare with the clock; isActive
    // plays no part in them.
    Timestamp expiryDate;
    std::optional<QString> issuingAuthority;
    std::optional<QString> documentUrl;
    // Also the default that fromFirestore passes for the stored flag.
    bool isActive = true;
    Timestamp createdAt;

    QVariantMap toFirestore() const;
    static ReadResult<LicenseModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                  const Clock& clock = Clock::system());

    bool isExpired(const Clock& clock = Clock::system()) const;
    // Whole 24-hour periods until expiry, truncated toward zero; negative once expired.
    qint64 daysUntilExpiry(const Clock& clock = Clock::system()) const;
    // "expired", "critical" (under 30 days), "warning" or "ok" (90 days or more).
    QString urgency(const Clock& clock = Clock::system()) const;

    // Gives the name of this licence's type, not EnumTraits::typeName, which names the enum
    // itself.
    QString typeName() const { return enumName(type); }
    QString typeLabel() const { return enumLabel(type); }
    QString typeEmoji() const { return enumEmoji(type); }
    QVariant qmlLicenseNumber() const { return qmlOptional(licenseNumber); }
    QVariant qmlIssuingAuthority() const { return qmlOptional(issuingAuthority); }
    QVariant qmlDocumentUrl() const { return qmlOptional(documentUrl); }

    friend bool operator==(const LicenseModel&, const LicenseModel&) = default;
};

Q_DECLARE_METATYPE(LicenseModel)
