#pragma once
#include "features/menu/models/menu_template.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A template's decorative background behind its children, over the item's whole area: the page
// colour, then dots, circles, leaves or curves by template. The dots and curves come from a
// generator seeded afresh at every paint, so a repaint at one size draws the same picture.
class MenuTemplateBackground : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString templateKey READ templateKey WRITE setTemplateKey NOTIFY templateKeyChanged)
public:
    explicit MenuTemplateBackground(QQuickItem* parent = nullptr);

    QString templateKey() const { return MenuTemplates::key(m_template); }
    void setTemplateKey(const QString& key);

    void paint(QPainter* painter) override;

    static void paintTexture(QPainter& painter, MenuTemplate menuTemplate, const QSizeF& size);

signals:
    void templateKeyChanged();

private:
    MenuTemplate m_template = MenuTemplate::organic;
};
