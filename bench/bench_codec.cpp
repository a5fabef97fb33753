// The document codec on the database benchmarks' bill: encode and decode rates beside the floor,
// the same bill's fields written straight with QCborStreamWriter from a plain struct (and read
// back with QCborStreamReader into it), and beside the codec's first run. Targets: within 2
// times the floor, and at least 4 times the first run's rate.
#include "bench_bill.h"

#include "store/document_codec.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Measures four conversions over the same prepared bills: the codec's encode and decode, and
// writePlain and readPlain as the floor for each. main builds every bill as a document, as a plain
// struct and as the codec's bytes, so one index names the same bill in all three vectors. rate
// times a callback over those indices and print turns the rates into times and ratios. readPlain
// is fed the codec's bytes, not writePlain's, so its key names and value kinds must follow what
// the codec stores.
constexpr QCborTag timestampTag{90001};
// Both the number of prepared bills and the number of calls in a round, so an index passed to the
// work is within the vectors.
constexpr int bills = 1000;
constexpr int rounds = 30;

// The codec's first run on this machine, per bill (the faster end of its runs: encode 3.9 to
// 4.5 us, decode 13.7 to 14.8 us).
constexpr double firstEncodeMicros = 3.9;
constexpr double firstDecodeMicros = 13.7;

// The members stand in the order of the keys in the stored map, and plainBill fills them by
// position, so moving one means changing that initializer too.
struct Line
{
    QString name;
    double price = 0;
    QString productId;
    qint64 quantity = 0;
    QString unit;
};

// The bill's fields, in the order a document keeps its keys.
struct PlainBill
{
    qint64 billNumber = 0;
    qint64 createdAt = 0;
    QString customerName;
    QString customerPhone;
    double discount = 0;
    std::array<Line, 3> items;
    QString notes;
    QString paymentMode;
    QString staffId;
    QString status;
    double subtotal = 0;
    QString tableNumber;
    double tax = 0;
    double total = 0;
};

PlainBill plainBill(int n)
{
    // notes and discount are not set below and keep their defaults, yet writePlain still writes
    // both keys, so the map has the same size for each bill.
    PlainBill bill;
    bill.billNumber = 1000 + n;
    // Each bill is a minute after the one before: bill 5 has number 1005 and lies five minutes
    // after the start.
    bill.createdAt = BenchBill::startMicros + n * BenchBill::minuteMicros;
    bill.customerName = QStringLiteral("Asha Kumar");
    bill.customerPhone = QStringLiteral("9876543210");
    for (int i = 0; i < 3; ++i)
        bill.items[i] = {QStringLiteral("Paneer Tikka"), 240.0, QStringLiteral("p%1").arg(i), qint64(i + 1), QStringLiteral("pcs")};
    bill.paymentMode = QStringLiteral("upi");
    bill.staffId = QStringLiteral("s1");
    bill.status = QStringLiteral("paid");
    // The amounts agree with the lines: quantities 1, 2 and 3 at 240 make 1440, and with the tax
    // of 72 the total is 1512.
    bill.subtotal = 1440.0;
    bill.tableNumber = QStringLiteral("T4");
    bill.tax = 72.0;
    bill.total = 1512.0;
    return bill;
}

