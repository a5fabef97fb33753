#pragma once
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Hands the root page's Material colours and its case of text to everything its window shows in
// popups. In a plain Qt Quick window a dialog, drawer or menu inherits neither from the page it
// is declared in, so without this it shows the style's own pink and its buttons in capitals.
// The root page holds one: WindowStyle { material: page.Material }.
class WindowStyle : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The root page's Material attached object, whose colours and theme the window takes.
    Q_PROPERTY(QObject* material READ material WRITE setMaterial NOTIFY materialChanged)
public:
    explicit WindowStyle(QQuickItem* parent = nullptr);

    QObject* material() const { return m_material; }
    void setMaterial(QObject* material);

signals:
    void materialChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private slots:
    void handColours();

private:
    void watchWindow();
    void findOverlay();
    void keepCase();

    QPointer<QObject> m_material;
    QPointer<QQuickItem> m_windowContent;
    QPointer<QQuickItem> m_overlay;
    QList<QMetaObject::Connection> m_materialWatch;
};
