#pragma once
#include <QMetaType>
#include <QVariant>

// A field transform in the cloud database's own form, resolved by the cloud engine and its
// store of record. Made by AppFieldValue while the write goes to the cloud database; the demo
// engine refuses it, so a write map built for one engine cannot slip into the other.
struct CloudFieldValue
{
    enum class Kind { ServerTimestamp, Delete, Increment, ArrayUnion, ArrayRemove };

    Kind kind = Kind::ServerTimestamp;
    QVariant operand;   // the amount of an increment, the list of a union or remove

    friend bool operator==(const CloudFieldValue&, const CloudFieldValue&) = default;
};

Q_DECLARE_METATYPE(CloudFieldValue)
