/*
 * Builds the special write values: each public method picks a transform kind and an operand, and
 * make wraps both, with the form the target's engine reports, into one QVariant.
 */
#include "core/data/db/app_field_value.h"

#include "core/data/db/field_transform.h"
#include "core/data/db/values.h"

namespace {
// The engine is asked for its form here, so the target must be a valid database. Kinds without an
// operand pass an empty QVariant.
QVariant make(const Database& target, FieldTransform::Kind kind, const QVariant& operand)
{
    return QVariant::fromValue(FieldTransform{kind, Values::copy(operand), target.engine()->fieldValueForm()});
}
}

QVariant AppFieldValue::serverTimestamp(const Database& target)
{
    return make(target, FieldTransform::Kind::ServerTimestamp, {});
}

QVariant AppFieldValue::increment(const Database& target, const QVariant& amount)
{
    return make(target, FieldTransform::Kind::Increment, amount);
}

QVariant AppFieldValue::arrayUnion(const Database& target, const QVariantList& elements)
{
    return make(target, FieldTransform::Kind::ArrayUnion, elements);
}

QVariant AppFieldValue::arrayRemove(const Database& target, const QVariantList& elements)
{
    return make(target, FieldTransform::Kind::ArrayRemove, elements);
}

QVariant AppFieldValue::deleteField(const Database& target)
{
    return make(target, FieldTransform::Kind::Delete, {});
}
