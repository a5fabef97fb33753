#pragma once
#include "server/cloud_request.h"

#include <QHash>
#include <QList>

class Clock;
class RemoteStore;
struct GuestFeedbackInput;
struct GuestProduct;
struct GuestReservationInput;

// The guest pages a table's QR code opens, as plain HTML with no credentials: the store's menu
// ("/menu/<store>", "?restaurant=" naming it) with its order form, the dine-in order the form
// posts ("/menu/<store>/order"), the order's status ("/menu/<store>/order/<order>/status") and
// the order lookup by phone ("/order/<store>"), the feedback form ("/rate/<store>", also "/feedback.html?id=<store>") and the reservation
// form ("/reserve/<store>"), each with its post; and "getPublicRestaurantName" and
// "getPublicMenu" among the functions' paths, the store's public details and shown products for
// the app's guest menu.
// The server builds the order from the store's own products: a guest sends ids, quantities,
// the table and notes, never prices. Writes are limited per store.
// The demo menu link ("/menu/demo_restaurant?demo=true") shows the demo seed's menu and stores
// no order.
class GuestPagesEndpoint final : public CloudEndpoint
{
public:
    GuestPagesEndpoint(RemoteStore& store, const Clock& clock, QString functionsRegion);

    static constexpr int writesPerMinute = 30;

    bool serves(const CloudRequest& request) const override;
    QCoro::Task<CloudReply> handle(CloudRequest request) override;
    // The order form is this cloud's own page.
    bool takesPageBodies(const CloudRequest& request) const override;

private:
    QCoro::Task<CloudReply> menu(QString storeId, QString linkName);
    // The store's public face as JSON: its name, logo, hero photo and template, nothing else.
    QCoro::Task<CloudReply> publicDetails(QString storeId);
    // The store's shown products as JSON, each with its id and displayed fields only.
    QCoro::Task<CloudReply> publicMenu(QString storeId);
    QCoro::Task<CloudReply> placeOrder(QString storeId, QByteArray body);
    QCoro::Task<CloudReply> status(QString storeId, QString orderId);
    // "/order/<store>": the phone form and, once posted, the ten newest orders under that phone.
    QCoro::Task<CloudReply> lookup(QString storeId, QByteArray body, bool posted);
    QCoro::Task<QList<GuestProduct>> storeProducts(QString storeId);
    // The form with the values given (the start values, or those a refused post sent) and the
    // message of the refusal above it.
    CloudReply feedbackForm(int status, const QString& storeId, const QString& restaurant,
                            const GuestFeedbackInput& values, const QString& message) const;
    QCoro::Task<CloudReply> submitFeedback(QString storeId, QString restaurant, QByteArray body);
    CloudReply reservationForm(int status, const QString& storeId, const GuestReservationInput& values,
                               const QString& message) const;
    QCoro::Task<CloudReply> submitReservation(QString storeId, QByteArray body);
    bool takeWrite(const QString& storeId);

    RemoteStore& m_store;
    const Clock& m_clock;
    // "/functions/<region>/getPublicRestaurantName", a GET without credentials.
    QString m_detailsPath;
    // "/functions/<region>/getPublicMenu", likewise.
    QString m_menuPath;
    // Each store's recent guest writes, in milliseconds since the epoch.
    QHash<QString, QList<qint64>> m_writes;
};
