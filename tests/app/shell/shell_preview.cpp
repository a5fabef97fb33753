// Shows the store shell in the demo restaurant, for pictures:
//   shell_preview [--theme light|dark] [--text-scale S] [--location /billing]
//                 [--open drawer|profile|signout|sync|payment|cart|specials|combos|addguest
//                         |checklist|consent|survey|daterange|export|expense|generate
//                         |unlock|orderbill|orderbillgenerate|qrpreview|template|menusettings]
//                 [--menu-template KEY] [--upi-id ID (with a /settings page)]
//                 [--collapsed] [--width W --height H] [--cart N] [--complete]
//                 [--staff] [--staff-detail] [--click NAME,NAME,...]
//                 [--language en|hi|te] [--empty-menu]
// The seed is loaded straight into the demo database; the owner is signed in. The page is shown
// inside the root application, with the theme mode and text scale set through the theme settings.
#include "app/app_context_parts.h"
#include "app/app_redirect_sources.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "app/engine_services.h"
#include "core/design/app_fonts.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/screens/bill_complete_dialog_model.h"
#include "features/onboarding/widgets/nps_survey_dialog_model.h"
#include "features/onboarding/widgets/privacy_consent_dialog_model.h"
#include "features/products/providers/products_provider.h"
#include "features/settings/providers/settings_provider.h"
#include "features/settings/providers/theme_provider.h"
#include "features/staff/services/attendance_service.h"
#include "core/data/demo/local_demo_database.h"
#include "support/database_test_support.h"
#include "router/app_routes.h"
#include "router/router.h"
#include "support/demo_shell_sources.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "core/modules/service_set.h"
#include "core/routing/navigator.h"
#include "features/staff/providers/logged_in_staff_notifier.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QTimer>

