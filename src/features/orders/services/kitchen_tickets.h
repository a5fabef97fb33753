#pragma once
#include "models/order_model.h"

#include <QCoroTask>
#include <QList>

// Where order taking sends kitchen order tickets; the kitchen feature prints them.
class KitchenTickets
{
public:
    enum class Outcome {
        printed,
        notSent,   // no kitchen printer is set up for tickets
        failed,    // the printer did not take the ticket
    };

    virtual ~KitchenTickets() = default;

    // "** KOT **" for a new order.
    virtual QCoro::Task<Outcome> printOrderTicket(OrderModel order) = 0;
    // "** ADD KOT **" with only the added lines, under the amended order's ticket number.
    virtual QCoro::Task<Outcome> printAmendmentTicket(OrderModel order, QList<OrderItem> added) = 0;
};
