/*
 * Maps a payment method to the label, icon and colour of its cart panel tile.
 */
#include "features/billing/models/pos_payment_button_face.h"

PosPaymentButtonFace PosPaymentButtonFace::of(PaymentMethod method)
{
    // Starts from the grey help icon, so unknown, or a value outside the enum, still gets a
    // complete face.
    PosPaymentButtonFace face{enumLabel(method), QStringLiteral("help_outline"), QColor::fromRgba(0xFF9E9E9E)};
    switch (method) {
    case PaymentMethod::cash:
        face.icon = QStringLiteral("payments");
        face.color = QColor::fromRgba(0xFF22C55E);
        break;
    case PaymentMethod::upi:
        face.icon = QStringLiteral("qr_code");
        face.color = QColor::fromRgba(0xFF6366F1);
        break;
    case PaymentMethod::udhar:
        face.icon = QStringLiteral("credit_card");
        face.color = QColor::fromRgba(0xFFEF4444);
        break;
    // With no default label, a compiler can warn when a new method lacks a case.
    case PaymentMethod::unknown:
        break;
    }
    return face;
}
