#pragma once
#include <QElapsedTimer>
#include <functional>
#include <optional>
#include <QFont>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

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

// The first visible item of that name, where hidden ones share it (a list's row kinds).
inline QQuickItem* shownIn(QQuickItem* item, const QString& name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = shownIn(child, name))
            return found;
    return nullptr;
}

// The shown buttons with a text whose font `misdrawn` finds wrong, as "objectName:text".
inline QStringList shownButtonsWhose(QQuickItem* item, const std::function<bool(const QFont&)>& misdrawn)
{
    QStringList found;
    if (!item->isVisible())
        return found;
    if (item->inherits("QQuickAbstractButton") && !item->property("text").toString().isEmpty()
        && misdrawn(item->property("font").value<QFont>()))
        found << item->objectName() + QLatin1Char(':') + item->property("text").toString();
    for (QQuickItem* child : item->childItems())
        found << shownButtonsWhose(child, misdrawn);
    return found;
}

// The shown buttons whose own text is drawn in the icon font: the Material style prints a
// button's text in capitals, and the font's ligatures are lower case, so such a button reads
// "MENU" instead of showing its glyph. Icons go into a button as an AppIcon content item.
inline QStringList buttonsSpellingIcons(QQuickItem* item)
{
    return shownButtonsWhose(item, [](const QFont& font) {
        return font.families().value(0, font.family()) == QLatin1String("Material Icons");
    });
}

// The shown buttons that print their text in another case than written (the Material style
// prints a button's text in capitals unless its screen or the button keeps the case).
inline QStringList buttonsChangingCase(QQuickItem* item)
{
    return shownButtonsWhose(item, [](const QFont& font) { return font.capitalization() != QFont::MixedCase; });
}

inline QQuickItem* findItem(QQuickView* view, const QString& name)
{
    return findIn(view->contentItem(), name);
}

// The first item at or below `item` that `matches`, itself and all above it on show: a hidden
// copy (a collapsed sidebar's, a list's parked delegate) is passed over.
template <typename Match>
QQuickItem* visibleMatch(QQuickItem* item, const Match& matches)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (matches(item))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = visibleMatch(child, matches))
            return found;
    return nullptr;
}

inline QQuickItem* visibleNamed(QQuickItem* item, const QString& name)
{
    return visibleMatch(item, [&](QQuickItem* candidate) { return candidate->objectName() == name; });
}

// The first item of that name on show, once there is one; none after 20 seconds without it.
inline QQuickItem* firstShown(QQuickView* view, const QString& name)
{
    QQuickItem* item = nullptr;
    QTest::qWaitFor([&] { return (item = visibleNamed(view->contentItem(), name)) != nullptr; }, 20000);
    return item;
}

// The count on the shown bell's badge; empty without a badge.
inline QString bellBadge(QQuickView* view)
{
    QQuickItem* badge = visibleNamed(visibleNamed(view->contentItem(), QStringLiteral("notificationBell")),
                                     QStringLiteral("bellBadgeText"));
    return badge ? badge->property("text").toString() : QString();
}

// The item once it is there and visible; none after 20 seconds without it.
inline QQuickItem* shownItem(QQuickView* view, const QString& name)
{
    QQuickItem* item = nullptr;
    const bool visible = QTest::qWaitFor([&] {
        item = findItem(view, name);
        return item && item->isVisible();
    }, 20000);
    return visible ? item : nullptr;
}

// The sidebar's core entry whose label reads `label`.
inline QQuickItem* sidebarEntry(QQuickView* view, const QString& label)
{
    for (int i = 0; i < 12; ++i) {
        QQuickItem* item = findItem(view, QStringLiteral("sidebarCore%1").arg(i));
        if (item && item->property("label").toString() == label)
            return item;
    }
    return nullptr;
}

// The item's middle once it has lain inside the window without moving for a moment (a page
// sliding in has arrived: on a slow machine the slide's frames are far apart, so two looks in a
// row can see it standing mid-way); none when it never does.
inline std::optional<QPoint> settledMiddle(QQuickView* view, QQuickItem* item)
{
    const auto middleOf = [&] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
    const auto inWindow = [&](QPointF point) {
        return point.x() >= 0 && point.y() >= 0 && point.x() < view->width() && point.y() < view->height();
    };
    QPointF middle = middleOf();
    QElapsedTimer unmoved;
    unmoved.start();
    const bool settled = QTest::qWaitFor([&] {
        const QPointF now = middleOf();
        if (now != middle || !inWindow(now)) {
            middle = now;
            unmoved.restart();
            return false;
        }
        return unmoved.elapsed() >= 250;
    }, 20000);
    if (!settled)
        return std::nullopt;
    return middle.toPoint();
}

// A press of the mouse on the item's middle, as a user's, once it has settled in the window;
// false when it never does.
inline bool pressShown(QQuickView* view, QQuickItem* item)
{
    if (!item)
        return false;
    const std::optional<QPoint> middle = settledMiddle(view, item);
    if (!middle)
        return false;
    QTest::mouseClick(view, Qt::LeftButton, {}, *middle);
    return true;
}

inline bool pressItem(QQuickView* view, const QString& name)
{
    return pressShown(view, shownItem(view, name));
}

// Scrolls the nearest flickable above the item so that the item's middle stands in its view.
inline void scrollIntoView(QQuickItem* item)
{
    for (QQuickItem* up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable"))
            continue;
        auto* content = up->property("contentItem").value<QQuickItem*>();
        const qreal middle = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
        const qreal last = qMax(0.0, up->property("contentHeight").toReal() - up->height());
        up->setProperty("contentY", qBound(0.0, middle - up->height() / 2, last));
        return;
    }
}

// The named field pressed, its text selected and `text` typed over it, as a user's keys would.
inline bool typeInto(QQuickView* view, const QString& name, const QString& text)
{
    QQuickItem* field = shownItem(view, name);
    scrollIntoView(field);
    if (!pressShown(view, field))
        return false;
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::keyClick(view, c.toLatin1());
    return true;
}

// The view-model of the nearest item at or above `item` whose "viewModel" is a `Model`.
template <typename Model>
Model* viewModelAbove(QQuickItem* item)
{
    for (QQuickItem* up = item; up; up = up->parentItem())
        if (auto* model = up->property("viewModel").value<Model*>())
            return model;
    return nullptr;
}

// Run under the picture tool with SHOT_AT set to a step's name, a road stops there a while.
inline void lingerForPicture(const char* step)
{
    if (qgetenv("SHOT_AT") == step)
        QTest::qWait(60000);
}
