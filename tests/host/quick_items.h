#pragma once
#include <QQuickItem>
#include <QQuickView>

// By the visual tree: a repeater's or a view's items are not its QObject children.
inline QQuickItem* findIn(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findIn(child, name))
            return found;
    return nullptr;
}

inline QQuickItem* findItem(QQuickView* view, const QString& name)
{
    return findIn(view->contentItem(), name);
}
