/*
 * Turns plain indices into the demo's people, suppliers, addresses and ingredients, with no
 * randomness, so an index gives the same text on every call. Fixed word lists are combined by
 * remainder and quotient: one picks from the first list, the other from the second. The divisors
 * 20, 10, 4, 12 and 25 are list lengths written as literals, so a list and its arithmetic must
 * change together. at() does not wrap, so an index has to stay within the range its function
 * covers.
 */
#include "core/data/demo/seed/seed_names.h"

#include <QStringList>

namespace DemoSeed {
namespace {

const QStringList& customerGivenNames()
{
    // Built on the first call and returned by reference afterwards, as are the lists below.
    static const QStringList names = {
        QStringLiteral("Aarav"), QStringLiteral("Diya"), QStringLiteral("Vihaan"), QStringLiteral("Ananya"),
        QStringLiteral("Arjun"), QStringLiteral("Isha"), QStringLiteral("Kabir"), QStringLiteral("Meera"),
        QStringLiteral("Rohan"), QStringLiteral("Saanvi"), QStringLiteral("Aditya"), QStringLiteral("Kavya"),
        QStringLiteral("Nikhil"), QStringLiteral("Pooja"), QStringLiteral("Rahul"), QStringLiteral("Sneha"),
        QStringLiteral("Varun"), QStringLiteral("Tara"), QStringLiteral("Karthik"), QStringLiteral("Lakshmi")};
    return names;
}

// One given name for each of the kStaff indices, without repeats, which keeps the staff e-mail
// addresses distinct.
const QStringList& staffGivenNames()
{
    static const QStringList names = {
        QStringLiteral("Ravi"), QStringLiteral("Suresh"), QStringLiteral("Priya"), QStringLiteral("Anil"),
        QStringLiteral("Deepa"), QStringLiteral("Mahesh"), QStringLiteral("Kiran"), QStringLiteral("Sunita"),
        QStringLiteral("Venkat"), QStringLiteral("Swathi"), QStringLiteral("Ramesh"), QStringLiteral("Divya"),
        QStringLiteral("Srinivas"), QStringLiteral("Lavanya"), QStringLiteral("Naveen"), QStringLiteral("Bhavana"),
        QStringLiteral("Prakash"), QStringLiteral("Harika"), QStringLiteral("Sandeep"), QStringLiteral("Keerthi"),
        QStringLiteral("Rajesh"), QStringLiteral("Madhavi"), QStringLiteral("Ajay"), QStringLiteral("Sravani"),
        QStringLiteral("Vinod"), QStringLiteral("Padma"), QStringLiteral("Ganesh"), QStringLiteral("Jyothi"),
        QStringLiteral("Mohan"), QStringLiteral("Shalini")};
    return names;
}

const QStringList& familyNames()
{
    static const QStringList names = {
        QStringLiteral("Reddy"), QStringLiteral("Sharma"), QStringLiteral("Rao"), QStringLiteral("Iyer"),
        QStringLiteral("Naidu"), QStringLiteral("Patel"), QStringLiteral("Kumar"), QStringLiteral("Varma"),
        QStringLiteral("Nair"), QStringLiteral("Gupta")};
    return names;
}

const QStringList& vendorWords()
{
    static const QStringList words = {
        QStringLiteral("Deccan"), QStringLiteral("Golconda"), QStringLiteral("Charminar"), QStringLiteral("Krishna"),
        QStringLiteral("Godavari"), QStringLiteral("Nizam"), QStringLiteral("Balaji"), QStringLiteral("Annapurna"),
        QStringLiteral("Kaveri"), QStringLiteral("Tulasi")};
    return words;
}

// The order is fixed by ingredientVendor(), which chooses a trade by its position here.
const QStringList& trades()
{
    static const QStringList names = {QStringLiteral("Fresh Produce"), QStringLiteral("Dairy Foods"),
                                      QStringLiteral("Spice Traders"), QStringLiteral("Grain Merchants")};
    return names;
}

const QStringList& areas()
{
    static const QStringList names = {
        QStringLiteral("Madhapur"), QStringLiteral("Kondapur"), QStringLiteral("Gachibowli"),
        QStringLiteral("Banjara Hills"), QStringLiteral("Jubilee Hills"), QStringLiteral("Begumpet"),
        QStringLiteral("Ameerpet"), QStringLiteral("Kukatpally"), QStringLiteral("Manikonda"),
        QStringLiteral("Hitech City"), QStringLiteral("Miyapur"), QStringLiteral("Somajiguda")};
    return names;
}

// The order carries meaning, because ingredientUnit() and ingredientVendor() test positions:
// grains and pulses at 0 to 5, dairy at 6 to 9, vegetables and fresh herbs at 10 to 20, spices at
// 21 to 24.
const QStringList& baseItems()
{
    static const QStringList names = {
        QStringLiteral("Rice"), QStringLiteral("Urad dal"), QStringLiteral("Toor dal"), QStringLiteral("Chickpeas"),
        QStringLiteral("Wheat flour"), QStringLiteral("Semolina"), QStringLiteral("Paneer"), QStringLiteral("Milk"),
        QStringLiteral("Curd"), QStringLiteral("Ghee"), QStringLiteral("Onion"), QStringLiteral("Tomato"),
        QStringLiteral("Potato"), QStringLiteral("Carrot"), QStringLiteral("Cauliflower"), QStringLiteral("Spinach"),
        QStringLiteral("Peas"), QStringLiteral("Ginger"), QStringLiteral("Garlic"), QStringLiteral("Green chilli"),
        QStringLiteral("Coriander"), QStringLiteral("Cumin"), QStringLiteral("Turmeric"), QStringLiteral("Pepper"),
        QStringLiteral("Cardamom")};
    return names;
}

const QStringList& stores()
{
    static const QStringList names = {QStringLiteral("Kitchen"), QStringLiteral("Pantry"), QStringLiteral("Banquet"),
                                      QStringLiteral("Reserve")};
    return names;
}

}  // namespace

QString ownerName()
{
    return QStringLiteral("Anjali Reddy");
}

QString ownerEmail()
{
    return QStringLiteral("owner@") + mailDomain();
}

QString ownerAddress()
{
    return QStringLiteral("Plot 24, Road No. 12, Banjara Hills, Hyderabad, Telangana 500034");
}

QString mailDomain()
{
    return QStringLiteral("example.com");
}

// Twenty given names times ten family names give customers 0 to 199 a distinct name each. Customer
// 47 has 47 % 20 = 7 and 47 / 20 = 2, so "Meera Rao".
QString customerName(int customer)
{
    return customerGivenNames().at(customer % 20) + QLatin1Char(' ') + familyNames().at(customer / 20);
}

QString staffGivenName(int staff)
{
    return staffGivenNames().at(staff);
}

QString familyName(int index)
{
    return familyNames().at(index);
}

// The family name repeats every ten staff while the given name does not: staff 13 is "Lavanya
// Iyer", from given name 13 and family name 3.
QString staffName(int staff)
{
    return staffGivenName(staff) + QLatin1Char(' ') + familyName(staff % 10);
}

QString staffEmail(int staff)
{
    return staffGivenName(staff).toLower() + QLatin1Char('.') + familyName(staff % 10).toLower() + QLatin1Char('@')
        + mailDomain();
}

QString role(int staff)
{
    static const QStringList roles = {QStringLiteral("waiter"), QStringLiteral("chef"), QStringLiteral("manager"),
                                      QStringLiteral("cashier")};
    return roles.at(staff % 4);
}

// Raises the first letter alone and leaves the rest as it is; an empty name stays empty.
QString roleLabel(const QString& roleName)
{
    return roleName.left(1).toUpper() + roleName.mid(1);
}

// Four trades share each vendor word, which covers vendors 0 to 39. Vendor 13 has 13 / 4 = 3 and
// 13 % 4 = 1, so "Krishna Dairy Foods".
QString vendorName(int vendor)
{
    return vendorWords().at(vendor / 4) + QLatin1Char(' ') + trades().at(vendor % 4);
}

QString area(int index)
{
    return areas().at(index % 12);
}

// The 25 base items repeat once for each of the four stores, so the range is 0 to 99. Ingredient
// 57 is item 7 in store 2, "Milk - Banquet".
QString ingredientName(int ingredient)
{
    return baseItems().at(ingredient % 25) + QStringLiteral(" - ") + stores().at(ingredient / 25);
}

QString ingredientUnit(int ingredient)
{
    const int base = ingredient % 25;
    // Positions 7 and 9 of baseItems() are milk and ghee.
    return base == 7 || base == 9 ? QStringLiteral("liter") : QStringLiteral("kg");
}

// Builds a vendor index that vendorName() splits again into word and trade, so an ingredient is
// supplied by a vendor of the matching trade. Ingredient 57 has base 7 and store 2: (7 + 6) % 10 =
// 3 and trade 1 give 3 * 4 + 1 = 13, a dairy vendor. The factor 3 moves the same item to a
// different vendor in each store.
int ingredientVendor(int ingredient)
{
    const int base = ingredient % 25;
    const int store = ingredient / 25;
    const int trade = base <= 5 ? 3 : base <= 9 ? 1 : base <= 20 ? 0 : 2;
    return ((base + 3 * store) % 10) * 4 + trade;
}

// Depends on the base item alone, so the price is equal in all four stores, from 30 for rice to
// 222 for cardamom.
double ingredientCost(int ingredient)
{
    return 30.0 + 8.0 * (ingredient % 25);
}

}  // namespace DemoSeed
