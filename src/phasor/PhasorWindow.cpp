/*
 * Shows the latest meter reading as a phasor diagram, a per-phase table and a wiring check, in a
 * top-level window. showReading drives all of it. It keeps the last MedianOf readings and builds a
 * model from the newest one for the diagram, the wiring label, the assumption text and the table.
 * It then runs the wiring check on the median of the kept readings. setMeterAnswering only changes
 * the status line, which names the time of the last reading. Printing and PNG export both render
 * content_, the widget that holds everything except the button row.
 */
#include "PhasorWindow.h"

#include "PhasorDiagram.h"
#include "PrintPicture.h"
#include "Printout.h"
#include "ReadingMedian.h"
#include "Session.h"
#include "UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QColor FaultText(190, 20, 20);
const QColor NoticeText(150, 90, 0);
const QColor OkText(20, 120, 40);

QString fixed(double value, int decimals) {
    return QString::number(std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value, 'f',
                           decimals);
}

QString angle(double degrees) {
    return fixed(degrees, 1) + QStringLiteral("°");
}

} // namespace

PhasorWindow::PhasorWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
    setObjectName(QStringLiteral("PhasorWindow"));
    setWindowTitle(QString::fromLatin1(Caption));
    setAccessibleName(QString::fromLatin1(Caption));
    buildControls();
    // Run before any reading, so the window opens with its waiting texts.
    showFindings();
    showStatus();
    resize(960, 660);
}

void PhasorWindow::buildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    StatusLbl = new QLabel(this);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    // Stretch 1 gives the status label the spare width, which pushes the buttons to the right.
    buttons->addWidget(StatusLbl, 1);
    ExportBtn = new QPushButton(QStringLiteral("Export PNG"), this);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    PrintBtn = new QPushButton(QStringLiteral("Print"), this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    buttons->addWidget(ExportBtn);
    buttons->addWidget(PrintBtn);
    layout->addLayout(buttons);

    // What goes on paper and into the PNG: everything but the buttons.
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("PhasorContent"));
    // With the white palette, the content paints its own white ground, and that ground comes along
    // when it is rendered to paper or PNG.
    content_->setAutoFillBackground(true);
    QPalette white = content_->palette();
    white.setColor(QPalette::Window, Qt::white);
    content_->setPalette(white);
    auto* contentLayout = new QVBoxLayout(content_);

    auto* top = new QHBoxLayout;
    diagram_ = new PhasorDiagram(content_);
    top->addWidget(diagram_, 1);
    auto* side = new QVBoxLayout;
    WiringLbl = new QLabel(content_);
    WiringLbl->setObjectName(QStringLiteral("WiringLbl"));
    QFont big = WiringLbl->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    WiringLbl->setFont(big);
    side->addWidget(WiringLbl);
    // Starts with no rows; showTable sets the row count for each reading.
    PhasorTbl = new QTableWidget(0, ColumnCount, content_);
    PhasorTbl->setObjectName(QStringLiteral("PhasorTbl"));
    PhasorTbl->setAccessibleName(QStringLiteral("Magnitude and angle per phase"));
    PhasorTbl->setHorizontalHeaderLabels({QStringLiteral("Phase"), QStringLiteral("U"),
                                          QStringLiteral("U angle"), QStringLiteral("I"),
                                          QStringLiteral("I angle"), QStringLiteral("Theta"),
                                          QStringLiteral("kW"), QStringLiteral("PF")});
    PhasorTbl->verticalHeader()->hide();
    PhasorTbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PhasorTbl->setSelectionMode(QAbstractItemView::NoSelection);
    // Reachable with Tab, but a click does not focus it.
    PhasorTbl->setFocusPolicy(Qt::TabFocus);
    PhasorTbl->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // No scroll bars are needed, because showTable sizes the table to fit all its cells.
    PhasorTbl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PhasorTbl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side->addWidget(PhasorTbl);
    side->addStretch(1);
    top->addLayout(side);
    contentLayout->addLayout(top, 1);

    // Before any reading, the default model's wireType 4 supplies the three-phase assumption text.
    AssumptionLbl = new QLabel(PhasorModel{}.assumption(), content_);
    AssumptionLbl->setObjectName(QStringLiteral("AssumptionLbl"));
    AssumptionLbl->setWordWrap(true);
    QPalette soft = AssumptionLbl->palette();
    soft.setColor(QPalette::WindowText, QColor(90, 90, 90));
    AssumptionLbl->setPalette(soft);
    contentLayout->addWidget(AssumptionLbl);

    auto* findingsLbl = new QLabel(QStringLiteral("<b>Wiring check</b>"), content_);
    contentLayout->addWidget(findingsLbl);
    FindingsLst = new QListWidget(content_);
    FindingsLst->setObjectName(QStringLiteral("FindingsLst"));
    FindingsLst->setAccessibleName(QStringLiteral("Wiring check"));
    FindingsLst->setWordWrap(true);
    FindingsLst->setSelectionMode(QAbstractItemView::NoSelection);
    FindingsLst->setMaximumHeight(120);
    findingsLbl->setBuddy(FindingsLst);
    contentLayout->addWidget(FindingsLst);
    layout->addWidget(content_, 1);

    connect(PrintBtn, &QPushButton::clicked, this, &PhasorWindow::Print_Click);
    connect(ExportBtn, &QPushButton::clicked, this, &PhasorWindow::Export_Click);
}