int main(int argc, char** argv)
{
    // A widgets application, as the program's own: the dashboard's charts draw with graphics items.
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption theme("theme", "light or dark", "theme", "light");
    QCommandLineOption textScale("text-scale", "the theme's font size scale", "scale", "1.0");
    QCommandLineOption location("location", "the page", "location", "/billing");
    QCommandLineOption open("open", "drawer, profile, signout, sync, payment, cart, specials, combos, addguest, checklist, consent, survey, daterange, export, expense, generate, unlock, orderbill, orderbillgenerate, qrpreview, template or menusettings", "what");
    QCommandLineOption menuTemplate("menu-template", "the demo store's guest menu template", "key");
    QCommandLineOption upiId("upi-id", "the demo store's UPI id (the settings' payment code)", "id");
    QCommandLineOption collapsed("collapsed", "collapse the desktop sidebar");
    QCommandLineOption width("width", "window width", "w", "1280");
    QCommandLineOption height("height", "window height", "h", "800");
    QCommandLineOption cart("cart", "put the first N products into the cart, the second twice", "n", "0");
    QCommandLineOption complete("complete", "show the till's completion dialog on a sample bill");
    QCommandLineOption staff("staff", "sign the first demo staff member in on the device and clock them in");
    QCommandLineOption staffDetail("staff-detail", "hand the first demo staff member to the page (the correction view)");
    QCommandLineOption language("language", "the language the app's localised texts read in", "code", "en");
    QCommandLineOption emptyMenu("empty-menu", "a store without menu items: the demo's are removed");
    QCommandLineOption click("click", "press the items of these object names one after another (the first of each name)",
                             "names");
    parser.addOptions({theme, textScale, location, open, collapsed, width, height, cart, complete, staff, staffDetail, click,
                       menuTemplate, upiId, language, emptyMenu});
    parser.process(app);

    QQuickStyle::setStyle("Material");
    AppFonts::load();
    QFont font("Inter");
    font.setPixelSize(14);
    QApplication::setFont(font);

    MemoryKeyValueStore device;
    // The hosted web app the QR menu links to, from the built-in deployment defaults.
    DeploymentSettings deployment;
    deployment.webAppHost = DeploymentSettings::load({}).webAppHost;
    AppContext context({Clock::system(), device, deployment});
    AppContext::setCurrent(&context);
    std::shared_ptr<LocalDemoDatabase> demo;
    const QString page = parser.value(location);
    if (page.startsWith("/qr-menu") || page.startsWith("/notifications") || page.startsWith("/settings")) {
        // The QR menu, the notifications and the settings workspace read the demo session itself
        // (the settings open to the demo's owner only): the demo as "Try Demo" opens it.
        awaitTask(context.auth().startDemoModeForHotelSelection());
        demo = context.database().demoDatabase();
    } else {
        demo = context.database().beginDemo();
    }
    DemoShellSources sources(*demo, Clock::system().now());
    const auto themeSettings = context.providers().watch<ThemeSettingsNotifier>();
    themeSettings->setDarkMode(parser.value(theme) == "dark");
    themeSettings->setFontSizeScale(parser.value(textScale).toDouble());
    context.providers().watch<SettingsNotifier>()->setLanguage(parser.value(language));
    if (parser.isSet(emptyMenu)) {
        const Database store(demo);
        // Named: the loop would walk the list of a snapshot already gone.
        const QuerySnapshot products = awaitTask(store.collection("users/demo_restaurant/products").get());
        for (const DocumentSnapshot& product : products.docs())
            awaitTask(product.reference().remove());
    }

    // The card follows a signed-in identity's profile: the demo owner's stands in.
    FakeSignedInUser owner;
    if (parser.value(open) == "checklist") {
        owner.uid = QString::fromLatin1(ActiveStoreManager::demoStoreId);
        context.activeStore().setSignedInUserSource(&owner);
    }

    if (parser.isSet(menuTemplate)) {
        const QVariantMap chosen{{"qrMenuTemplate", parser.value(menuTemplate)}};
        awaitTask(Database(demo).doc("users/demo_restaurant").update(chosen));
    }
    if (parser.isSet(upiId)) {
        // Saved as the workspace saves it, so the demo owner's profile carries it.
        FirebaseAuthNotifier::ShopInfo payee;
        payee.upiId = parser.value(upiId);
        awaitTask(context.auth().updateShopInfo(payee));
    }

    const DocumentSnapshot firstStaff = awaitTask(Database(demo).doc("users/demo_restaurant/staff/staff_0001").get());
    const StaffModel member = StaffModel::fromFirestore(firstStaff.id(), firstStaff.data().value_or(QVariantMap())).take();
    if (parser.isSet(staff)) {
        context.services().get<LoggedInStaffNotifier>().login(member);
        // The seed may have clocked them in already; the picture wants them clocked in either way.
        try {
            awaitTask(context.services().get<const AttendanceService>().clockIn(member.id, member.name));
        } catch (const std::exception& refused) {
            qDebug().noquote() << "shell_preview: " << refused.what();
        }
    }

    Router router(AppRoutes::table(), nullptr);
    QVariantMap extra;
    if (parser.isSet(staffDetail))
        extra = {{"staffId", member.id}, {"staffName", member.name}, {"staffEmail", member.email.value_or(QString())},
                 {"staffRole", member.roleLabel()}};
    router.go(parser.value(location), extra.isEmpty() ? QVariant() : QVariant(extra));

    QQuickView view;
    QQmlEngine& engine = *view.engine();
    engine.addImportPath("qrc:/qt/qml");
    context.attachTo(engine);
    auto* services = new EngineServices(engine);
    services->shellSources = &sources;
    // Pages that leave through the app's router (an order's bill on completion) find one.
    services->redirectSources = new AppRedirectSources(context, services);
    // Pages move the preview's router, so a press shows where it leads.
    Navigator::lend(engine, [&router]() -> NavigationTarget* { return &router; });
    if (parser.isSet(collapsed))
        services->sidebarCollapsed = true;

    view.setInitialProperties({{"router", QVariant::fromValue<QObject*>(&router)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl("qrc:/qt/qml/app/NurvApp.qml"));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.setGeometry(0, 0, parser.value(width).toInt(), parser.value(height).toInt());
    view.show();

    const QString what = parser.value(open);
    const auto products = context.providers().watch<ProductsProvider>();
    // The cart is filled once the products have loaded, however long that takes.
    bool filled = false;
    const auto fillCart = [&] {
        if (filled || !products->hasValue())
            return;
        filled = true;
        QList<ProductModel> list = products->value();
        list.removeIf([](const ProductModel& product) { return !product.isAvailable; });
        for (int i = 0; i < std::min<int>(parser.value(cart).toInt(), list.size()); ++i) {
            context.services().get<CartNotifier>().addProduct(list.at(i));
            if (i == 1)
                context.services().get<CartNotifier>().addProduct(list.at(i));
        }
    };
    QObject::connect(products.get(), &ProviderBase::changed, &view, fillCart);
    fillCart();
    const auto openWhat = [&] {
        QQuickItem* shell = view.rootObject()->findChild<QQuickItem*>("storeShell");
        QObject* frame = shell ? shell->property("item").value<QObject*>() : nullptr;
        if (qEnvironmentVariableIsSet("SHELL_PREVIEW_DEBUG"))
            qInfo() << "shell" << shell << (shell ? shell->property("status") : QVariant()) << frame;
        if (!frame)
            return;
        if (qEnvironmentVariableIsSet("SHELL_PREVIEW_DEBUG"))
            qInfo() << "desktop" << frame->property("desktop") << "width" << frame->property("windowWidth")
                    << frame->findChild<QQuickItem*>("webShell")->isVisible()
                    << frame->findChild<QQuickItem*>("webSidebar")->width();
        if (what == "drawer")
            frame->findChild<QObject*>("shellDrawer")->metaObject()->invokeMethod(
                frame->findChild<QObject*>("shellDrawer"), "open");
        else if (what == "profile")
            QMetaObject::invokeMethod(frame, "openProfile");
        else if (what == "signout")
            QMetaObject::invokeMethod(frame, "showLogoutDialog");
        else if (what == "sync")
            QMetaObject::invokeMethod(frame->findChild<QObject*>("syncDetailsSheet"), "open");
        else if (what == "payment" || what == "cart") {
            // The first shown of the till's buttons of that kind.
            const QStringList names = what == "payment" ? QStringList{"payButton", "panelPayButton"}
                                                        : QStringList{"cartBarOpen"};
            for (QQuickItem* item : view.rootObject()->findChildren<QQuickItem*>()) {
                if (names.contains(item->objectName()) && item->isVisible()) {
                    QMetaObject::invokeMethod(item, "clicked");
                    break;
                }
            }
        }
        else if (what == "addguest") {
            // The phone till's add button sits in the payment sheet, so that opens first.
            if (QObject* pay = view.rootObject()->findChild<QObject*>("payButton"))
                QMetaObject::invokeMethod(pay, "clicked");
            QTimer::singleShot(600, &view, [&view] {
                for (QQuickItem* button : view.rootObject()->findChildren<QQuickItem*>("addGuest"))
                    if (button->isVisible())
                        QMetaObject::invokeMethod(button, "clicked");
            });
        }
        else if (what == "consent") {
            if (QObject* dialog = view.rootObject()->findChild<QObject*>("privacyConsentDialog"))
                dialog->property("viewModel").value<PrivacyConsentDialogModel*>()->ask("preview");
        }
        else if (what == "survey") {
            if (QObject* dialog = view.rootObject()->findChild<QObject*>("npsSurveyDialog")) {
                auto* survey = dialog->property("viewModel").value<NpsSurveyDialogModel*>();
                survey->ask("preview");
                survey->toggleChip(9);
            }
        }
        else if (what == "daterange") {
            // No page of this edition opens the range picker yet: one is made over the page.
            auto* component = new QQmlComponent(&engine, &view);
            const QByteArray themeName = parser.value(theme) == "dark" ? "Material.Dark" : "Material.Light";
            component->setData("import QtQuick.Controls.Material\nimport core.widgets\nDateRangePicker { Material.theme: "
                                   + themeName + " }",
                               QUrl("qrc:/preview/RangePreview.qml"));
            QObject* picker = component->create();
            if (!picker)
                return;
            picker->setParent(view.rootObject());
            picker->setProperty("parent", QVariant::fromValue(view.rootObject()));
            const QDate today = QDate::currentDate();
            const QVariantMap initial{{"start", QDateTime(today.addDays(-9), QTime(0, 0))},
                                      {"end", QDateTime(today.addDays(-2), QTime(0, 0))}};
            QMetaObject::invokeMethod(picker, "showCustomDateRangePicker",
                                      Q_ARG(QVariant, QDateTime(QDate(2024, 1, 1), QTime(0, 0))),
                                      Q_ARG(QVariant, initial), Q_ARG(QVariant, QDateTime(today, QTime(23, 59))),
                                      Q_ARG(QVariant, QVariant()));
        }
        else if (what == "export" || what == "expense") {
            // The bill history that opens them is not built yet: each is made over the page.
            auto* component = new QQmlComponent(&engine, &view);
            const QByteArray themeName = parser.value(theme) == "dark" ? "Material.Dark" : "Material.Light";
            const QByteArray type = what == "export" ? "BillExportDialog" : "AddExpensePopup";
            component->setData("import QtQuick.Controls.Material\nimport features.billing\n" + type +
                                   " { Material.theme: " + themeName + " }",
                               QUrl("qrc:/preview/BillHistoryPreview.qml"));
            QObject* dialog = component->create();
            if (!dialog)
                return;
            dialog->setParent(view.rootObject());
            // A popup opens in the window of its visual parent.
            dialog->setProperty("parent", QVariant::fromValue(view.rootObject()));
            QMetaObject::invokeMethod(dialog, what == "export" ? "show" : "open");
        }
        else if (what == "generate") {
            if (QObject* button = view.rootObject()->findChild<QObject*>("generateButton"))
                QMetaObject::invokeMethod(button, "clicked");
        }
        else if (what == "unlock") {
            if (QObject* button = view.rootObject()->findChild<QObject*>("lockButton"))
                QMetaObject::invokeMethod(button, "clicked");
        }
        else if (what == "orderbill" || what == "orderbillgenerate") {
            // An order's bill with the first coupon of the list and a 10 % charge.
            QObject* title = view.rootObject()->findChild<QObject*>("billingTitle");
            QObject* page = title;
            while (page && !page->property("viewModel").isValid())
                page = page->parent();
            QObject* billing = page ? page->property("viewModel").value<QObject*>() : nullptr;
            if (!billing)
                return;
            // A coupon of the demo that holds all day (every fifth is a happy-hour one).
            auto* coupons = billing->property("coupons").value<QAbstractItemModel*>();
            const int idRole = coupons ? coupons->roleNames().key("id", -1) : -1;
            const int textRole = coupons ? coupons->roleNames().key("text", -1) : -1;
            for (int row = 0; coupons && idRole >= 0 && row < coupons->rowCount(); ++row) {
                const QString id = coupons->data(coupons->index(row, 0), idRole).toString();
                const QString text = coupons->data(coupons->index(row, 0), textRole).toString();
                static const QRegularExpression number(QStringLiteral("(\\d+)"));
                const QRegularExpressionMatch found = number.match(text);
                if (!id.isEmpty() && found.hasMatch() && (found.captured(1).toInt() - 1) % 5 != 0) {
                    QMetaObject::invokeMethod(billing, "chooseCoupon", Q_ARG(QString, id));
                    break;
                }
            }
            billing->setProperty("serviceChargePercent", 10);
            if (QObject* charge = view.rootObject()->findChild<QObject*>("serviceChoice"))
                charge->setProperty("currentIndex", 2);
            if (what == "orderbillgenerate")
                QTimer::singleShot(1500, &view, [&view] {
                    if (QObject* button = view.rootObject()->findChild<QObject*>("generateButton"))
                        QMetaObject::invokeMethod(button, "clicked");
                });
        }
        else if (what == "qrpreview" || what == "template" || what == "menusettings") {
            const QString button = what == "qrpreview" ? "qrPreviewButton"
                                   : what == "template" ? "changeTemplateButton" : "menuSettingsButton";
            if (QObject* item = view.rootObject()->findChild<QObject*>(button))
                QMetaObject::invokeMethod(item, "clicked");
        }
        else if (what == "specials" || what == "combos") {
            if (QObject* button = view.rootObject()->findChild<QObject*>(what + "Button"))
                QMetaObject::invokeMethod(button, "clicked");
        }
        if (parser.isSet(complete)) {
            QObject* dialog = view.rootObject()->findChild<QObject*>("billCompleteDialog");
            if (!dialog)
                return;
            BillModel bill;
            bill.id = "preview";
            bill.billNumber = 1042;
            bill.total = 420;
            QMetaObject::invokeMethod(dialog, "show", Q_ARG(QVariant, QVariant::fromValue(bill)),
                                      Q_ARG(QVariant, QString()),
                                      Q_ARG(QVariant, int(BillCompleteDialogModel::Desktop)));
        }
    };
    // What is opened waits for the page to settle on its filled cart.
    QTimer::singleShot(1200, &view, [&] {
        if (filled)
            openWhat();
        else
            QObject::connect(products.get(), &ProviderBase::changed, &view,
                             [&] { QTimer::singleShot(300, &view, openWhat); }, Qt::SingleShotConnection);
    });
    // Presses what the page shows, one item a second once the page has had time to load.
    const QStringList presses = parser.value(click).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < presses.size(); ++i) {
        QTimer::singleShot(3000 + int(i) * 1000, &view, [&view, name = presses.at(i)] {
            // By the items' tree: list delegates and popups have no QObject parent on the page.
            QList<QQuickItem*> pending{view.contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem* item = pending.takeFirst();
                if (item->objectName() == name && item->isVisible()) {
                    // A tab or chip checks itself on a press, before its signal, as a click does.
                    if (item->property("checkable").toBool())
                        QMetaObject::invokeMethod(item, "toggle");
                    QMetaObject::invokeMethod(item, "clicked");
                    return;
                }
                pending.append(item->childItems());
            }
            qWarning().noquote() << "shell_preview: nothing named" << name;
        });
    }
    return app.exec();
}
