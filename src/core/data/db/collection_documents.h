#pragma once
#include "core/data/db/timestamp.h"

#include <QString>
#include <QVariantMap>
#include <map>
#include <set>

// A collection's documents held in memory: document id to data, in id order.
using CollectionDocuments = std::map<QString, QVariantMap>;

// A collection's documents whose field holds a moment, by that moment and then by id, how
// many hold a value of another kind (then the order is not the moments' alone) and how many
// hold null (ordered first, and matched by no condition on the field).
struct MomentIndex
{
    std::map<Timestamp, std::set<QString>> byMoment;
    qsizetype otherValues = 0;
    qsizetype nulls = 0;
};
