#pragma once
#include "features/products/providers/products_provider.h"
#include "features/products/screens/catalogue_page_model.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <QtQml/qqmlregistration.h>

class ImageService;
class SnackBarHost;

// The product editor's sheet: a new menu item, or one to edit (`product`). It holds the form's
// texts and choices, the image (an address, or an offline draft with its bytes), builds the
// record and saves it through the products writer, links a draft to the saved item, and
// deletes. An edit writes every key it builds except the stock, so a sale made while the sheet
// was open keeps its decrement. Results that come after the sheet closed are dropped.
class AddProductModalModel : public CataloguePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant product READ productValue WRITE setProduct NOTIFY formChanged)
    Q_PROPERTY(SnackBarHost* pageSnackBar READ pageSnackBar WRITE setPageSnackBar NOTIFY formChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY formChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString submitText READ submitText NOTIFY formChanged)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool showDelete READ showDelete NOTIFY stateChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY formChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)
    Q_PROPERTY(QString price MEMBER m_price NOTIFY formChanged)
    Q_PROPERTY(QString purchasePrice MEMBER m_purchasePrice NOTIFY formChanged)
    Q_PROPERTY(QString subCategory MEMBER m_subCategory NOTIFY formChanged)
    Q_PROPERTY(QString descriptionEn MEMBER m_descriptionEn NOTIFY formChanged)
    Q_PROPERTY(QString descriptionHi MEMBER m_descriptionHi NOTIFY formChanged)
    Q_PROPERTY(QString descriptionTe MEMBER m_descriptionTe NOTIFY formChanged)
    Q_PROPERTY(QString gstRate MEMBER m_gstRate NOTIFY formChanged)
    Q_PROPERTY(QString discount MEMBER m_discount NOTIFY formChanged)
    Q_PROPERTY(bool available MEMBER m_available NOTIFY formChanged)
    Q_PROPERTY(QString category READ category NOTIFY formChanged)
    Q_PROPERTY(QStringList categoryEntries READ categoryEntries NOTIFY categoriesChanged)
    Q_PROPERTY(QString dietaryTag READ dietaryTag WRITE setDietaryTag NOTIFY formChanged)
    Q_PROPERTY(QString spiceLevel READ spiceLevel WRITE setSpiceLevel NOTIFY formChanged)
    Q_PROPERTY(QVariantList dietChoices READ dietChoices CONSTANT)
    Q_PROPERTY(QVariantList spiceChoices READ spiceChoices CONSTANT)
    Q_PROPERTY(QStringList allergenChoices READ allergenChoices CONSTANT)
    Q_PROPERTY(QStringList allergens READ allergens NOTIFY formChanged)
    Q_PROPERTY(ImageState imageState READ imageState NOTIFY stateChanged)
    Q_PROPERTY(QString imageReference READ imageReference NOTIFY stateChanged)
    Q_PROPERTY(QString draftImage READ draftImage NOTIFY stateChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY runningActionsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)
