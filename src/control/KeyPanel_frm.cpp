#include "KeyPanel_frm.h"

#include "ControlLog.h"
#include "KeyIcons.h"
#include "KeyTable.h"
#include "MeterCommands.h"
#include "Session.h"
#include "Twips.h"
#include "WaitingSign.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
QRect twipRect(int left, int top, int width, int height) {
    return QRect(Twips::px(left), Twips::px(top), Twips::px(width), Twips::px(height));
}

// The decorative ellipses behind the key groups (left, top, width, height in twips).
constexpr int ShapeTwips[9][4] = {
    {45, 150, 4230, 675},     // top row
    {40, 765, 1015, 890},     // MAX and ExitMAX
    {1230, 870, 1875, 1755},  // arrow keys around ENTER
    {3280, 870, 1015, 675},   // theta/PF
    {40, 1950, 1015, 675},    // THD
    {3280, 1950, 1015, 675},  // I4/Hz
    {40, 2790, 4240, 675},    // SET START STOP TIME
    {40, 3510, 2100, 1720},   // MEMORY and the power keys
    {2080, 3510, 2200, 1720}, // ENERGY, MAG, READ, LOCK
};

class KeyShape : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(96, 96, 96), 1.5));
        p.setBrush(QColor(160, 160, 160));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

QString buttonStyle(const Rgb& c) {
    return QStringLiteral("QPushButton { background-color: rgb(%1, %2, %3); color: black;"
                          " border: 2px outset rgb(%1, %2, %3); border-radius: 3px; }"
                          "QPushButton:pressed { border-style: inset; }"
                          "QPushButton:disabled { color: rgb(120, 120, 120); }")
        .arg(c.red)
        .arg(c.green)
        .arg(c.blue);
}
} // namespace

KeyPanel_frm::KeyPanel_frm(Session& session, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      session_(session) {
    setObjectName(QStringLiteral("KeyPanel_frm"));
    setWindowTitle(QStringLiteral("Key Panel"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Twips::px(KeyTable::PanelWidthTwips), Twips::px(KeyTable::PanelHeightTwips));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);

    buildShapes();
    buildButtons();
    sign_ = new WaitingSign(session_.link, this);

    // Where the panel always opened, even where that runs past the screen's edge.
    WindowPlacement::besideMain(*this, mainWindow, 0, WindowPlacement::OffScreen::Left);
    session_.flags.KeyPanel_frmOpen = true;
}

KeyPanel_frm::~KeyPanel_frm() {
    unload();
}

void KeyPanel_frm::buildShapes() {
    for (int i = 0; i < 9; ++i) {
        auto* shape = new KeyShape(this);
        shape->setObjectName(QStringLiteral("Shape1_%1").arg(i));
        shape->setAttribute(Qt::WA_TransparentForMouseEvents);
        const auto& t = ShapeTwips[i];
        shape->setGeometry(twipRect(t[0], t[1], t[2], t[3]));
    }
}

void KeyPanel_frm::buildButtons() {
    QFont face;
    face.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    face.setPointSizeF(8.25);
    face.setBold(true);

    for (const KeyButton& key : KeyTable::buttons()) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(key.name));
        b->setGeometry(twipRect(key.left, key.top, key.width, key.height));
        b->setFont(face);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(buttonStyle(KeyTable::rgb(key.colour)));
        b->setText(key.faceText());
        if (key.icon != KeyIcon::None) {
            b->setIcon(KeyIcons::icon(key.icon));
            const int side = qMin(22, qMin(b->width(), b->height()) - 8);
            b->setIconSize(QSize(side, side));
        }
        // Picture-only keys still need a name a screen reader can say.
        QString spoken = key.faceText();
        if (spoken.isEmpty())
            spoken = QString::fromLatin1(key.name).chopped(3);
        b->setAccessibleName(spoken);

        if (!key.pressable) {
            b->setEnabled(false); // the meter's power key cannot be pressed from the PC
            continue;
        }
        connect(b, &QPushButton::clicked, this, [this, &key] { press(key); });
        if (key.leaveMax) {
            exitMax_ = b;
            b->setEnabled(false); // until the meter reports MAX mode
        }
    }
}

QPushButton* KeyPanel_frm::button(const QString& name) const {
    return findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly);
}

void KeyPanel_frm::press(const KeyButton& key) {
    qCDebug(lcControl) << "key" << key.name;
    // Queued behind a live request under way, so the two never share the wire; behind a
    // download it waits, and says so.
    sign_->track(SendKey(session_.link, key.mask, key.leaveMax));
}

void KeyPanel_frm::followMeter() {
    const bool maxMode = session_.liveReading.MaxHold;
    if (exitMax_ && exitMax_->isEnabled() != maxMode)
        exitMax_->setEnabled(maxMode);
}

void KeyPanel_frm::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

void KeyPanel_frm::unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    session_.flags.KeyPanel_frmOpen = false;
}
