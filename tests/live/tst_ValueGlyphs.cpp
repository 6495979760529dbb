#include "ValueGlyphs.h"

#include <QPainter>
#include <QTest>

// Values are drawn by copying pictures of their characters. What a user sees must be what the
// general text drawing shows: the same ink at the same places, whatever the characters' ink
// does beyond their advances ("V", "W" and "k" reach past theirs).
class ValueGlyphsTest : public QObject {
    Q_OBJECT
private slots:
    void copiedTextLooksLikeDrawnText_data();
    void copiedTextLooksLikeDrawnText();
    void aCharacterTheFontLacksIsLeftToTheTextLayout();
};

namespace {
QImage paper(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The share of the ink's box whose pixels differ by more than a faint antialiasing step, the ink (darkness) of
// each picture and the box it lies in.
struct Comparison {
    double differing = 0;
    qint64 inkA = 0;
    qint64 inkB = 0;
    QRect boxA;
    QRect boxB;
};
Comparison compare(const QImage& a, const QImage& b) {
    Comparison c;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int ga = qGray(a.pixel(x, y));
            const int gb = qGray(b.pixel(x, y));
            c.inkA += 255 - ga;
            c.inkB += 255 - gb;
            if (ga < 200)
                c.boxA |= QRect(x, y, 1, 1);
            if (gb < 200)
                c.boxB |= QRect(x, y, 1, 1);
            differing += qAbs(ga - gb) > 48;
        }
    }
    c.differing = double(differing) / qMax(1, c.boxA.width() * c.boxA.height());
    return c;
}
} // namespace

void ValueGlyphsTest::copiedTextLooksLikeDrawnText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QColor>("paperColour");
    QTest::addColumn<double>("allowed"); // share of the ink's box that may differ
    QTest::addColumn<QFont::HintingPreference>("hinting");
    const QColor white(Qt::white);
    const auto usual = QFont::PreferDefaultHinting;
    QTest::newRow("a voltage, large") << "230.4 V" << 22 << white << 0.0 << usual;
    QTest::newRow("a negative reactive power") << "-1234.5 kVar" << 13 << white << 0.0 << usual;
    QTest::newRow("a power factor") << "0.920" << 12 << white << 0.0 << usual;
    QTest::newRow("a comma as separator") << "1,5 %" << 14 << white << 0.0 << usual;
    QTest::newRow("on a transparent ground")
        << "230.4 V" << 22 << QColor(Qt::transparent) << 0.0 << usual;
    // Characters then stand at whole pixels.
    QTest::newRow("a font hinted to whole pixels")
        << "-1234.5 kVar" << 13 << white << 0.0 << QFont::PreferFullHinting;
    // Where one character's ink runs into the next, the blending of the two differs a little.
    QTest::newRow("letters whose ink overlaps") << "kVA WkW" << 16 << white << 0.05 << usual;
}

void ValueGlyphsTest::copiedTextLooksLikeDrawnText() {
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(QColor, paperColour);
    QFETCH(double, allowed);
    QFETCH(QFont::HintingPreference, hinting);
    QFont font;
    font.setPointSize(pointSize);
    font.setBold(true);
    font.setHintingPreference(hinting);
    const QColor ink(0x0d, 0x2a, 0x4a);
    const QSize size(400, 60);
    const QPointF pen(10.3, 40);

    QImage drawn = paper(size);
    {
        QPainter p(&drawn);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(pen, text);
    }

    auto glyphs = ValueGlyphs::of(font, ink, paperColour, 1.0);
    ValueGlyphs::Run run;
    qreal width = 0;
    QVERIFY(glyphs->place(text, pen.x(), run, width));
    QCOMPARE(run.size(), text.size());
    QVERIFY(qAbs(width - QFontMetricsF(font).horizontalAdvance(text)) < 0.01);
    QImage copied = paper(size);
    {
        QPainter p(&copied);
        glyphs->draw(p, run, qRound(pen.y()), copied.rect());
    }

    const Comparison c = compare(drawn, copied);
    QVERIFY2(c.inkA > 0, "nothing drawn");
    QVERIFY2(qAbs(c.inkA - c.inkB) < c.inkA / 50,
             qPrintable(QStringLiteral("ink %1 drawn, %2 copied").arg(c.inkA).arg(c.inkB)));
    // The same ink in the same box, pixel for pixel.
    const QRect grown = c.boxA.adjusted(-1, -1, 1, 1);
    QVERIFY2(grown.contains(c.boxB) && c.boxB.adjusted(-1, -1, 1, 1).contains(c.boxA),
             qPrintable(QStringLiteral("ink at %1,%2 %3x%4 drawn, %5,%6 %7x%8 copied")
                            .arg(c.boxA.x()).arg(c.boxA.y()).arg(c.boxA.width())
                            .arg(c.boxA.height()).arg(c.boxB.x()).arg(c.boxB.y())
                            .arg(c.boxB.width()).arg(c.boxB.height())));
    QVERIFY2(c.differing <= allowed, qPrintable(QStringLiteral("%1 of the ink's box differs")
                                                .arg(c.differing)));
}

void ValueGlyphsTest::aCharacterTheFontLacksIsLeftToTheTextLayout() {
    QFont font;
    font.setPointSize(12);
    auto glyphs = ValueGlyphs::of(font, Qt::black, Qt::white, 1.0);
    ValueGlyphs::Run run;
    qreal width = 0;
    // A character of the supplementary private use plane: no font of a desktop has it.
    const QString lacking = QStringLiteral("12.5 ") + QString::fromUcs4(U"\U0010FFFD");
    QVERIFY(!glyphs->place(lacking, 0, run, width));
    QVERIFY(run.isEmpty());
    QVERIFY(glyphs->place(QStringLiteral("12.5 A"), 0, run, width));
}

QTEST_MAIN(ValueGlyphsTest)
#include "tst_ValueGlyphs.moc"
