#include "NumEdit.h"

#include "DisplayRules.h"
#include "GraphRules.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace {
// Wide enough for any meter quantity and record count, small enough that the field's size hint
// stays reasonable.
constexpr double Limit = 1e12;
constexpr int PlainDecimals = 6;

int decimalsOf(const QString& format) {
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(format.size() - point - 1);
}
} // namespace

NumEdit::NumEdit(QWidget* parent) : QDoubleSpinBox(parent) {
    setRange(-Limit, Limit);
    setDecimals(PlainDecimals);
    setKeyboardTracking(false);
    setAccelerated(true);
}

void NumEdit::setDisplayFormat(const QString& format) {
    format_ = format;
    setDecimals(format.isEmpty() ? PlainDecimals : decimalsOf(format));
    // Redraw the text in the new format.
    lineEdit()->setText(textFromValue(value()));
}

void NumEdit::setMarked(bool marked, const QString& why) {
    if (marked == marked_ && toolTip() == why)
        return;
    marked_ = marked;
    setStyleSheet(marked ? QStringLiteral("QDoubleSpinBox { background: rgb(255, 215, 215); }")
                         : QString());
    setToolTip(marked ? why : QString());
    setAccessibleDescription(marked ? why : QString());
}

QString NumEdit::textFromValue(double value) const {
    if (format_.isEmpty())
        return GraphRules::plainNumber(value, locale());
    return GraphRules::valueText(value, decimals(), locale());
}

namespace {
// The text as a C number. A comma and a point both stand for the decimal separator, whatever the
// locale's: the fields never group digits, and "235,5" typed on a keyboard whose decimal key
// gives a point must not become 2355.
QString plainNumber(const QString& text, const QLocale& locale) {
    QString plain = text.trimmed();
    plain.replace(DisplayRules::decimalSeparator(locale), QLatin1Char('.'));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    return plain;
}
} // namespace

double NumEdit::valueFromText(const QString& text) const {
    return plainNumber(text, locale()).toDouble();
}

QValidator::State NumEdit::validate(QString& text, int&) const {
    const QString plain = plainNumber(text, locale());
    static const QRegularExpression shape(QStringLiteral("^[+-]?\\d*\\.?\\d*$"));
    if (!shape.match(plain).hasMatch())
        return QValidator::Invalid;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok)
        return QValidator::Intermediate; // "", "-", "."
    if (v < minimum() || v > maximum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

void NumEdit::fixup(QString& text) const {
    text = textFromValue(value());
}
