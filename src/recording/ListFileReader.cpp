#include "ListFileReader.h"

#include <QDir>
#include <QFile>

namespace {

void mapDataList(const QList<QStringView>& f, int n, RecordTable::Row& row) {
    for (int k = 0; k <= RecordTable::LastColumn; ++k)
        row[RecordTable::U1][k] = f[k].toString();
    const QString number = QString::number(n);
    row[RecordTable::U2][0] = row[RecordTable::U3][0] = row[RecordTable::UT][0] = number;
    for (int k = 1; k <= RecordTable::LastColumn; ++k) {
        row[RecordTable::U2][k] = f[8 + k].toString();
        row[RecordTable::U3][k] = f[16 + k].toString();
    }
    for (int k = 1; k < RecordTable::LastColumn; ++k)
        row[RecordTable::UT][k] = f[24 + k].toString();
}

void mapRealTimeList(const QList<QStringView>& f, int n, RecordTable::Row& row) {
    const QString number = QString::number(n);
    for (auto& page : row)
        page[0] = number;
    for (int k = 1; k <= RecordTable::LastColumn; ++k) {
        row[RecordTable::U1][k] = f[k + 2].toString();
        row[RecordTable::U2][k] = f[k + 10].toString();
        row[RecordTable::U3][k] = f[k + 18].toString();
    }
    for (int k = 1; k < RecordTable::LastColumn; ++k)
        row[RecordTable::UT][k] = f[k + 26].toString();
}

} // namespace

int ListFileReader::fieldsNeeded(Kind kind) {
    return kind == Kind::RealTimeList ? 34 : 32;
}

ListFileReader::Result ListFileReader::OpenListFile(const QString& path) {
    Result result;
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("%1 cannot be opened: %2").arg(shownPath, file.errorString());
        return result;
    }

    int lineNumber = 0;
    QString text;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        if (bytes.isEmpty() && file.error() != QFile::NoError) {
            result.error = QStringLiteral("Reading %1 failed at line %2: %3")
                               .arg(shownPath)
                               .arg(lineNumber + 1)
                               .arg(file.errorString());
            result.errorLine = lineNumber + 1;
            return result;
        }
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        text = QString::fromLatin1(bytes);

        switch (lineNumber) {
        case 0:
            if (text == QLatin1String("RealTimeList"))
                result.kind = Kind::RealTimeList;
            break;
        case 1:
            result.table.wireType = text;
            break;
        case 2:
            result.table.dateTime = text;
            break;
        case 3:
            result.table.interval = text;
            break;
        case 4:
        case 5:
            break;
        default: {
            const QList<QStringView> fields = QStringView(text).split(QLatin1Char('\t'));
            if (fields.size() < fieldsNeeded(result.kind)) {
                result.errorLine = lineNumber + 1;
                result.error = QStringLiteral("Line %1 of %2 has %3 fields where %4 are needed; "
                                              "the %5 records before it were read.")
                                   .arg(lineNumber + 1)
                                   .arg(shownPath)
                                   .arg(fields.size())
                                   .arg(fieldsNeeded(result.kind))
                                   .arg(result.table.recordCount());
                return result;
            }
            RecordTable::Row& row = result.table.rows.emplace_back();
            const int n = lineNumber - 5;
            if (result.kind == Kind::RealTimeList)
                mapRealTimeList(fields, n, row);
            else
                mapDataList(fields, n, row);
        }
        }
        ++lineNumber;
    }
    result.ok = true;
    return result;
}
