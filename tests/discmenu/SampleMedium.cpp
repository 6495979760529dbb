// Draws the pictures and documents of a sample install medium into a folder:
//   dm_sample_medium <medium folder>
// scripts/sample-medium adds the stand-in installers and the menu program.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextStream>
#include <cmath>

namespace {

// Deep, Teal and Mint colour the gradients and the secondary text; PhaseColours gives each of the
// three waves its own colour.
const QColor Deep(18, 52, 64);
const QColor Teal(40, 120, 130);
const QColor Mint(100, 200, 200);
const QColor PhaseColours[] = {QColor(230, 90, 70), QColor(240, 200, 60), QColor(90, 170, 240)};

// The meter as seen from the front: a case, its display with three phase waves, two rows of keys.
void drawMeter(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Every size is a share of the box, so the same drawing serves the 160 × 230 background meter
    // and the 36 × 44 icon; at a width of 160 the corner radius is 19.2.
    const qreal r = box.width() * 0.12;
    p.setPen(QPen(QColor(10, 30, 36), box.width() * 0.03));
    p.setBrush(QColor(235, 200, 60));
    p.drawRoundedRect(box, r, r);
    // Insets of 14% on each side leave 72%, which centres the display across the case.
    const QRectF screen(box.x() + box.width() * 0.14, box.y() + box.height() * 0.12,
                        box.width() * 0.72, box.height() * 0.42);
    p.setBrush(QColor(20, 40, 44));
    p.drawRoundedRect(screen, r / 3, r / 3);
    for (int phase = 0; phase < 3; ++phase) {
        QPainterPath wave;
        // 41 points run t from 0 to 1; t × 4π gives two periods, and each phase is shifted by a
        // third of a turn, 2π/3.
        for (int i = 0; i <= 40; ++i) {
            const qreal t = i / 40.0;
            const qreal y = screen.center().y() -
                            std::sin(t * 4 * M_PI + phase * 2 * M_PI / 3) * screen.height() * 0.32;
            // x runs from 6% to 94% of the display's width, and the amplitude is 32% of its height
            // about the middle.
            const QPointF at(screen.x() + screen.width() * (0.06 + 0.88 * t), y);
            if (i == 0)
                wave.moveTo(at);
            else
                wave.lineTo(at);
        }
        // The pen is kept at least 1 wide: on the icon, 0.025 × 36 = 0.9.
        p.setPen(QPen(PhaseColours[phase], qMax<qreal>(1, box.width() * 0.025)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 70, 76));
    // Keys are sized from the width alone; four columns step by 19% from 16%, so the last spans
    // 73% to 86%, and the two rows sit at 64% and 79% of the height.
    const qreal key = box.width() * 0.13;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            p.drawRoundedRect(QRectF(box.x() + box.width() * (0.16 + col * 0.19),
                                     box.y() + box.height() * (0.64 + row * 0.15), key, key * 0.7),
                              key / 4, key / 4);
        }
    }
    // save and restore keep the caller's pen, brush and render hints.
    p.restore();
}

QImage backgroundPicture() {
    // RGB32 has no alpha, and the picture is saved as JPEG.
    QImage image(508, 425, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, Deep);
    sky.setColorAt(1, Teal);
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    // Six rings round (430, 90), with radii from 40 to 210 in steps of 34, in white at alpha 40.
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPointF(430, 90), 40.0 + i * 34, 40.0 + i * 34);
    drawMeter(p, QRectF(300, 80, 160, 230));
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Liberation Sans"), 30, QFont::Bold);
    p.setFont(title);
    p.drawText(QRectF(40, 110, 260, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tarnwell"));
    QFont line(QStringLiteral("Liberation Sans"), 12);
    p.setFont(line);
    p.setPen(Mint);
    p.drawText(QRectF(40, 170, 260, 80), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Companion software for the portable three-phase power meter"));
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(QRectF(40, 250, 260, 40), Qt::AlignLeft, QStringLiteral("Sample install medium"));
    return image;
}

QImage driverPicture() {
    QImage image(305, 169, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient band(0, 0, image.width(), 0);
    band.setColorAt(0, Teal);
    band.setColorAt(1, Deep);
    p.fillRect(image.rect(), band);
    p.setRenderHint(QPainter::Antialiasing);
    // A USB plug on its cable.
    p.setPen(QPen(QColor(220, 230, 232), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 60), QPointF(70, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 230, 232));
    p.drawRoundedRect(QRectF(68, 42, 44, 36), 5, 5);
    p.setBrush(QColor(150, 160, 164));
    p.drawRect(QRectF(112, 48, 22, 24));
    p.setBrush(Deep);
    p.drawRect(QRectF(118, 53, 6, 5));
    p.drawRect(QRectF(118, 62, 6, 5));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 16, QFont::Bold));
    p.drawText(QRectF(150, 30, 150, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("USB Driver"));
    p.setPen(Mint);
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    p.drawText(QRectF(150, 60, 150, 40), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Choose your operating system"));
    return image;
}

QImage productIcon() {
    // ARGB filled with transparent keeps the corners around the rounded case clear in the icon.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The 36 × 44 box is centred in the 48 px square, with 6 px at each side and 2 px above and
    // below.
    drawMeter(p, QRectF(6, 2, 36, 44));
    return image;
}

bool writeDocument(const QString& path, const QString& title, const QStringList& lines) {
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Tarnwell sample medium"));
    QPainter p;
    // If begin fails, the call ends before anything is drawn.
    if (!p.begin(&pdf))
        return false;
    // Coordinates are in the writer's device units, so multiples of its resolution give inch
    // measures: a one-inch margin, the title at 1.2 in, and lines from 1.8 in every 0.3 in.
    const qreal dpi = pdf.resolution();
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 20, QFont::Bold));
    p.drawText(QPointF(dpi, dpi * 1.2), title);
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 11));
    qreal y = dpi * 1.8;
    for (const QString& line : lines) {
        p.drawText(QPointF(dpi, y), line);
        y += dpi * 0.3;
    }
    return p.end();
}

} // namespace

int main(int argc, char** argv) {
    // The QGuiApplication exists before any painting, as QPainter text and QPdfWriter need one.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: dm_sample_medium <medium folder>\n";
        return 2;
    }
    const QDir medium(QString::fromLocal8Bit(argv[1]));
    for (const char* sub : {"picture", "Protocol", "help"})
        medium.mkpath(QString::fromLatin1(sub));
    const QStringList stand = {QStringLiteral("This is a stand-in document of the sample medium."),
                               QStringLiteral("It shows that the menu opens it with the desktop's "
                                              "document viewer.")};
    // The && chain stops at the first write that fails, leaving the later files unwritten, and the
    // program then exits with 1.
    const bool ok =
        backgroundPicture().save(medium.filePath(QStringLiteral("picture/backimg.jpg")), "JPG",
                                 90) &&
        driverPicture().save(medium.filePath(QStringLiteral("picture/driver.jpg")), "JPG", 90) &&
        productIcon().save(medium.filePath(QStringLiteral("picture/setup.ico")), "ICO") &&
        writeDocument(medium.filePath(QStringLiteral("Protocol/protocol.pdf")),
                      QStringLiteral("Meter protocol (sample)"), stand) &&
        writeDocument(medium.filePath(QStringLiteral("help/Manual.pdf")),
                      QStringLiteral("Tarnwell user manual (sample)"), stand);
    if (!ok) {
        err << "dm_sample_medium: cannot write into " << medium.path() << '\n';
        return 1;
    }
    return 0;
}
