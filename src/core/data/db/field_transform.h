#pragma once
#include <QMetaType>
#include <QVariant>

// A special value placed in a write: the server's time, a field delete, an atomic increment, an
// array union or remove. One type serves the demo engine, the cloud client and the store of
// record, and one resolution (WriteApplier) applies it. AppFieldValue makes it in the form of
// the database in use; an engine refuses one made for the other, so a write map built for one
// cannot slip into the other.
struct FieldTransform
{
    // Kept by number in the cloud client's queue and by the store of record: new kinds go last.
    enum class Kind { ServerTimestamp, Delete, Increment, ArrayUnion, ArrayRemove };
    // The engine a transform was made for.
    enum class Form { Demo, Cloud };

    Kind kind = Kind::ServerTimestamp;
    QVariant operand;   // the amount of an increment, the list of a union or remove
    Form form = Form::Cloud;

    friend bool operator==(const FieldTransform&, const FieldTransform&) = default;
};

Q_DECLARE_METATYPE(FieldTransform)
