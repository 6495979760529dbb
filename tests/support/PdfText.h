#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The text of a printed PDF file as pdftotext (poppler-utils) reads it back.
struct PdfText {
    QStringList pages; // each page's text, laid out as printed ("-layout")

    static PdfText read(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        PdfText text;
        QString all = QString::fromUtf8(p.readAllStandardOutput());
        if (all.endsWith(QLatin1Char('\f')))
            all.chop(1);
        if (!all.isEmpty())
            text.pages = all.split(QLatin1Char('\f'));
        return text;
    }

    // The non-empty lines of a page, each with its runs of blanks made one blank: a proportional
    // font keeps the words of a line, not the exact number of blanks between them.
    QStringList words(int page) const {
        QStringList out;
        for (const QString& line : pages.value(page).split(QLatin1Char('\n'))) {
            const QString simple = line.simplified();
            if (!simple.isEmpty())
                out << simple;
        }
        return out;
    }
    QStringList allWords() const {
        QStringList out;
        for (int p = 0; p < pages.size(); ++p)
            out << words(p);
        return out;
    }
};
