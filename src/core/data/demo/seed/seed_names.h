#pragma once
#include <QString>

// The names and numbers of the demo's people and suppliers, each derived from its index.
namespace DemoSeed {

// The demo owner, who also appears as the owner's member record, the owner's attendance and
// the store e-mail of support tickets.
QString ownerName();
QString ownerEmail();
QString ownerAddress();

// The reserved example domain of every demo e-mail address (it cannot receive mail).
QString mailDomain();

QString customerName(int customer);
QString staffGivenName(int staff);
QString familyName(int index);
QString staffName(int staff);
QString staffEmail(int staff);
// "waiter", "chef", "manager", "cashier" by staff index mod 4.
QString role(int staff);
// The display label of a staff role name ("Waiter", "Chef", ...).
QString roleLabel(const QString& roleName);
QString vendorName(int vendor);

// The twelve Hyderabad areas of vendor and customer addresses.
QString area(int index);

QString ingredientName(int ingredient);
QString ingredientUnit(int ingredient);
int ingredientVendor(int ingredient);
double ingredientCost(int ingredient);

}  // namespace DemoSeed