QByteArray writePlain(const PlainBill& bill)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    // The length is written ahead of the content, so it must equal the number of key and value
    // pairs appended before endMap. A field added here needs this count raised, and a branch in
    // readPlain.
    writer.startMap(14);
    writer.append(QLatin1StringView("billNumber"));
    writer.append(bill.billNumber);
    writer.append(QLatin1StringView("createdAt"));
    // A tag is a prefix to the item that follows and doesn't count as an element of the map, so it
    // has to come directly before the integer. readPlain steps over it in the same place.
    writer.append(timestampTag);
    writer.append(bill.createdAt);
    writer.append(QLatin1StringView("customerName"));
    writer.append(bill.customerName);
    writer.append(QLatin1StringView("customerPhone"));
    writer.append(bill.customerPhone);
    writer.append(QLatin1StringView("discount"));
    writer.append(bill.discount);
    writer.append(QLatin1StringView("items"));
    // Must match the size of PlainBill::items, since the loop writes one map for each element.
    writer.startArray(3);
    for (const Line& line : bill.items) {
        // Five pairs for each line, again fixed before they are written.
        writer.startMap(5);
        writer.append(QLatin1StringView("name"));
        writer.append(line.name);
        writer.append(QLatin1StringView("price"));
        writer.append(line.price);
        writer.append(QLatin1StringView("productId"));
        writer.append(line.productId);
        writer.append(QLatin1StringView("quantity"));
        writer.append(line.quantity);
        writer.append(QLatin1StringView("unit"));
        writer.append(line.unit);
        writer.endMap();
    }
    writer.endArray();
    writer.append(QLatin1StringView("notes"));
    writer.append(bill.notes);
    writer.append(QLatin1StringView("paymentMode"));
    writer.append(bill.paymentMode);
    writer.append(QLatin1StringView("staffId"));
    writer.append(bill.staffId);
    writer.append(QLatin1StringView("status"));
    writer.append(bill.status);
    writer.append(QLatin1StringView("subtotal"));
    writer.append(bill.subtotal);
    writer.append(QLatin1StringView("tableNumber"));
    writer.append(bill.tableNumber);
    writer.append(QLatin1StringView("tax"));
    writer.append(bill.tax);
    writer.append(QLatin1StringView("total"));
    writer.append(bill.total);
    writer.endMap();
    return bytes;
}

QString readText(QCborStreamReader& reader)
{
    QString text;
    // A CBOR string may come in several chunks. Each Ok result carries one, and the read that
    // reports the end also moves the reader to the next item, so no next() is needed here, unlike
    // in the number readers. An error ends the loop as well, and the text gathered up to then is
    // returned.
    auto chunk = reader.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        text += chunk.data;
        chunk = reader.readString();
    }
    return text;
}

double readReal(QCborStreamReader& reader)
{
    const double value = reader.toDouble();
    reader.next();
    return value;
}

qint64 readInteger(QCborStreamReader& reader)
{
    // Needs an integer as the current item, so a tag in front of it must be skipped by the caller.
    const qint64 value = reader.toInteger();
    reader.next();
    return value;
}

Line readLine(QCborStreamReader& reader)
{
    Line line;
    // hasNext answers for the container the reader is in, so the map has to be entered first. Keys
    // are matched by name and may come in any order, but the last branch takes whatever is left as
    // the unit.
    reader.enterContainer();
    while (reader.hasNext()) {
        const QString key = readText(reader);
        if (key == QLatin1StringView("name"))
            line.name = readText(reader);
        else if (key == QLatin1StringView("price"))
            line.price = readReal(reader);
        else if (key == QLatin1StringView("productId"))
            line.productId = readText(reader);
        else if (key == QLatin1StringView("quantity"))
            line.quantity = readInteger(reader);
        else
            line.unit = readText(reader);
    }
    // Allowed once the map's items are used up, which the loop's end ensures. It places the reader
    // after the map, ready for the next line.
    reader.leaveContainer();
    return line;
}

PlainBill readPlain(const QByteArray& bytes)
{
    PlainBill bill;
    QCborStreamReader reader(bytes);
    reader.enterContainer();
    while (reader.hasNext()) {
        const QString key = readText(reader);
        if (key == QLatin1StringView("billNumber")) {
            bill.billNumber = readInteger(reader);
        } else if (key == QLatin1StringView("createdAt")) {
            reader.next();   // the tag
            bill.createdAt = readInteger(reader);
        } else if (key == QLatin1StringView("items")) {
            // Reads as many maps as the struct has room for, three, which must be the array's
            // whole content before the container can be left.
            reader.enterContainer();
            for (Line& line : bill.items)
                line = readLine(reader);
            reader.leaveContainer();
        } else if (key == QLatin1StringView("discount")) {
            bill.discount = readReal(reader);
        } else if (key == QLatin1StringView("subtotal")) {
            bill.subtotal = readReal(reader);
        } else if (key == QLatin1StringView("tax")) {
            bill.tax = readReal(reader);
        } else if (key == QLatin1StringView("total")) {
            bill.total = readReal(reader);
        } else {
            // The keys still left hold text, so the value is read once, before the key is compared
            // further. That keeps the reader in step whichever branch takes it.
            const QString text = readText(reader);
            if (key == QLatin1StringView("customerName"))
                bill.customerName = text;
            else if (key == QLatin1StringView("customerPhone"))
                bill.customerPhone = text;
            else if (key == QLatin1StringView("notes"))
                bill.notes = text;
            else if (key == QLatin1StringView("paymentMode"))
                bill.paymentMode = text;
            else if (key == QLatin1StringView("staffId"))
                bill.staffId = text;
            else if (key == QLatin1StringView("status"))
                bill.status = text;
            else
                bill.tableNumber = text;
        }
    }
    reader.leaveContainer();
    return bill;
}

