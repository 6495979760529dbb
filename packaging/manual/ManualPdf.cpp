// Builds the user manual's PDF from its Markdown chapters with Qt's own text layout:
//   tarnwell_manual_pdf OUTPUT.pdf VERSION DATE CHAPTER.md...
// DATE (yyyy-MM-dd) is the release date of VERSION; the PDF carries it, not the time of the
// build, so that two builds of one version give the same bytes. Pictures are found beside the
// chapters (a missing one fails the build) and drawn no wider than the page; every chapter
// starts on a new page.
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHashSeed>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>

namespace {

void fail(const QString& message) {
    std::fprintf(stderr, "tarnwell_manual_pdf: %s\n", qPrintable(message));
}

// Widest a picture may be, in the document's units (pixels at 96 dpi) of the text column that
// QTextDocument::print leaves between its 2 cm margins on A4.
constexpr double MaxPictureWidth = 600;

// Every picture is read here and handed to the document, which keeps it when printing copies it
// (a copy would look for it from the working directory); pictures wider than the column are
// drawn smaller, keeping their proportions. False when a picture cannot be read.
bool placePictures(QTextDocument& doc, const QString& folder) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QImage picture(folder + QLatin1Char('/') + image.name());
            if (picture.isNull()) {
                fail(QStringLiteral("%1 cannot be read as a picture").arg(image.name()));
                return false;
            }
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            const double width = qMin<double>(picture.width(), MaxPictureWidth);
            image.setWidth(width);
            image.setHeight(width * picture.height() / picture.width());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
    return true;
}

// A chapter (a heading of the first level) starts on a page of its own, the first excepted.
void startChaptersOnNewPages(QTextDocument& doc) {
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1)
            continue;
        if (!first) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
        }
        first = false;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Fonts are written in the order of a hash: with a fixed seed, the same order every run.
    QHashSeed::setDeterministicGlobalSeed();
    // Laid out and drawn without a screen: a build machine has none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 4) {
        fail(QStringLiteral("usage: tarnwell_manual_pdf OUTPUT.pdf VERSION DATE CHAPTER.md..."));
        return 2;
    }
    const QString output = args.at(0);
    const QString version = args.at(1);
    const QDate date = QDate::fromString(args.at(2), Qt::ISODate);
    if (!date.isValid()) {
        fail(QStringLiteral("%1 is no date (yyyy-MM-dd)").arg(args.at(2)));
        return 2;
    }

    QString markdown;
    QString folder;
    for (const QString& chapter : args.mid(3)) {
        QFile file(chapter);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot read %1: %2").arg(chapter, file.errorString()));
            return 1;
        }
        // The chapters lie in one folder, and their pictures are named from there.
        folder = QFileInfo(chapter).absolutePath();
        markdown += QString::fromUtf8(file.readAll()) + QStringLiteral("\n\n");
    }
    markdown.replace(QStringLiteral("@VERSION@"), version);

    QTextDocument doc;
    QFont body(QStringLiteral("Liberation Sans"));
    body.setPointSizeF(10);
    doc.setDefaultFont(body);
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    if (!placePictures(doc, folder))
        return 1;
    startChaptersOnNewPages(doc);

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setTitle(QStringLiteral("Tarnwell %1 user manual").arg(version));
        pdf.setCreator(QStringLiteral("Tarnwell"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
        doc.print(&pdf);
    }
    // The writer stamps the time it ran; the manual carries its release date instead, in the
    // same number of characters, so that no offset in the file moves.
    static const QRegularExpression stamp(QStringLiteral("/CreationDate \\(D:\\d{14}Z\\)"));
    const QString text = QString::fromLatin1(bytes);
    const auto found = stamp.match(text);
    if (!found.hasMatch()) {
        fail(QStringLiteral("the PDF carries no creation date where one was expected"));
        return 1;
    }
    const QByteArray released = QStringLiteral("/CreationDate (D:%1000000Z)")
                                    .arg(date.toString(QStringLiteral("yyyyMMdd")))
                                    .toLatin1();
    bytes.replace(found.capturedStart(), found.capturedLength(), released);

    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(output, out.errorString()));
        return 1;
    }
    return 0;
}
