#include "SpectrumWindow.h"

#include "PrintPicture.h"
#include "Printout.h"
#include "Session.h"
#include "SpectrumChart.h"
#include "SpectrumCsv.h"
#include "UiServices.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QColor OverLimitText(200, 20, 20);

QString percentText(double value) {
    return QStringLiteral("%1 %").arg(value, 0, 'f', 2);
}

QString phaseName(HarmonicQuantity q, int phase) {
    return (q == HarmonicQuantity::Voltage ? QStringLiteral("U") : QStringLiteral("I")) +
           QString::number(phase + 1);
}

} // namespace

SpectrumWindow::SpectrumWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), sweep_(session) {
    setObjectName(QStringLiteral("SpectrumWindow"));
    setWindowTitle(QString::fromLatin1(Caption));
    setAccessibleName(QString::fromLatin1(Caption));
    buildControls();
    connect(&sweep_, &HarmonicSweep::progress, this, &SpectrumWindow::sweepProgress);
    connect(&sweep_, &HarmonicSweep::orderReceived, this, [this] {
        shown_ = sweep_.spectrum();
        showSpectrum();
    });
    connect(&sweep_, &HarmonicSweep::finished, this, &SpectrumWindow::sweepFinished);
    showSpectrum();
    resize(1000, 820);
}

void SpectrumWindow::buildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* sweepRow = new QHBoxLayout;
    SweepBtn = new QPushButton(QStringLiteral("Sweep"), this);
    SweepBtn->setObjectName(QStringLiteral("SweepBtn"));
    SweepBtn->setToolTip(QStringLiteral("Ask the meter for orders 1 to 63, one after another"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setEnabled(false);
    SweepBar = new QProgressBar(this);
    SweepBar->setObjectName(QStringLiteral("SweepBar"));
    SweepBar->setRange(0, HarmonicSpectrum::LastOrder);
    SweepBar->setValue(0);
    SweepBar->setTextVisible(false);
    SweepBar->setAccessibleName(QStringLiteral("Sweep progress"));
    ProgressLbl = new QLabel(QStringLiteral("order 0 / %1").arg(HarmonicSpectrum::LastOrder), this);
    ProgressLbl->setObjectName(QStringLiteral("ProgressLbl"));
    ProgressLbl->setMinimumWidth(110);
    sweepRow->addWidget(SweepBtn);
    sweepRow->addWidget(CancelBtn);
    sweepRow->addWidget(SweepBar, 1);
    sweepRow->addWidget(ProgressLbl);
    layout->addLayout(sweepRow);

    StatusLbl =
        new QLabel(QStringLiteral("Put the meter on its harmonic page and press Sweep."), this);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusLbl->setWordWrap(true);
    layout->addWidget(StatusLbl);

    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(new QLabel(QStringLiteral("Show"), this));
    PercentOpt = new QRadioButton(QStringLiteral("% of fundamental"), this);
    PercentOpt->setObjectName(QStringLiteral("PercentOpt"));
    PercentOpt->setChecked(true);
    UnitsOpt = new QRadioButton(QStringLiteral("V / A"), this);
    UnitsOpt->setObjectName(QStringLiteral("UnitsOpt"));
    auto* view = new QButtonGroup(this);
    view->addButton(PercentOpt);
    view->addButton(UnitsOpt);
    optionRow->addWidget(PercentOpt);
    optionRow->addWidget(UnitsOpt);
    optionRow->addSpacing(24);
    auto* limitsLbl = new QLabel(QStringLiteral("Limits"), this);
    optionRow->addWidget(limitsLbl);
    StandardCbx = new QComboBox(this);
    StandardCbx->setObjectName(QStringLiteral("StandardCbx"));
    StandardCbx->setAccessibleName(QStringLiteral("Limits"));
    limitsLbl->setBuddy(StandardCbx);
    for (HarmonicStandard s : HarmonicLimits::standards())
        StandardCbx->addItem(HarmonicLimits::name(s), int(s));
    StandardCbx->addItem(QStringLiteral("None"), -1);
    optionRow->addWidget(StandardCbx);
    ScopeLbl = new QLabel(this);
    ScopeLbl->setObjectName(QStringLiteral("ScopeLbl"));
    optionRow->addWidget(ScopeLbl, 1);
    ExportBtn = new QPushButton(QStringLiteral("Export CSV"), this);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    PrintBtn = new QPushButton(QStringLiteral("Print"), this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    optionRow->addWidget(ExportBtn);
    optionRow->addWidget(PrintBtn);
    layout->addLayout(optionRow);

    // What goes on paper: the charts, the THD and the orders over their limit.
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("SpectrumContent"));
    content_->setAutoFillBackground(true);
    QPalette white = content_->palette();
    white.setColor(QPalette::Window, Qt::white);
    content_->setPalette(white);
    auto* contentLayout = new QVBoxLayout(content_);
    VoltageChart = new SpectrumChart(HarmonicQuantity::Voltage, content_);
    CurrentChart = new SpectrumChart(HarmonicQuantity::Current, content_);
    contentLayout->addWidget(VoltageChart, 1);
    contentLayout->addWidget(CurrentChart, 1);

    auto* bottom = new QHBoxLayout;
    auto* thdBox = new QGroupBox(QStringLiteral("THD (% of fundamental)"), content_);
    thdBox->setObjectName(QStringLiteral("ThdFm"));
    auto* grid = new QGridLayout(thdBox);
    const QString heads[] = {QStringLiteral("Orders 2-40"), QStringLiteral("Orders 2-63"),
                             QStringLiteral("Meter THD-F")};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(heads[c]), thdBox), 0, c + 1);
    for (int row = 0; row < 6; ++row) {
        const auto q = row < 3 ? HarmonicQuantity::Voltage : HarmonicQuantity::Current;
        const QString name = phaseName(q, row % 3);
        grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(name), thdBox), row + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto* value = new QLabel(QStringLiteral("-"), thdBox);
            value->setObjectName(QStringLiteral("Thd%1_%2").arg(name).arg(c));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setMinimumWidth(90);
            // Read as its value; which THD it is comes as the description.
            value->setAccessibleDescription(QStringLiteral("THD %1 %2").arg(name, heads[c]));
            grid->addWidget(value, row + 1, c + 1);
            ThdVal[std::size_t(row)][std::size_t(c)] = value;
        }
    }
    bottom->addWidget(thdBox);
    auto* overBox = new QGroupBox(QStringLiteral("Voltage over its limit"), content_);
    overBox->setObjectName(QStringLiteral("OverLimitFm"));
    auto* overLayout = new QVBoxLayout(overBox);
    OverLimitLst = new QListWidget(overBox);
    OverLimitLst->setObjectName(QStringLiteral("OverLimitLst"));
    OverLimitLst->setAccessibleName(QStringLiteral("Voltage over its limit"));
    overLayout->addWidget(OverLimitLst);
    bottom->addWidget(overBox, 1);
    contentLayout->addLayout(bottom);
    layout->addWidget(content_, 1);

    connect(SweepBtn, &QPushButton::clicked, this, &SpectrumWindow::startSweep);
    connect(CancelBtn, &QPushButton::clicked, this, &SpectrumWindow::cancelSweep);
    connect(ExportBtn, &QPushButton::clicked, this, &SpectrumWindow::exportCsv);
    connect(PrintBtn, &QPushButton::clicked, this, &SpectrumWindow::print);
    connect(PercentOpt, &QRadioButton::toggled, this, &SpectrumWindow::showSpectrum);
    connect(StandardCbx, &QComboBox::currentIndexChanged, this, &SpectrumWindow::showSpectrum);
}

