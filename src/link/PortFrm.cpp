/*
 * Builds the port-choice window by hand and keeps it in step with the user's actions. The
 * constructor lays out the controls and fills the combo box with every PortList entry. After the
 * first paint, a queued call reads the system's devices, and showListState then labels each entry
 * with its device. Reset rereads the devices and restores the full list. Scan replaces the list
 * with only the entries whose port ScanPort accepts, one port per event-loop turn, with the other
 * controls disabled. Selecting an entry writes the caller's PortNumber at once; OK writes it
 * again, emits portChosen and closes. Device Manager overlays a drawn instruction image whose OK
 * may open the system tool.
 */
#include "PortFrm.h"

#include "MeterLink.h"
#include "ScanPorts.h"
#include "Twips.h"
#include "UiServices.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// SmallWindow is the normal fixed size. PictureWindow is the larger fixed size used while the
// instruction overlay is shown, and the overlay and its OK button are laid out against it.
const QSize SmallWindow(Twips::px(2600), Twips::px(1900));
const QSize PictureWindow(Twips::px(4445), Twips::px(3135));
const QColor Teal(0, 128, 128);

// What the instruction image lists for this system: the device list's title and group, the
// built-in port, the adapter's port, and how the program numbers them.
struct DeviceListText {
    QString title, group, builtIn, adapter, builtInEntry, adapterEntry;
};

// Chosen at compile time, so each build carries only its own system's texts. The last two fields
// go into the note under the picture; the others go into the drawn list.
DeviceListText deviceListText() {
#if defined(Q_OS_WIN)
    return {QStringLiteral("Device Manager"),
            QStringLiteral("Ports (COM & LPT)"),
            QStringLiteral("Communications Port (COM1)"),
            QStringLiteral("USB-to-Serial Comm Port (COM5)"),
            QStringLiteral("COM  1"),
            QStringLiteral("COM  5")};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("System Information"),
            QStringLiteral("USB"),
            QStringLiteral("Bluetooth-Incoming-Port"),
            QStringLiteral("USB-Serial Controller (cu.usbserial)"),
            QStringLiteral("COM  2"),
            QStringLiteral("COM  1")};
#else
    // USB adapters are numbered first, so the adapter is COM 1 and the built-in port follows.
    return {QStringLiteral("Serial devices"),
            QStringLiteral("Serial ports"),
            QStringLiteral("/dev/ttyS0    built-in serial port"),
            QStringLiteral("/dev/ttyUSB0  USB-to-serial adapter"),
            QStringLiteral("COM  2"),
            QStringLiteral("COM  1")};
#endif
}

} // namespace

