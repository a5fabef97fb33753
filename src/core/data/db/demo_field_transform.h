#pragma once
#include <QMetaType>
#include <QString>
#include <QVariant>

// A field transform as the in-memory demo engine understands it: a kind text ("timestamp",
// "delete", "increment", "union", "remove") and its operand. Made by AppFieldValue while the
// write goes to the demo database.
struct DemoFieldTransform
{
    QString kind;
    QVariant operand;

    friend bool operator==(const DemoFieldTransform&, const DemoFieldTransform&) = default;
};

Q_DECLARE_METATYPE(DemoFieldTransform)
