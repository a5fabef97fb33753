#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/document_reader.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// Cash put into or taken out of the drawer during a session. The amount is unsigned; the
// direction is isInflow. Its map is also what the register appends by array union, so two
// movements equal in all four keys count as one there.
struct CashMovement
{
    Q_GADGET
    Q_PROPERTY(double amount MEMBER amount)
    Q_PROPERTY(QString reason MEMBER reason)
    Q_PROPERTY(bool isInflow MEMBER isInflow)
    Q_PROPERTY(Timestamp timestamp MEMBER timestamp)
public:
    double amount = 0;
    QString reason;
    bool isInflow = true;
    Timestamp timestamp;

    QVariantMap toMap() const;
    static ReadResult<CashMovement> fromMap(const QVariantMap& map, const Clock& clock = Clock::system());
    static CashMovement read(DocumentReader& reader);

    friend bool operator==(const CashMovement&, const CashMovement&) = default;
};

// One cash-drawer session of a staff member, open while closedAt is unset. The balances are
// computed by the register service and kept here as given.
struct CashRegisterModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString staffId MEMBER staffId)
    Q_PROPERTY(QString staffName MEMBER staffName)
    Q_PROPERTY(Timestamp openedAt MEMBER openedAt)
    Q_PROPERTY(QVariant closedAt READ qmlClosedAt)
    Q_PROPERTY(double openingBalance MEMBER openingBalance)
    Q_PROPERTY(double closingBalance MEMBER closingBalance)
    Q_PROPERTY(double expectedBalance MEMBER expectedBalance)
    Q_PROPERTY(double variance MEMBER variance)
    Q_PROPERTY(QVariantList movements READ qmlMovements)
    Q_PROPERTY(QVariant closedByName READ qmlClosedByName)
    Q_PROPERTY(QVariant notes READ qmlNotes)
public:
    QString id;
    QString staffId;
    QString staffName;
    Timestamp openedAt;
    std::optional<Timestamp> closedAt;
    double openingBalance = 0;
    double closingBalance = 0;
    double expectedBalance = 0;
    // Counted less expected.
    double variance = 0;
    QList<CashMovement> movements;
    std::optional<QString> closedByName;
    std::optional<QString> notes;

    QVariantMap toFirestore() const;
    static ReadResult<CashRegisterModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                       const Clock& clock = Clock::system());

    QVariant qmlClosedAt() const { return qmlOptional(closedAt); }
    QVariantList qmlMovements() const { return qmlList(movements); }
    QVariant qmlClosedByName() const { return qmlOptional(closedByName); }
    QVariant qmlNotes() const { return qmlOptional(notes); }

    friend bool operator==(const CashRegisterModel&, const CashRegisterModel&) = default;
};

Q_DECLARE_METATYPE(CashMovement)
Q_DECLARE_METATYPE(CashRegisterModel)