// PortNumber is held by reference, so each entry the user selects is written straight into the
// caller's string, not only on OK. The children have this window as parent, so Qt deletes them
// with it; the default destructor only has MSComm1 of its own to free. fillEntries runs here while
// devicesRead_ is still false, so the label first shows the entry without a device.
Port_frm::Port_frm(UiServices& ui, QString& portNumber, PortFactory& ports, QString deviceTool,
                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui_(ui), PortNumber(portNumber), ports_(ports), deviceTool_(std::move(deviceTool)) {
    setObjectName(QStringLiteral("Port_frm"));
    setWindowTitle(QStringLiteral("COM Port"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Teal);
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    QFont font = this->font();
    font.setPointSize(8);
    setFont(font);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(6, 6, SmallWindow.width() - 12, 12);
    ProgressBar1->setTextVisible(false);
    // One step per port number. scanStep sets the bar to the port it tries, so the bar reaches its
    // maximum on the last port.
    ProgressBar1->setRange(0, PortList::LastPort);
    ProgressBar1->setValue(0);
    ProgressBar1->setAccessibleName(QStringLiteral("Scan progress"));

    const auto button = [&](const char* name, const char* caption, QRect geometry) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        return b;
    };
    DeviceManager_btn = button("DeviceManager_btn", "Device Manager", {6, 24, 100, 26});
    ResetBtn = button("ResetBtn", "Reset", {110, 24, 57, 26});

    ComPortSelect_cbx = new QComboBox(this);
    ComPortSelect_cbx->setObjectName(QStringLiteral("ComPortSelect_cbx"));
    ComPortSelect_cbx->setGeometry(6, 56, 72, 26);
    ComPortSelect_cbx->setPlaceholderText(QStringLiteral("COM"));
    ComPortSelect_cbx->setAccessibleName(QStringLiteral("Port"));
    ComPortSelect_cbx->setMaxVisibleItems(16);
    Scan_btn = button("Scan_btn", "Scan", {82, 56, 42, 26});
    OK_btn = button("OK_btn", "OK", {128, 56, 39, 26});
    OK_btn->setDefault(true);

    // Which device of this system an entry stands for.
    DeviceLbl = new QLabel(this);
    DeviceLbl->setObjectName(QStringLiteral("DeviceLbl"));
    // Fills the rest of the small window under the combo box, with a 6-pixel margin on each side.
    DeviceLbl->setGeometry(6, 86, SmallWindow.width() - 12, SmallWindow.height() - 90);
    DeviceLbl->setWordWrap(true);
    DeviceLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The device instructions cover the whole window while shown.
    Device_pic = new QWidget(this);
    Device_pic->setObjectName(QStringLiteral("Device_pic"));
    // Sized to the larger window and created after the controls, so showing it hides them all once
    // the window has grown to PictureWindow.
    Device_pic->setGeometry(0, 0, PictureWindow.width(), PictureWindow.height());
    Device_pic->setAutoFillBackground(true);
    auto* image = new QLabel(Device_pic);
    image->setObjectName(QStringLiteral("DeviceImage"));
    // Drawn when "Device Manager" first shows it, not while the window opens.
    image->setGeometry(5, 4, 285, 173);
    image->setAccessibleName(
        QStringLiteral("Choose the USB adapter's port, or else the built-in serial port"));
    CmdOK_btn = new QPushButton(QStringLiteral("OK"), Device_pic);
    CmdOK_btn->setObjectName(QStringLiteral("CmdOK_btn"));
    CmdOK_btn->setGeometry(PictureWindow.width() - 76, PictureWindow.height() - 30, 70, 26);
    // The tooltip matches what CmdOK_btn_Click will do: with no tool, it only hides the overlay.
    CmdOK_btn->setToolTip(deviceTool_.isEmpty() ? QStringLiteral("Back to the port list")
                                                : QStringLiteral("Open the device manager"));
    Device_pic->hide();

    connect(ResetBtn, &QPushButton::clicked, this, &Port_frm::ResetBtn_Click);
    // currentIndexChanged fires for changes made in code as well. For that reason fillEntries and
    // the scan block signals around their own edits and then call ComPortSelect_cbx_Click once
    // themselves.
    connect(ComPortSelect_cbx, &QComboBox::currentIndexChanged, this,
            &Port_frm::ComPortSelect_cbx_Click);
    connect(OK_btn, &QPushButton::clicked, this, &Port_frm::OK_btn_Click);
    connect(Scan_btn, &QPushButton::clicked, this, &Port_frm::Scan_btn_Click);
    connect(DeviceManager_btn, &QPushButton::clicked, this, &Port_frm::DeviceManager_btn_Click);
    connect(CmdOK_btn, &QPushButton::clicked, this, &Port_frm::CmdOK_btn_Click);

    // Load.
    setFixedSize(SmallWindow);
    move(Twips::px(3700), Twips::px(2700));
    // The entries now; the devices behind them once the window has been drawn, so that reading
    // the system's port list (slow where many serial devices exist) does not hold up its first
    // appearance.
    fillEntries();
}

void Port_frm::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Only the first paint queues the read, and the zero-delay timer runs it after this paint has
    // finished. If a scan has begun by then, the scan has already filled devices_ itself, so the
    // read is skipped.
    if (!devicesRead_) {
        devicesRead_ = true;
        QTimer::singleShot(0, this, [this] {
            if (scanNext_ == 0)
                readDevices();
        });
    }
}