const PhasorModel& PhasorWindow::model() const {
    // The window keeps no model of its own; this is the diagram's copy.
    return diagram_->model();
}

void PhasorWindow::showReading(const LiveReading& reading) {
    recent_ << reading;
    // A sliding window: once MedianOf readings are kept, each new one pushes out the oldest.
    while (recent_.size() > MedianOf)
        recent_.removeFirst();
    lastReading_ = session_.now();
    // A reading shows the meter answered, so the flag is set directly and showStatus below updates
    // the label.
    answering_ = true;
    // The diagram and table follow the newest reading alone, while the wiring check below takes
    // the median of the kept readings, so one stray reading weighs less there.
    const PhasorModel model = PhasorModel::of(reading);
    diagram_->setModel(model);
    WiringLbl->setText(model.wiring);
    AssumptionLbl->setText(model.assumption());
    showTable(model);
    findings_ = WiringCheck::check(ReadingMedian::of(recent_));
    showFindings();
    showStatus();
}

void PhasorWindow::setMeterAnswering(bool answering) {
    // An unchanged state returns early and leaves the label alone.
    if (answering == answering_)
        return;
    answering_ = answering;
    showStatus();
}

void PhasorWindow::showTable(const PhasorModel& model) {
    // One row per element, plus an I4 row when the wiring has a neutral current: 3P4W gives 4
    // rows.
    const int rows = int(model.elements.size()) + (model.hasNeutralCurrent() ? 1 : 0);
    PhasorTbl->setRowCount(rows);
    // Creates a cell on first use and sets only text that differs, so later readings reuse the
    // items.
    const auto put = [this](int row, int column, const QString& text) {
        QTableWidgetItem* item = PhasorTbl->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(column == Phase ? Qt::AlignLeft | Qt::AlignVCenter
                                                   : Qt::AlignRight | Qt::AlignVCenter);
            PhasorTbl->setItem(row, column, item);
        }
        if (item->text() != text)
            item->setText(text);
    };
    int row = 0;
    for (const PhasorElement& e : model.elements) {
        put(row, Phase, e.voltageName + QStringLiteral(" / ") + e.currentName);
        put(row, Volts, fixed(e.volts, 1) + QStringLiteral(" V"));
        put(row, VoltAngle, angle(e.voltageDegrees));
        put(row, Amps, fixed(e.amps, 1) + QStringLiteral(" A"));
        // Without a present voltage, the current angle and Theta show a dash.
        put(row, AmpAngle, e.angleKnown ? angle(e.currentDegrees) : QStringLiteral("–"));
        put(row, Theta, e.angleKnown ? angle(e.theta) : QStringLiteral("–"));
        put(row, Kw, fixed(e.kw, 3));
        put(row, Pf, fixed(e.pf, 3));
        // The cell exists here because put has just found or created it.
        PhasorTbl->item(row, Phase)->setForeground(PhasorDiagram::phaseColour(e.phase));
        ++row;
    }
    if (model.hasNeutralCurrent()) {
        put(row, Phase, QStringLiteral("N / I4"));
        put(row, Amps, fixed(model.neutralAmps, 1) + QStringLiteral(" A"));
        // Blanks the other columns, so a row that held an element's values under another wiring
        // does not keep them.
        for (int c : {Volts, VoltAngle, AmpAngle, Theta, Kw, Pf})
            put(row, c, QString());
    }
    // As large as its cells, so that every column shows and no empty rows stand below.
    PhasorTbl->resizeColumnsToContents();
    PhasorTbl->resizeRowsToContents();
    const int frame = 2 * PhasorTbl->frameWidth();
    // The width is the columns plus both frame sides; the height is the header, all rows and both
    // frame sides.
    PhasorTbl->setFixedSize(PhasorTbl->horizontalHeader()->length() + frame,
                            PhasorTbl->horizontalHeader()->height() +
                                PhasorTbl->verticalHeader()->length() + frame);
}