std::optional<HarmonicStandard> SpectrumWindow::standard() const {
    const int s = StandardCbx->currentData().toInt();
    if (s < 0)
        return std::nullopt;
    return HarmonicStandard(s);
}

void SpectrumWindow::showSpectrum() {
    const bool percent = PercentOpt->isChecked();
    VoltageChart->show(shown_, percent, standard());
    CurrentChart->show(shown_, percent, std::nullopt);
    ScopeLbl->setText(standard()
                          ? HarmonicLimits::scope(*standard()) +
                                (percent ? QString() : QStringLiteral("; marks in the % view"))
                          : QString());
    const bool any = shown_.received() > 0;
    ExportBtn->setEnabled(any && !sweep_.running());
    PrintBtn->setEnabled(any && !sweep_.running());
    showThd();
    showExceedances();
}

void SpectrumWindow::showThd() {
    const LiveReading& r = session_.liveReading;
    // The meter's own THD as its THD page last reported it; 0 where it has not (the decoder
    // clears the quantity the page does not show).
    const float meter[6] = {r.ThdfU1, r.ThdfU2, r.ThdfU3, r.ThdfI1, r.ThdfI2, r.ThdfI3};
    const std::optional<HarmonicStandard> limits = standard();
    for (int row = 0; row < 6; ++row) {
        const auto q = row < 3 ? HarmonicQuantity::Voltage : HarmonicQuantity::Current;
        const int lastOrders[] = {40, 63};
        for (int c = 0; c < 2; ++c) {
            const ThdResult thd = harmonicThd(shown_, q, row % 3, lastOrders[c]);
            QLabel* label = ThdVal[std::size_t(row)][std::size_t(c)];
            QString text = thd.percent ? percentText(*thd.percent) : QStringLiteral("-");
            if (thd.percent && !thd.missingOrders.isEmpty())
                text += QStringLiteral(" (%1 missing)").arg(thd.missingOrders.size());
            label->setText(text);
            // Coloured where the chosen standard's THD is over its limit.
            const bool over =
                limits && q == HarmonicQuantity::Voltage &&
                c == (HarmonicLimits::thdLastOrder(*limits) <= 40 ? 0 : 1) && thd.percent &&
                HarmonicLimits::exceeds(*thd.percent, HarmonicLimits::thdLimit(*limits));
            label->setStyleSheet(
                over ? QStringLiteral("color: rgb(200, 20, 20); font-weight: bold;") : QString());
        }
        ThdVal[std::size_t(row)][2]->setText(meter[row] > 0 ? percentText(double(meter[row]) / 100)
                                                            : QStringLiteral("-"));
    }
}

