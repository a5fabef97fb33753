#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ImageLibraryRequests;
class ProductEditorRequests;

// What a menu page lays over itself when asked: the product editor and the image library.
// Only the page shown (`active`) answers, so a page left beneath another opens nothing.
class ProductSheetsModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* editorRequests READ editorRequests NOTIFY attached)
    Q_PROPERTY(QObject* libraryRequests READ libraryRequests NOTIFY attached)
public:
    explicit ProductSheetsModel(QObject* parent = nullptr);

    QObject* editorRequests() const;
    QObject* libraryRequests() const;

    // The library dialog's answer to a choice: an AdminImageModel, or nothing when it closed.
    Q_INVOKABLE void answerLibrary(const QVariant& entry);

signals:
    void attached();

private:
    void attach(const ServiceSet* services) override;

    QPointer<ProductEditorRequests> m_editor;
    QPointer<ImageLibraryRequests> m_library;
};