// Sets devicesRead_ itself as well, so showListState appends the device whatever the caller. The
// map comes from one call covering FirstPort to LastPort.
void Port_frm::readDevices() {
    devicesRead_ = true;
    devices_ = ports_.devicesFor(PortList::FirstPort, PortList::LastPort);
    showListState();
    qCInfo(lcLink) << "port window shown;" << devices_.size() << "serial devices listed";
}

Port_frm::~Port_frm() = default;

QString Port_frm::systemDeviceTool() {
#if defined(Q_OS_WIN)
    return QStringLiteral("C:\\WINDOWS\\system32\\devmgmt.msc");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("/System/Applications/Utilities/System Information.app");
#else
    // Linux has no device manager every desktop ships; the picture and the entry's device label
    // tell the user what to pick.
    return QString();
#endif
}

// Rebuilds the full entry list, which also undoes a scan's shortened list, and selects the first
// entry again.
void Port_frm::ResetBtn_Click() {
    devicesRead_ = true;
    devices_ = ports_.devicesFor(PortList::FirstPort, PortList::LastPort);
    fillEntries();
}

void Port_frm::fillEntries() {
    // Without the blocker, clear and each addItem could fire currentIndexChanged and rewrite
    // PortNumber several times.
    const QSignalBlocker quiet(ComPortSelect_cbx); // one ComPortSelect_cbx_Click, at the end
    ComPortSelect_cbx->clear();
    for (int n = PortList::FirstPort; n <= PortList::LastPort; ++n)
        ComPortSelect_cbx->addItem(PortList::entry(n));
    ComPortSelect_cbx->setCurrentIndex(0);
    ComPortSelect_cbx_Click();
}

void Port_frm::ComPortSelect_cbx_Click() {
    // Index -1 occurs after a scan that found nothing; PortNumber then stays as it was.
    if (ComPortSelect_cbx->currentIndex() >= 0)
        PortNumber = PortList::portNumberOf(ComPortSelect_cbx->currentText());
    showListState();
}

void Port_frm::OK_btn_Click() {
    // With no entry selected, OK does nothing; showListState also disables the button in that
    // case.
    if (ComPortSelect_cbx->currentIndex() < 0)
        return;
    PortNumber = PortList::portNumberOf(ComPortSelect_cbx->currentText());
    emit portChosen();
    close();
}

void Port_frm::Scan_btn_Click() {
    // scanNext_ is 0 only while no scan runs, so this guard relies on PortList::FirstPort being
    // above 0.
    if (scanNext_ != 0)
        return;
    // The list is read once; the scan then tries each entry's device from it.
    devicesRead_ = true;
    devices_ = ports_.devicesFor(PortList::FirstPort, PortList::LastPort);
    // The probing port is created for this scan's device map and kept in MSComm1 for scanStep. A
    // later scan replaces it.
    MSComm1 = ports_.createFor(devices_);
    // OK is not re-enabled by scanDone. showListState decides it and enables it only when an entry
    // is selected.
    for (QWidget* control :
         {static_cast<QWidget*>(Scan_btn), static_cast<QWidget*>(ResetBtn),
          static_cast<QWidget*>(OK_btn), static_cast<QWidget*>(ComPortSelect_cbx)})
        control->setEnabled(false);
    ProgressBar1->setMaximum(PortList::LastPort);
    {
        const QSignalBlocker quiet(ComPortSelect_cbx);
        // Cleared with signals blocked, so no Click runs against an empty list in the middle of
        // the scan.
        ComPortSelect_cbx->clear();
    }
    scanFound_.clear();
    scanNext_ = PortList::FirstPort;
    // The first step runs on the next event-loop turn, after this click has returned.
    QTimer::singleShot(0, this, &Port_frm::scanStep);
}