void PhasorWindow::showFindings() {
    // Rebuilt on each call, in one of three forms: waiting for a first reading, a single OK line
    // when the check found nothing, or one line per finding coloured by kind, with its code as the
    // tooltip.
    FindingsLst->clear();
    if (recent_.isEmpty()) {
        FindingsLst->addItem(QStringLiteral("Waiting for the meter's first reading."));
        return;
    }
    if (findings_.isEmpty()) {
        auto* ok = new QListWidgetItem(QStringLiteral("OK: nothing wrong seen"), FindingsLst);
        ok->setForeground(OkText);
        return;
    }
    for (const WiringFinding& f : findings_) {
        auto* item = new QListWidgetItem(f.text, FindingsLst);
        item->setToolTip(f.code);
        item->setForeground(f.kind == WiringFinding::Kind::Fault ? FaultText : NoticeText);
    }
}

// The time comes from lastReading_, so after the meter stops answering, the label still names the
// last reading received.
void PhasorWindow::showStatus() {
    if (recent_.isEmpty())
        StatusLbl->setText(QStringLiteral("Waiting for the meter..."));
    else if (answering_)
        StatusLbl->setText(
            QStringLiteral("Reading of %1").arg(lastReading_.toString(QStringLiteral("HH:mm:ss"))));
    else
        StatusLbl->setText(QStringLiteral("The meter does not answer: reading of %1")
                               .arg(lastReading_.toString(QStringLiteral("HH:mm:ss"))));
}

void PhasorWindow::Print_Click() {
    // make captures a QPointer, so if content_ is destroyed before make runs, it returns a
    // Printout without a picture and does not touch a deleted widget.
    QPointer<QWidget> content(content_);
    PrintRequest request;
    request.documentName = QString::fromLatin1(Caption);
    request.orientation = QPageLayout::Landscape;
    request.make = [content] {
        Printout printout;
        if (content)
            printout.picture = PrintPicture::of(*content);
        return printout;
    };
    session_.ui.print(this, request);
}

void PhasorWindow::Export_Click() {
    // The picture as it is at the press, not after the dialog.
    const QImage picture = PrintPicture::of(*content_, 2);
    const QString path = session_.ui.saveFileName(
        this, QStringLiteral("Export PNG"),
        QDir(session_.dataDir).filePath(QStringLiteral("phasors.png")),
        QStringLiteral("PNG pictures (*.png) (*.png);;All Files (*.*) (*)"));
    // Nothing is written for an empty path.
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any existing file as it was.
    QSaveFile file(path);
    QString problem;
    // The first failing step supplies the message: open, then save, then commit. save can fail
    // without a file error, hence the fallback text.
    if (!file.open(QIODevice::WriteOnly))
        problem = file.errorString();
    else if (!picture.save(&file, "PNG"))
        problem = file.error() != QFileDevice::NoError
                      ? file.errorString()
                      : QStringLiteral("the picture was not written");
    else if (!file.commit())
        problem = file.errorString();
    // Only a failure is reported, with the path in native form; a successful export shows nothing.
    if (!problem.isEmpty())
        session_.ui.message(
            this,
            QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), problem),
            UiServices::Icon::Critical, QString::fromLatin1(Caption));
}