void SpectrumWindow::showExceedances() {
    OverLimitLst->clear();
    const std::optional<HarmonicStandard> limits = standard();
    if (!limits) {
        OverLimitLst->addItem(QStringLiteral("No limits chosen."));
        return;
    }
    if (shown_.received() == 0) {
        OverLimitLst->addItem(QStringLiteral("Nothing swept yet."));
        return;
    }
    const QList<Exceedance> over = HarmonicLimits::exceedances(shown_, *limits);
    if (over.isEmpty()) {
        OverLimitLst->addItem(QStringLiteral("Every voltage order within the %1 limits.")
                                  .arg(HarmonicLimits::name(*limits)));
        return;
    }
    for (const Exceedance& e : over) {
        const QString what =
            e.order == 0
                ? QStringLiteral("THD to order %1").arg(HarmonicLimits::thdLastOrder(*limits))
                : QStringLiteral("order %1").arg(e.order);
        auto* item =
            new QListWidgetItem(QStringLiteral("U%1 %2: %3 over the %4 limit of %5")
                                    .arg(e.phase + 1)
                                    .arg(what, percentText(e.percent),
                                         HarmonicLimits::name(*limits), percentText(e.limit)),
                                OverLimitLst);
        item->setForeground(OverLimitText);
    }
}

void SpectrumWindow::startSweep() {
    if (!sweep_.start())
        return;
    SweepBtn->setEnabled(false);
    CancelBtn->setEnabled(true);
    ExportBtn->setEnabled(false);
    PrintBtn->setEnabled(false);
    SweepBar->setValue(0);
    ProgressLbl->setText(QStringLiteral("order 0 / %1").arg(HarmonicSpectrum::LastOrder));
    StatusLbl->setText(QStringLiteral("Reading the meter's harmonic page..."));
}

void SpectrumWindow::cancelSweep() {
    sweep_.cancel();
}

void SpectrumWindow::sweepProgress(int order, int of) {
    if (order == 1) {
        // The meter is on its harmonic page: the new spectrum replaces the old one.
        shown_ = HarmonicSpectrum();
        showSpectrum();
        ExportBtn->setEnabled(false);
        PrintBtn->setEnabled(false);
    }
    SweepBar->setMaximum(of);
    SweepBar->setValue(order);
    ProgressLbl->setText(QStringLiteral("order %1 / %2").arg(order).arg(of));
    StatusLbl->setText(QStringLiteral("Sweeping: polling of the pages is suspended until the "
                                      "sweep ends."));
}

void SpectrumWindow::sweepFinished(const SweepOutcome& outcome) {
    SweepBtn->setEnabled(true);
    CancelBtn->setEnabled(false);
    if (outcome.stoppedAt > 0 || outcome.complete())
        shown_ = outcome.spectrum;
    StatusLbl->setText(outcome.message());
    showSpectrum();
    switch (outcome.end) {
    case SweepOutcome::End::Complete:
    case SweepOutcome::End::Cancelled:
        break;
    default:
        // Told over the window: the user pressed Sweep and may not be looking at the status.
        session_.ui.message(this, outcome.message(),
                            outcome.end == SweepOutcome::End::NotOnHarmonicPage
                                ? UiServices::Icon::Information
                                : UiServices::Icon::Warning,
                            QString::fromLatin1(Caption));
        break;
    }
    emit sweepShown(outcome);
}

void SpectrumWindow::exportCsv() {
    const QString path =
        session_.ui.saveFileName(this, QStringLiteral("Export CSV"),
                                 QDir(session_.dataDir).filePath(QStringLiteral("spectrum.csv")),
                                 QStringLiteral("CSV files (*.csv) (*.csv);;All Files (*.*) (*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!SpectrumCsv::write(path, shown_, error))
        session_.ui.message(this, error, UiServices::Icon::Critical, QString::fromLatin1(Caption));
}

void SpectrumWindow::print() {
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

void SpectrumWindow::closeEvent(QCloseEvent* event) {
    // A sweep does not outlive its window: what it changed on the meter is put back.
    sweep_.cancel();
    QWidget::closeEvent(event);
}