void Port_frm::scanStep() {
    const int n = scanNext_;
    ProgressBar1->setValue(n);
    // Each entry whose port ScanPort accepts is kept, in port order.
    if (ScanPort(*MSComm1, n))
        scanFound_.append(PortList::entry(n));
    // On the last port the list is shown instead of queueing another step, so a scan takes
    // LastPort - FirstPort + 1 steps.
    if (n >= PortList::LastPort) {
        scanDone();
        return;
    }
    scanNext_ = n + 1;
    QTimer::singleShot(0, this, &Port_frm::scanStep);
}

void Port_frm::scanDone() {
    // Reset before the Click below, so a later paint or Scan sees that no scan is running.
    scanNext_ = 0;
    {
        const QSignalBlocker quiet(ComPortSelect_cbx);
        ComPortSelect_cbx->addItems(scanFound_);
        // With nothing found the index is -1: the placeholder shows and OK stays disabled.
        ComPortSelect_cbx->setCurrentIndex(scanFound_.isEmpty() ? -1 : 0);
    }
    for (QWidget* control : {static_cast<QWidget*>(Scan_btn), static_cast<QWidget*>(ResetBtn),
                             static_cast<QWidget*>(ComPortSelect_cbx)})
        control->setEnabled(true);
    ComPortSelect_cbx_Click();
}

void Port_frm::DeviceManager_btn_Click() {
    // The image is drawn once, on first use, and kept on the label; later clicks only show the
    // overlay.
    auto* image = Device_pic->findChild<QLabel*>(QStringLiteral("DeviceImage"));
    if (image->pixmap().isNull())
        image->setPixmap(deviceInstructions());
    // The window grows first so the overlay, sized to PictureWindow, is fully visible; raise keeps
    // it above the controls.
    setFixedSize(PictureWindow);
    Device_pic->show();
    Device_pic->raise();
}

void Port_frm::CmdOK_btn_Click() {
    // The tool is opened only where the system has one. The overlay closes either way and the
    // window shrinks back.
    if (!deviceTool_.isEmpty())
        ui_.openPath(deviceTool_);
    Device_pic->hide();
    setFixedSize(SmallWindow);
}

// OK needs an entry; the label under the list names the device behind the entry, or tells what
// to do when the scan found nothing.
void Port_frm::showListState() {
    for (int i = 0; i < ComPortSelect_cbx->count(); ++i) {
        // QMap::value gives an empty string for a missing key, which is shown as "no device".
        const QString device = devices_.value(PortList::commPortOf(ComPortSelect_cbx->itemText(i)));
        ComPortSelect_cbx->setItemData(i, device.isEmpty() ? QStringLiteral("no device") : device,
                                       Qt::ToolTipRole);
    }
    const bool empty = ComPortSelect_cbx->count() == 0;
    // OK follows the selection rather than the count, so it is off both when the list is empty and
    // when no entry is current.
    OK_btn->setEnabled(ComPortSelect_cbx->currentIndex() >= 0);
    if (empty) {
        ComPortSelect_cbx->setPlaceholderText(QStringLiteral("none"));
        DeviceLbl->setText(
            QStringLiteral("No serial port found. Connect the meter, then Scan again or Reset."));
        DeviceLbl->setToolTip(QString());
        return;
    }
    ComPortSelect_cbx->setPlaceholderText(QStringLiteral("COM"));
    const QString entry = ComPortSelect_cbx->currentText();
    const QString device = devices_.value(PortList::commPortOf(entry));
    // Until the devices have been read, the label shows only the entry; afterwards it shows the
    // entry, an arrow, and the device or "no device".
    const QString text = !devicesRead_
                             ? entry
                             : entry + QStringLiteral(" \u2192 ") +
                                   (device.isEmpty() ? QStringLiteral("no device") : device);
    DeviceLbl->setToolTip(text);
    // The full text stays in the tooltip. The label shows it shortened in the middle to about
    // twice its width, which the word-wrapped label spreads over about two lines.
    DeviceLbl->setText(
        DeviceLbl->fontMetrics().elidedText(text, Qt::ElideMiddle, 2 * DeviceLbl->width() - 8));
}

