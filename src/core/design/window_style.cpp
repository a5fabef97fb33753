#include "core/design/window_style.h"

#include <QFont>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace {
// What the window's Material takes from the page's, in an order where the theme comes first so
// the colours set after it are not replaced by its defaults.
constexpr const char* handedColours[] = {"theme", "primary", "accent", "foreground", "background"};
}

WindowStyle::WindowStyle(QQuickItem* parent) : QQuickItem(parent) {}

void WindowStyle::setMaterial(QObject* material)
{
    if (m_material == material)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_materialWatch))
        disconnect(connection);
    m_materialWatch.clear();
    m_material = material;
    if (m_material) {
        const QMetaObject* type = m_material->metaObject();
        const QMetaMethod follow = metaObject()->method(metaObject()->indexOfMethod("handColours()"));
        for (const char* name : handedColours) {
            const QMetaProperty property = type->property(type->indexOfProperty(name));
            if (property.hasNotifySignal())
                m_materialWatch.append(connect(m_material, property.notifySignal(), this, follow));
        }
    }
    handColours();
    emit materialChanged();
}

void WindowStyle::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        handColours();
        watchWindow();
    }
}

void WindowStyle::watchWindow()
{
    QQuickItem* content = window() ? window()->contentItem() : nullptr;
    if (content == m_windowContent)
        return;
    if (m_windowContent)
        disconnect(m_windowContent, nullptr, this, nullptr);
    m_windowContent = content;
    // The layer joins the content while it is still being made: it is looked for once that is done.
    if (m_windowContent)
        connect(m_windowContent, &QQuickItem::childrenChanged, this, &WindowStyle::findOverlay, Qt::QueuedConnection);
    findOverlay();
}

// The window makes its popup layer when the first popup needs it, as a child of its content.
void WindowStyle::findOverlay()
{
    QQuickItem* overlay = nullptr;
    if (m_windowContent)
        for (QQuickItem* child : m_windowContent->childItems())
            if (child->inherits("QQuickOverlay"))
                overlay = child;
    if (overlay == m_overlay)
        return;
    if (m_overlay)
        disconnect(m_overlay, nullptr, this, nullptr);
    m_overlay = overlay;
    if (m_overlay)
        connect(m_overlay, &QQuickItem::childrenChanged, this, &WindowStyle::keepCase);
    keepCase();
}

void WindowStyle::handColours()
{
    QQuickWindow* shown = window();
    if (!m_material || !shown)
        return;
    // The window's own Material object, of the type the page's is: popups look it up there.
    QObject* windowMaterial =
        qmlAttachedPropertiesObject(shown, qmlAttachedPropertiesFunction(shown, m_material->metaObject()), true);
    if (!windowMaterial)
        return;
    for (const char* name : handedColours)
        windowMaterial->setProperty(name, m_material->property(name));
}

void WindowStyle::keepCase()
{
    if (!m_overlay)
        return;
    // A shown popup's item stands in the overlay; its font is the popup's.
    for (QQuickItem* popup : m_overlay->childItems()) {
        if (!popup->inherits("QQuickPopupItem"))
            continue;
        // Buttons take the style's capitals unless a font above them asks for the case as written.
        QFont font = popup->property("font").value<QFont>();
        if ((font.resolveMask() & QFont::CapitalizationResolved) && font.capitalization() == QFont::MixedCase)
            continue;
        font.setCapitalization(QFont::MixedCase);
        popup->setProperty("font", font);
    }
}
