#pragma once

#include "Quantities.h"

#include <QByteArray>
#include <QString>
#include <array>

// One single record of the meter as its answer to "F" 3 holds it: texts exactly as cut out,
// blanks kept. Index 3 of the current is the neutral current I4; index 3 of the powers, power
// factor, frequency and angle is the total.
struct SingleRecordData {
    QString WireType;
    QString DateTime; // date, two blanks, time
    std::array<QString, 3> Voltage;
    std::array<QString, 4> Current;
    std::array<QString, 4> P;
    std::array<QString, 4> Q;
    std::array<QString, 4> S;
    std::array<QString, 4> PF;
    std::array<QString, 4> Hz;
    std::array<QString, 4> Theta;

    // The fields of an answer; those past its end come out empty.
    static SingleRecordData fromAnswer(const QByteArray& answer);
    // The text the record holds for a quantity: its kind picks the field, its page the phase (the
    // totals' page, index 3).
    const QString& text(const Quantity& quantity) const;
    // Bytes the fields reach up to.
    static constexpr int AnswerBytes = 464;
};