// Bills per second over `bills` items, the median of several rounds.
double rate(const std::function<void(int)>& work)
{
    std::vector<double> rates;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < bills; ++n)
            work(n);
        // Nanoseconds become seconds first: 1000 bills in 4 ms give 250,000 bills a second. The
        // call through std::function is inside the time for codec and floor alike.
        rates.push_back(bills / (timer.nsecsElapsed() / 1e9));
    }
    std::sort(rates.begin(), rates.end());
    // With 30 rounds there is no single middle one. Index 15 is the upper of the two middle rates.
    return rates[rates.size() / 2];
}

void print(const char* name, const char* what, double ours, double floor, double firstMicros)
{
    // The rates are inverted to compare times, so the floor's rate goes on top: 250,000 bills/s
    // against a floor of 400,000 is 4 us against 2.5 us, or 1.60 times, which meets the target.
    std::printf("bill %s (%s): codec %.0f bills/s (%.2f us)   floor %.0f bills/s (%.2f us)   %.2f times the floor's time"
                "   target: at most 2.00, %s\n",
                name, what, ours, 1e6 / ours, floor, 1e6 / floor, floor / ours, floor / ours <= 2.0 ? "met" : "MISSED");
    // Here more is better: with a first run of 3.9 us, a codec at 1 us is 3.9 times as fast and
    // still misses the target of 4.
    const double faster = firstMicros / (1e6 / ours);
    std::printf("bill %s: codec %.2f us   first run %.2f us   %.2f times the first run's rate   target: at least 4.00 times"
                " the first run, %s\n",
                name, 1e6 / ours, firstMicros, faster, faster >= 4.0 ? "met" : "MISSED");
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<QVariantMap> documents;
    std::vector<PlainBill> plain;
    std::vector<QByteArray> encoded;
    for (int n = 0; n < bills; ++n) {
        documents.push_back(BenchBill::bill(n));
        plain.push_back(plainBill(n));
        encoded.push_back(DocumentCodec::encode(documents.back()));
    }
    // Equal bytes show that the floor does the same job as the codec. The first bill stands for
    // the rest, and a difference is reported without stopping the run.
    if (writePlain(plain.front()) != encoded.front())
        std::printf("bill: the floor's bytes differ from the codec's\n");

    // Each callback adds something from its result here, and the exit code depends on the sum, so
    // the compiler can't drop the work as unused.
    qsizetype sink = 0;
    const double encode = rate([&](int n) { sink += DocumentCodec::encode(documents[n]).size(); });
    const double encodeFloor = rate([&](int n) { sink += writePlain(plain[n]).size(); });
    const double decode = rate([&](int n) { sink += DocumentCodec::decode(encoded[n], QString()).size(); });
    const double decodeFloor = rate([&](int n) { sink += readPlain(encoded[n]).billNumber; });
    // The cost of making the map itself, which the encode figure leaves out because its documents
    // were built beforehand.
    const double build = rate([&](int n) { sink += BenchBill::bill(n).size(); });
    print("encode", "document to stored bytes; floor: QCborStreamWriter from a plain struct", encode, encodeFloor,
          firstEncodeMicros);
    print("decode", "stored bytes to document; floor: QCborStreamReader into a plain struct", decode, decodeFloor,
          firstDecodeMicros);
    std::printf("bill: building it as a document (QVariantMap) %.0f bills/s (%.2f us)\n", build, 1e6 / build);
    return sink == 0 ? 1 : 0;
}