QPixmap Port_frm::deviceInstructions() {
    const DeviceListText t = deviceListText();
    // Fixed at 285 x 173, the size of the DeviceImage label it fills.
    QPixmap pixmap(285, 173);
    pixmap.fill(Teal);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(10);

    // The device list window.
    const QRectF window(3.5, 3.5, 278, 104);
    p.setPen(QPen(QColor(40, 52, 64), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(window, 4, 4);
    p.setBrush(QColor(52, 96, 150));
    p.drawRoundedRect(QRectF(window.left(), window.top(), window.width(), 17), 4, 4);
    // Squares off the bottom corners of the title bar, so only its top corners stay rounded.
    p.fillRect(QRectF(window.left() + 0.5, window.top() + 12, window.width() - 1, 5.5),
               QColor(52, 96, 150));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(window.left() + 8, window.top(), 200, 17), Qt::AlignVCenter, t.title);
    // Window buttons.
    for (int k = 0; k < 3; ++k) {
        p.setBrush(k == 2 ? QColor(220, 80, 70) : QColor(200, 210, 222));
        p.setPen(Qt::NoPen);
        // The circles run right to left in 12-pixel steps; k == 2, the leftmost, is the red one.
        p.drawEllipse(QPointF(window.right() - 10 - 12 * k, window.top() + 8.5), 3.5, 3.5);
    }

    font.setBold(false);
    p.setFont(font);
    const auto line = [&](int row, int indent, const QString& text, bool open) {
        // Rows are 16 pixels apart, starting 22 below the window top. For example, row 3 starts at
        // 3.5 + 22 + 48 = 73.5, and each indent step moves the row 14 pixels right.
        const qreal y = window.top() + 22 + 16 * row;
        const qreal x = window.left() + 8 + 14 * indent;
        p.setPen(QColor(60, 70, 80));
        p.setBrush(QColor(60, 70, 80));
        QPolygonF marker;
        // Open groups get a downward triangle, closed ones a rightward one.
        if (open)
            marker << QPointF(x, y + 5) << QPointF(x + 7, y + 5) << QPointF(x + 3.5, y + 9);
        else
            marker << QPointF(x + 1, y + 3) << QPointF(x + 5, y + 7) << QPointF(x + 1, y + 11);
        // Only group rows (indent 0) show the triangle; port rows draw a connector symbol in its
        // place.
        if (indent == 0)
            p.drawPolygon(marker);
        else {
            // A port: a small connector symbol.
            p.setBrush(QColor(235, 238, 242));
            p.drawRoundedRect(QRectF(x - 2, y + 3, 10, 8), 2, 2);
            p.drawLine(QPointF(x + 1, y + 6), QPointF(x + 5, y + 6));
        }
        p.setPen(QColor(25, 30, 36));
        p.drawText(QRectF(x + 12, y, 240, 14), Qt::AlignVCenter, text);
    };
    line(0, 0, QStringLiteral("Disk drives"), false);
    line(1, 0, t.group, true);
    line(2, 1, t.builtIn, false);
    // The adapter's port, highlighted.
    const QRectF highlight(window.left() + 18, window.top() + 22 + 16 * 3 - 1, 252, 16);
    p.setPen(QPen(QColor(200, 30, 30), 1.6));
    p.setBrush(QColor(255, 236, 170));
    p.drawRoundedRect(highlight, 3, 3);
    line(3, 1, t.adapter, false);
    line(4, 0, QStringLiteral("Universal Serial Bus controllers"), false);

    // The note.
    const QRectF note(3.5, 113.5, 278, 56);
    p.setPen(QPen(QColor(200, 30, 30), 1.6));
    p.setBrush(QColor(255, 250, 230));
    p.drawRoundedRect(note, 4, 4);
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(QColor(25, 30, 36));
    p.drawText(note.adjusted(7, 4, -6, -4), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QStringLiteral("Using a USB-to-RS232 adapter? Choose the adapter's port (here ") +
                   t.adapterEntry +
                   QStringLiteral("). Without an adapter choose the built-in communications "
                                  "port (here ") +
                   t.builtInEntry + QStringLiteral(")."));
    return pixmap;
}
