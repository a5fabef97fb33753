/*
 * Defines a combo and the components it is made of, both as value types readable from QML. The
 * combo owns its components in a list and is saved and loaded as a whole, with each component
 * turned into a nested map. Optional fields, the item list and the dietary tag reach QML through
 * getters, the rest directly.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/catalogue_enums.h"
#include "domain/records/document_reader.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// One component of a combo.
struct ComboItem
{
    // Properties with only a READ getter, such as swapOptions, are read only in QML; the MEMBER
    // ones can be written.
    Q_GADGET
    Q_PROPERTY(QString productId MEMBER productId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 quantity MEMBER quantity)
    Q_PROPERTY(bool isSwappable MEMBER isSwappable)
    Q_PROPERTY(QVariant swapOptions READ qmlSwapOptions)
public:
    QString productId;
    QString name;
    qint64 quantity = 1;
    bool isSwappable = false;
    // Held apart from isSwappable, and nothing here ties the two together, so a swappable
    // component may still have no list.
    std::optional<QStringList> swapOptions;

    QVariantMap toMap() const;
    static ReadResult<ComboItem> fromMap(const QVariantMap& map);
    // Shared by fromMap and by the combo's own read of its item list.
    static ComboItem read(DocumentReader& reader);

    QVariant qmlSwapOptions() const { return qmlOptional(swapOptions); }

    friend bool operator==(const ComboItem&, const ComboItem&) = default;
};

// Several products sold as one cart line at one price; the line's product id is the combo's id.
struct ComboModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QVariant description READ qmlDescription)
    Q_PROPERTY(double price MEMBER price)
    Q_PROPERTY(QVariantList items READ qmlItems)
    Q_PROPERTY(bool isAvailable MEMBER isAvailable)
    Q_PROPERTY(QString dietaryTag READ dietaryTagName)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
public:
    QString id;
    QString name;
    std::optional<QString> description;
    // Price of the whole combo. It is not summed from the components, which carry no price.
    double price = 0;
    QList<ComboItem> items;
    bool isAvailable = true;
    DietaryTag dietaryTag = DietaryTag::none;
    Timestamp createdAt;

    QVariantMap toFirestore() const;
    static ReadResult<ComboModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                const Clock& clock = Clock::system());

    QString dietaryTagName() const { return enumName(dietaryTag); }
    QVariant qmlDescription() const { return qmlOptional(description); }
    QVariantList qmlItems() const { return qmlList(items); }

    friend bool operator==(const ComboModel&, const ComboModel&) = default;
};

// Both types need this to be held in a QVariant.
Q_DECLARE_METATYPE(ComboItem)
Q_DECLARE_METATYPE(ComboModel)
