#pragma once
#include "core/data/db/field_path.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class DocumentSnapshot;

enum class FilterOperator {
    IsEqualTo,
    IsNotEqualTo,
    IsLessThan,
    IsLessThanOrEqualTo,
    IsGreaterThan,
    IsGreaterThanOrEqualTo,
    WhereIn,
};

struct FieldFilter
{
    FieldPath field;
    FilterOperator op = FilterOperator::IsEqualTo;
    QVariant operand;   // a list for WhereIn
};

struct FieldOrdering
{
    FieldPath field;
    bool descending = false;
};

// Everything a query says, as the engines read it. Collection queries name the collection
// path; group queries the collection id, matched at any depth.
struct QuerySpec
{
    QString path;          // collection path, or the collection id of a group query
    bool group = false;
    QList<FieldFilter> filters;
    QList<FieldOrdering> orderings;
    std::optional<int> limit;
    std::shared_ptr<const DocumentSnapshot> startAfter;
};

// Where a read may be served from; engines without a cache or a server serve every read the
// same way.
enum class Source { Default, Server, Cache };
