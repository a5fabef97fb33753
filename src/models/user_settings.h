/*
 * Holds the settings of a store as a value that is complete from the start, since its members have
 * usable defaults. Inside a profile it is stored as a nested map, not as a document with an id or
 * timestamps. For that reason neither toMap nor copyWith deals with a clock.
 */
#pragma once
#include "domain/records/document_reader.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// The application settings kept in the store profile's "settings" map. Only the tax switch,
// the tax rate and the receipt footer drive behaviour; the rest travel through unchanged.
struct UserSettings
{
    Q_GADGET
    Q_PROPERTY(QString language MEMBER language)
    Q_PROPERTY(bool darkMode MEMBER darkMode)
    Q_PROPERTY(bool autoPrint MEMBER autoPrint)
    Q_PROPERTY(bool printPreview MEMBER printPreview)
    Q_PROPERTY(bool soundEnabled MEMBER soundEnabled)
    Q_PROPERTY(bool notificationsEnabled MEMBER notificationsEnabled)
    Q_PROPERTY(bool lowStockAlerts MEMBER lowStockAlerts)
    Q_PROPERTY(bool dailySummary MEMBER dailySummary)
    Q_PROPERTY(QVariant printerAddress READ qmlPrinterAddress)
    Q_PROPERTY(QString billSize MEMBER billSize)
    Q_PROPERTY(bool gstEnabled MEMBER gstEnabled)
    Q_PROPERTY(double taxRate MEMBER taxRate)
    Q_PROPERTY(QString receiptFooter MEMBER receiptFooter)
public:
    // The initialisers double as the fallbacks in read, so a new default also applies to stored
    // maps that lack the key.
    QString language = QStringLiteral("hi");
    bool darkMode = false;
    bool autoPrint = false;
    bool printPreview = true;
    bool soundEnabled = true;
    bool notificationsEnabled = true;
    bool lowStockAlerts = true;
    bool dailySummary = true;
    // The one setting that can be absent; read gives it no fallback.
    std::optional<QString> printerAddress;
    QString billSize = QStringLiteral("58mm");
    bool gstEnabled = true;
    double taxRate = 5.0;
    QString receiptFooter = QStringLiteral("Thank you for shopping!");

    QVariantMap toMap() const;
    static ReadResult<UserSettings> fromMap(const QVariantMap& map);
    // Returns settings even when the reader has met an error, so the result counts only if
    // reader.ok() holds afterwards.
    static UserSettings read(DocumentReader& reader);

    UserSettings copyWith(const QString& newReceiptFooter, double newTaxRate) const;

    QVariant qmlPrinterAddress() const { return qmlOptional(printerAddress); }

    friend bool operator==(const UserSettings&, const UserSettings&) = default;
};

Q_DECLARE_METATYPE(UserSettings)