public:
    // What the image box shows.
    enum class ImageState { Uploading, Picture, Draft, Empty };
    Q_ENUM(ImageState)
    // The sheet's writes, as its buttons name them.
    static inline const QString saveAction = QStringLiteral("saveProduct");
    static inline const QString uploadAction = QStringLiteral("uploadImage");

    static inline const QString addNewMarker = QStringLiteral("__add_new__");

    explicit AddProductModalModel(QObject* parent = nullptr);
    AddProductModalModel(const ServiceSet& services, const std::optional<ProductModel>& product, QObject* parent = nullptr);
    ~AddProductModalModel() override;

    QVariant productValue() const;
    void setProduct(const QVariant& product);
    SnackBarHost* pageSnackBar() const { return m_pageSnackBar; }
    void setPageSnackBar(SnackBarHost* host);

    bool isEditing() const { return m_editing.has_value(); }
    QString title() const;
    QString submitText() const;
    bool submitEnabled() const;
    bool showDelete() const { return isEditing() && canDelete(); }

    void setName(const QString& text) { m_name = text; }
    void setPrice(const QString& text) { m_price = text; }
    void setPurchasePrice(const QString& text) { m_purchasePrice = text; }
    void setSubCategory(const QString& text) { m_subCategory = text; }
    void setGstRate(const QString& text) { m_gstRate = text; }
    void setDiscount(const QString& text) { m_discount = text; }
    void setAvailable(bool available) { m_available = available; }
    QString nameError() const { return m_nameError; }

    QString category() const { return m_category.value_or(QString()); }
    // The loaded products' distinct categories in code-unit order, a selected one no product
    // uses, then the add marker.
    QStringList categoryEntries() const;
    // The marker opens the add-category dialog (true) and selects nothing.
    Q_INVOKABLE bool chooseCategory(const QString& entry);
    // The add-category dialog's result; blank selects nothing.
    Q_INVOKABLE void addCategory(const QString& text);

    QString dietaryTag() const;
    void setDietaryTag(const QString& value);
    QString spiceLevel() const;
    void setSpiceLevel(const QString& value);
    // {value, text} rows: "None" (no value) first, then every value with its symbol and label.
    static QVariantList dietChoices();
    static QVariantList spiceChoices();
    static QStringList allergenChoices();
    QStringList allergens() const { return m_allergens; }
    Q_INVOKABLE void setAllergen(const QString& allergen, bool selected);

    ImageState imageState() const;
    QString imageReference() const { return m_imageReference.value_or(QString()); }
    // The draft's bytes as an address the image can show.
    QString draftImage() const;
    QString draftId() const { return m_draftId.value_or(QString()); }
    bool uploading() const { return isRunning(uploadAction); }
    bool saving() const { return isRunning(saveAction); }
    bool isClosed() const { return m_closed; }

    // Tap on the empty box; the re-upload of an image that cannot be shown clears it first.
    Q_INVOKABLE void uploadImage();
    Q_INVOKABLE void reuploadImage();
    // The close button of the image: the draft stays in the queue without an item.
    Q_INVOKABLE void clearImage();
    Q_INVOKABLE void chooseFromLibrary();
    // A library entry: non-empty texts replace the name, category and English description.
    void applyLibraryImage(const QString& name, const QString& category, const QString& description,
                           const QString& imageUrl);

    // The record a save writes.
    ProductModel buildRecord() const;
    Q_INVOKABLE void submit();
    // False, with the denial in amber, without the delete right; the sheet then asks.
    Q_INVOKABLE bool mayDelete();
    Q_INVOKABLE void deleteProduct();
    Q_INVOKABLE void close();

signals:
    void formChanged();
    void stateChanged();
    void categoriesChanged();
    void closedChanged();

private:
    struct UploadOutcome;
    // An offline draft or a time-out comes as an outcome, not as a failure.
    static QCoro::Task<UploadOutcome> uploadOutcome(ImageService& images, std::optional<QString> storeId);

    void attach(const ServiceSet* services) override;
    void fillFrom(const ProductModel& product);
    void startUpload();
    void finishUpload(const UploadOutcome& outcome);
    void closeWith(const QString& text, SnackBarTone tone);
    std::optional<QString> storeId() const;

    std::optional<ProductModel> m_editing;
    QPointer<SnackBarHost> m_pageSnackBar;
    ProviderHandle<ProductsProvider> m_products;
    QString m_name;
    QString m_price;
    QString m_purchasePrice;
    QString m_subCategory;
    QString m_descriptionEn;
    QString m_descriptionHi;
    QString m_descriptionTe;
    QString m_gstRate;
    QString m_discount;
    QString m_barcode;
    std::optional<QString> m_category;
    std::optional<DietaryTag> m_dietaryTag;
    std::optional<SpiceLevel> m_spiceLevel;
    QStringList m_allergens;
    bool m_available = true;
    std::optional<QString> m_imageReference;
    std::optional<QString> m_draftId;
    std::optional<QByteArray> m_draftBytes;
    bool m_closed = false;
    QString m_nameError;
};
