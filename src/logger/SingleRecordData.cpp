/*
 * Cuts the meter's single-record answer into texts at fixed byte positions, and maps a quantity to
 * the text that holds it.
 */
#include "SingleRecordData.h"

#include "RecordSetParser.h"

SingleRecordData SingleRecordData::fromAnswer(const QByteArray& a) {
    SingleRecordData d;
    d.WireType = ExtractField(a, 15, 7);
    d.DateTime = ExtractField(a, 38, 8) + QStringLiteral("  ") + ExtractField(a, 47, 8);
    // The three phase blocks lie 69 bytes apart: for k = 1, b = 267, so the voltage is read at
    // 267, the current at 275 and the angle at 328; the totals and I4 follow from byte 405.
    for (int k = 0; k < 3; ++k) {
        const int b = 198 + 69 * k;
        d.Voltage[k] = ExtractField(a, b, 7);
        d.Current[k] = ExtractField(a, b + 8, 7);
        d.P[k] = ExtractField(a, b + 16, 8);
        d.Q[k] = ExtractField(a, b + 25, 8);
        d.S[k] = ExtractField(a, b + 34, 8);
        d.PF[k] = ExtractField(a, b + 43, 9);
        d.Hz[k] = ExtractField(a, b + 53, 7);
        d.Theta[k] = ExtractField(a, b + 61, 7);
    }
    d.Current[3] = ExtractField(a, 405, 7);
    d.P[3] = ExtractField(a, 413, 8);
    d.Q[3] = ExtractField(a, 422, 8);
    d.S[3] = ExtractField(a, 431, 8);
    d.PF[3] = ExtractField(a, 440, 9);
    d.Hz[3] = ExtractField(a, 450, 7);
    d.Theta[3] = ExtractField(a, 458, 7);
    return d;
}

const QString& SingleRecordData::text(const Quantity& quantity) const {
    const auto phase = std::size_t(quantity.page);
    switch (quantity.kind) {
    case QuantityKind::Voltage:
        return Voltage[phase];
    case QuantityKind::Current:
        return Current[phase];
    case QuantityKind::ActivePower:
        return P[phase];
    case QuantityKind::ReactivePower:
        return Q[phase];
    case QuantityKind::ApparentPower:
        return S[phase];
    case QuantityKind::PowerFactor:
        return PF[phase];
    case QuantityKind::Frequency:
        return Hz[phase];
    case QuantityKind::Angle:
        // The angle, and any kind not listed above, read the Theta text after the switch.
        break;
    }
    return Theta[phase];
}
