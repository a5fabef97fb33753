#include "core/data/db/app_field_value.h"

#include "core/data/db/cloud_field_value.h"
#include "core/data/db/demo_field_transform.h"
#include "core/data/db/values.h"

namespace {
QVariant make(const Database& target, CloudFieldValue::Kind kind, const char* demoKind, const QVariant& operand)
{
    if (target.engine()->fieldValueForm() == DatabaseEngine::FieldValueForm::Demo)
        return QVariant::fromValue(DemoFieldTransform{QString::fromLatin1(demoKind), Values::copy(operand)});
    return QVariant::fromValue(CloudFieldValue{kind, Values::copy(operand)});
}
}

QVariant AppFieldValue::serverTimestamp(const Database& target)
{
    return make(target, CloudFieldValue::Kind::ServerTimestamp, "timestamp", {});
}

QVariant AppFieldValue::increment(const Database& target, const QVariant& amount)
{
    return make(target, CloudFieldValue::Kind::Increment, "increment", amount);
}

QVariant AppFieldValue::arrayUnion(const Database& target, const QVariantList& elements)
{
    return make(target, CloudFieldValue::Kind::ArrayUnion, "union", elements);
}

QVariant AppFieldValue::arrayRemove(const Database& target, const QVariantList& elements)
{
    return make(target, CloudFieldValue::Kind::ArrayRemove, "remove", elements);
}

QVariant AppFieldValue::deleteField(const Database& target)
{
    return make(target, CloudFieldValue::Kind::Delete, "delete", {});
}
