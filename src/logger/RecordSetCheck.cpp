#include "RecordSetCheck.h"

#include "LoggerAnswers.h"
#include "RecordSetParser.h"

#include <QStringList>

namespace {
QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

bool namesOneOf(const QString& field, const QStringList& names) {
    const QString bare = WithoutBlanks(field);
    for (const QString& name : names)
        if (bare.contains(name))
            return true;
    return false;
}

QString printable(const QString& text) {
    QString out = text.simplified();
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            c = u'.';
    return out;
}
} // namespace

QString RecordSetCheck::headerAsText(const QByteArray& text) {
    return QStringLiteral("\"%1\", \"%2 %3\", \"%4\"")
        .arg(printable(ExtractField(text, 2, 19)), printable(ExtractField(text, 23, 23)),
             printable(ExtractField(text, 47, 8)), printable(ExtractField(text, 57, 17)));
}

RecordSetCheck::Result RecordSetCheck::check(const QByteArray& text, const QString& listedStart,
                                             qsizetype expected) {
    if (text.size() > expected + LoggedRecordBytes)
        return {false, QStringLiteral("%1 bytes arrived where the set has %2, more than the set "
                                      "itself")
                           .arg(text.size())
                           .arg(expected)};
    if (text.size() < RecordSetHeaderBytes)
        return {};

    static const QStringList wirings = {QStringLiteral("1P2W"), QStringLiteral("1P3W"),
                                        QStringLiteral("3P3W2M"), QStringLiteral("3P3W3M"),
                                        QStringLiteral("3P4W")};
    static const QStringList intervals = {QStringLiteral("5Sec"), QStringLiteral("10Sec"),
                                          QStringLiteral("30Sec"), QStringLiteral("1Min"),
                                          QStringLiteral("2Min")};
    bool matches = namesOneOf(ExtractField(text, 2, 19), wirings) &&
                   namesOneOf(ExtractField(text, 57, 17), intervals);
    // "yyyy/mm/dd hh:nn:ss": the header may carry the year with or without its century.
    const QString listed = digitsOf(listedStart);
    if (matches && listed.size() == 14) {
        const QString date = digitsOf(ExtractField(text, 23, 23));
        const QString time = digitsOf(ExtractField(text, 47, 8));
        const QString listedDate = listed.left(8); // yyyymmdd
        const bool dateAgrees = date.size() >= 8 ? date.endsWith(listedDate)
                                                 : date.size() == 6 && date == listedDate.mid(2);
        matches = dateAgrees && time == listed.mid(8);
    }
    if (matches)
        return {};
    return {false, QStringLiteral("the header that arrived reads %1").arg(headerAsText(text))};
}
