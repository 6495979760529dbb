/*
 * Window that sweeps the meter's harmonic orders through a HarmonicSweep and shows the result as
 * two charts, a table, a grid of THD/TDD/K-factor figures and a list of exceedances. shown_ is the
 * single spectrum on show. Partial results replace it as orders arrive, and the finished outcome
 * replaces it when anything was swept. showSpectrum() is the one redraw path, and every change of
 * view, limits or data ends in it. The choice of limits is saved to QSettings on each change. The
 * meter's own THD-F is taken from the session's live reading and aged by a one-second timer.
 * Export, print and close all track whether the shown sweep has been kept.
 */
#include "SpectrumWindow.h"

#include "Printout.h"
#include "Session.h"
#include "SpectrumChart.h"
#include "SpectrumCsv.h"
#include "SpectrumSettings.h"
#include "SpectrumTableModel.h"
#include "UiServices.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {

const QColor OverLimitText(200, 20, 20);
const QString OverStyle = QStringLiteral("color: rgb(200, 20, 20); font-weight: bold;");
const QString WithinStyle = QStringLiteral("color: rgb(20, 120, 40);");

// Indices into FigureVal's columns. In the grid each one sits one column to the right, because
// grid column 0 holds the row names.
enum FigureColumn { Judged, Thd63, MeterThd, Tdd, KFactor };

// Rows 0..2 are voltages and rows 3..5 are currents: row 4 gives "I2".
QString rowName(int row) {
    return (row < 3 ? QStringLiteral("U") : QStringLiteral("I")) + QString::number(row % 3 + 1);
}

// Integer minutes from 60 s on: 59 gives "59 s ago", and 125 gives "2 min ago".
QString ageText(qint64 seconds) {
    if (seconds < 60)
        return QStringLiteral("%1 s ago").arg(seconds);
    return QStringLiteral("%1 min ago").arg(seconds / 60);
}

// A new QSettings object on the same organisation and application names each time, so load in
// buildControls and save in limitsChanged reach the same store.
QSettings remembered() {
    return QSettings(QStringLiteral("Tarnwell"), QStringLiteral("tarnwell"));
}

} // namespace

// sweep_ is built on the same session. Each orderReceived copies the partial spectrum into shown_,
// so charts and table fill in order by order during a sweep.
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
    // The age of the meter's THD-F moves on by itself.
    ageTimer_.setInterval(1000);
    connect(&ageTimer_, &QTimer::timeout, this, &SpectrumWindow::showMeterThd);
    ageTimer_.start();
    // Takes any THD-F the live reading already holds when the window opens, before the first full
    // redraw.
    meterReadingShown();
    showSpectrum();
    resize(1280, 900);
}

SpectrumWindow::~SpectrumWindow() = default;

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
    // Starts at LastOrder. sweepProgress later sets the maximum to the count the sweep reports.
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
    // Item data is the standard as an int. "None" carries -1, which standard() maps to no limits.
    for (HarmonicStandard s : HarmonicLimits::standards())
        StandardCbx->addItem(HarmonicLimits::name(s), int(s));
    StandardCbx->addItem(QStringLiteral("None"), -1);
    optionRow->addWidget(StandardCbx);

    // IEEE 519 judges currents against the load: what it needs to know of the installation.
    CurrentBasisFm = new QWidget(this);
    CurrentBasisFm->setObjectName(QStringLiteral("CurrentBasisFm"));
    auto* basisRow = new QHBoxLayout(CurrentBasisFm);
    basisRow->setContentsMargins(12, 0, 0, 0);
    auto* ratioLbl = new QLabel(QStringLiteral("Isc/IL"), CurrentBasisFm);
    IscIlSpn = new QDoubleSpinBox(CurrentBasisFm);
    IscIlSpn->setObjectName(QStringLiteral("IscIlSpn"));
    IscIlSpn->setAccessibleName(QStringLiteral("Isc/IL"));
    IscIlSpn->setToolTip(QStringLiteral("Short-circuit current over the maximum demand load "
                                        "current, at the point of common coupling"));
    // At the minimum 0 the box shows "not set". Whether a basis counts is left to
    // CurrentBasis::valid.
    IscIlSpn->setRange(0, 100000);
    IscIlSpn->setDecimals(1);
    IscIlSpn->setSpecialValueText(QStringLiteral("not set"));
    ratioLbl->setBuddy(IscIlSpn);
    auto* loadLbl = new QLabel(QStringLiteral("IL"), CurrentBasisFm);
    LoadAmpsSpn = new QDoubleSpinBox(CurrentBasisFm);
    LoadAmpsSpn->setObjectName(QStringLiteral("LoadAmpsSpn"));
    LoadAmpsSpn->setAccessibleName(QStringLiteral("IL, maximum demand load current"));
    LoadAmpsSpn->setToolTip(QStringLiteral("Maximum demand load current (A), the basis of TDD"));
    LoadAmpsSpn->setRange(0, 100000);
    LoadAmpsSpn->setDecimals(1);
    LoadAmpsSpn->setSuffix(QStringLiteral(" A"));
    LoadAmpsSpn->setSpecialValueText(QStringLiteral("not set"));
    loadLbl->setBuddy(LoadAmpsSpn);
    basisRow->addWidget(ratioLbl);
    basisRow->addWidget(IscIlSpn);
    basisRow->addWidget(loadLbl);
    basisRow->addWidget(LoadAmpsSpn);
    optionRow->addWidget(CurrentBasisFm);
    optionRow->addStretch(1);
    ExportBtn = new QPushButton(QStringLiteral("Export CSV"), this);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    PrintBtn = new QPushButton(QStringLiteral("Print"), this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    optionRow->addWidget(ExportBtn);
    optionRow->addWidget(PrintBtn);
    layout->addLayout(optionRow);

    ScopeLbl = new QLabel(this);
    ScopeLbl->setObjectName(QStringLiteral("ScopeLbl"));
    ScopeLbl->setWordWrap(true);
    layout->addWidget(ScopeLbl);

    // The charts with the table of their numbers beside them, and the figures under them.
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("SpectrumContent"));
    content_->setAutoFillBackground(true);
    QPalette white = content_->palette();
    white.setColor(QPalette::Window, Qt::white);
    content_->setPalette(white);
    auto* contentLayout = new QVBoxLayout(content_);
    auto* top = new QHBoxLayout;
    auto* charts = new QVBoxLayout;
    VoltageChart = new SpectrumChart(HarmonicQuantity::Voltage, content_);
    CurrentChart = new SpectrumChart(HarmonicQuantity::Current, content_);
    charts->addWidget(VoltageChart, 1);
    charts->addWidget(CurrentChart, 1);
    top->addLayout(charts, 1);
    // The model is parented to the window, not to the view that shows it.
    tableModel_ = new SpectrumTableModel(this);
    ValuesTbl = new QTableView(content_);
    ValuesTbl->setObjectName(QStringLiteral("ValuesTbl"));
    ValuesTbl->setAccessibleName(QStringLiteral("Harmonic values per order and phase"));
    ValuesTbl->setModel(tableModel_);
    ValuesTbl->verticalHeader()->hide();
    ValuesTbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValuesTbl->setSelectionBehavior(QAbstractItemView::SelectRows);
    ValuesTbl->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ValuesTbl->verticalHeader()->setDefaultSectionSize(20);
    ValuesTbl->setMinimumWidth(400);
    top->addWidget(ValuesTbl);
    contentLayout->addLayout(top, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(buildFigures(content_));
    // The title is also used as the list's accessible name and as the verdict heading in the
    // printout.
    OverLimitFm = new QGroupBox(
        QStringLiteral("Over the limit (%1)").arg(SpectrumFigures::indicative()), content_);
    OverLimitFm->setObjectName(QStringLiteral("OverLimitFm"));
    auto* overLayout = new QVBoxLayout(OverLimitFm);
    OverLimitLst = new QListWidget(OverLimitFm);
    OverLimitLst->setObjectName(QStringLiteral("OverLimitLst"));
    OverLimitLst->setAccessibleName(OverLimitFm->title());
    overLayout->addWidget(OverLimitLst);
    bottom->addWidget(OverLimitFm, 1);
    contentLayout->addLayout(bottom);
    layout->addWidget(content_, 1);

    // The limits as the user left them last time.
    {
        QSettings settings = remembered();
        const SpectrumSettings s = SpectrumSettings::load(settings);
        loadingSettings_ = true;
        // With no stored standard, findData(-1) selects "None".
        StandardCbx->setCurrentIndex(StandardCbx->findData(s.standard ? int(*s.standard) : -1));
        IscIlSpn->setValue(s.basis.iscOverIl);
        LoadAmpsSpn->setValue(s.basis.loadAmps);
        loadingSettings_ = false;
    }

    connect(SweepBtn, &QPushButton::clicked, this, &SpectrumWindow::startSweep);
    connect(CancelBtn, &QPushButton::clicked, this, &SpectrumWindow::cancelSweep);
    connect(ExportBtn, &QPushButton::clicked, this, &SpectrumWindow::exportCsv);
    connect(PrintBtn, &QPushButton::clicked, this, &SpectrumWindow::print);
    connect(PercentOpt, &QRadioButton::toggled, this, &SpectrumWindow::showSpectrum);
    // All three limit controls end in limitsChanged, which saves the settings first and then
    // redraws.
    connect(StandardCbx, &QComboBox::currentIndexChanged, this, &SpectrumWindow::limitsChanged);
    connect(IscIlSpn, &QDoubleSpinBox::valueChanged, this, &SpectrumWindow::limitsChanged);
    connect(LoadAmpsSpn, &QDoubleSpinBox::valueChanged, this, &SpectrumWindow::limitsChanged);
}

// Builds a grid of 7 rows by 6 columns. Row 0 holds the headings, column 0 holds the row names
// U1..I3, and each value label gets an object name such as "FigI2_tdd".
QWidget* SpectrumWindow::buildFigures(QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("THD, TDD and K-factor"), parent);
    box->setObjectName(QStringLiteral("FiguresFm"));
    auto* grid = new QGridLayout(box);
    JudgedHeadLbl = new QLabel(box);
    JudgedHeadLbl->setObjectName(QStringLiteral("JudgedHeadLbl"));
    // heads[0] stays empty because the judged heading depends on the standard. JudgedHeadLbl is
    // filled in showFigures instead.
    const QString heads[FigureColumns] = {
        QString(), QStringLiteral("THD 2-63"), QStringLiteral("Meter THD-F"),
        QStringLiteral("TDD (% of IL)"), QStringLiteral("K-factor")};
    grid->addWidget(JudgedHeadLbl, 0, 1);
    for (int c = 1; c < FigureColumns; ++c) {
        auto* head = new QLabel(QStringLiteral("<b>%1</b>").arg(heads[c]), box);
        // The TDD heading is kept so showFigures can hide it outside IEEE 519.
        if (c == Tdd)
            TddHeadLbl = head;
        grid->addWidget(head, 0, c + 1);
    }
    const char* suffixes[FigureColumns] = {"judged", "63", "meter", "tdd", "k"};
    for (int row = 0; row < 6; ++row) {
        const QString name = rowName(row);
        auto* nameLbl = new QLabel(QStringLiteral("<b>%1</b>").arg(name), box);
        FigureNameLbl[std::size_t(row)] = nameLbl;
        grid->addWidget(nameLbl, row + 1, 0);
        for (int c = 0; c < FigureColumns; ++c) {
            auto* value = new QLabel(QStringLiteral("-"), box);
            value->setObjectName(QStringLiteral("Fig%1_%2").arg(name, QLatin1String(suffixes[c])));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setMinimumWidth(c == MeterThd ? 130 : 90);
            grid->addWidget(value, row + 1, c + 1);
            FigureVal[std::size_t(row)][std::size_t(c)] = value;
        }
    }
    return box;
}

// A combo data value below 0 ("None") means no standard is chosen.
std::optional<HarmonicStandard> SpectrumWindow::standard() const {
    const int s = StandardCbx->currentData().toInt();
    if (s < 0)
        return std::nullopt;
    return HarmonicStandard(s);
}

CurrentBasis SpectrumWindow::basis() const {
    return {IscIlSpn->value(), LoadAmpsSpn->value()};
}

// Takes the wiring of the first order that carries one. Before any order has come, it falls back
// to the last outcome's wiring, or to -1 when there is none.
std::array<bool, 3> SpectrumWindow::phases() const {
    // The wiring the spectrum on show was read with; all three before any was read.
    for (int order = HarmonicSpectrum::FirstOrder; order <= HarmonicSpectrum::LastOrder; ++order)
        if (shown_.wiring(order) >= 0)
            return wiringPhases(shown_.wiring(order));
    return wiringPhases(hasOutcome_ ? lastOutcome_.wiring : -1);
}

// Gives "COM 3 (device)" when the link reports a device name, and "COM 3" otherwise.
QString SpectrumWindow::portText() const {
    const QString device = session_.link.port().deviceName();
    const QString port = QStringLiteral("COM %1").arg(session_.PortNumber.trimmed());
    return device.isEmpty() ? port : QStringLiteral("%1 (%2)").arg(port, device);
}

// Skipped while buildControls restores the settings, so the values being loaded are not saved back
// half-set.
void SpectrumWindow::limitsChanged() {
    if (loadingSettings_)
        return;
    QSettings settings = remembered();
    SpectrumSettings{standard(), basis()}.save(settings);
    showSpectrum();
}

// Pushes the same view, limits, phases and basis to both charts and the table, then the scope
// line, the button states, the figures and the exceedance list, all derived from shown_.
void SpectrumWindow::showSpectrum() {
    const bool percent = PercentOpt->isChecked();
    const auto limits = standard();
    const auto shownPhases = phases();
    VoltageChart->show(shown_, percent, limits, shownPhases, basis());
    CurrentChart->show(shown_, percent, limits, shownPhases, basis());
    tableModel_->show(shown_, percent, limits, basis());
    for (int phase = 0; phase < 3; ++phase) {
        const bool hidden = !shownPhases[std::size_t(phase)];
        // An absent phase hides both its voltage and its current column. With phases {true, true,
        // false}, U3 and I3 disappear.
        ValuesTbl->setColumnHidden(SpectrumTableModel::U1 + phase, hidden);
        ValuesTbl->setColumnHidden(SpectrumTableModel::I1 + phase, hidden);
    }
    const bool ieee = limits == HarmonicStandard::Ieee519;
    CurrentBasisFm->setVisible(ieee);
    QString scope;
    if (limits) {
        scope = HarmonicLimits::scope(*limits);
        // Names the Isc/IL row only when IEEE 519 is chosen and the basis is valid.
        if (ieee && basis().valid())
            scope += QStringLiteral("; currents against Isc/IL %1")
                         .arg(HarmonicLimits::ratioRow(basis().iscOverIl));
        if (!percent)
            scope += QStringLiteral("; marks in the % view");
        scope += QStringLiteral(". One sweep is a %1: the standard judges statistics over days "
                                "and weeks.")
                     .arg(SpectrumFigures::indicative());
    }
    ScopeLbl->setText(scope);
    // Export and print need at least one received order and no running sweep. startSweep and
    // sweepProgress disable them as well.
    const bool any = shown_.received() > 0;
    ExportBtn->setEnabled(any && !sweep_.running());
    PrintBtn->setEnabled(any && !sweep_.running());
    showFigures();
    showExceedances();
}

// Value labels are shown only for phases that are present. TDD and K-factor are shown only on
// current rows (3..5), and TDD only under IEEE 519, so U2's K-factor label is always hidden.
void SpectrumWindow::showFigures() {
    const auto limits = standard();
    const auto shownPhases = phases();
    JudgedHeadLbl->setText(QStringLiteral("<b>%1</b>").arg(SpectrumFigures::judgedHeading(limits)));
    const bool tddShown = limits == HarmonicStandard::Ieee519;
    TddHeadLbl->setVisible(tddShown);
    for (int row = 0; row < 6; ++row) {
        const bool present = shownPhases[std::size_t(row % 3)];
        FigureNameLbl[std::size_t(row)]->setVisible(present);
        for (int c = 0; c < FigureColumns; ++c) {
            const bool currentOnly = c == Tdd || c == KFactor;
            FigureVal[std::size_t(row)][std::size_t(c)]->setVisible(
                present && (!currentOnly || row >= 3) && (c != Tdd || tddShown));
        }
    }
    // Maps each figure row to its label row: a current on phase 1 goes to row 4.
    for (const FigureRow& r : SpectrumFigures::rows(shown_, limits, shownPhases, basis())) {
        const std::size_t row =
            std::size_t(r.phase + (r.quantity == HarmonicQuantity::Current ? 3 : 0));
        const auto set = [&](int c, const FigureCell& cell) {
            QLabel* label = FigureVal[row][std::size_t(c)];
            label->setText(cell.text.isEmpty() ? QStringLiteral("-") : cell.text);
            label->setStyleSheet(cell.over ? OverStyle : cell.within ? WithinStyle : QString());
            label->setToolTip(cell.over     ? QStringLiteral("over the limit")
                              : cell.within ? QStringLiteral("within the limit")
                                            : QString());
        };
        set(Judged, r.judged);
        set(Thd63, r.thd63);
        set(Tdd, tddShown && !basis().valid() && r.quantity == HarmonicQuantity::Current
                     ? FigureCell{QStringLiteral("needs IL")}
                     : r.tdd);
        set(KFactor, r.kFactor);
    }
    // The rows above never set the meter THD-F column, so it is redrawn here from meterThd_.
    showMeterThd();
}

// Does nothing unless the live reading is in THD mode. The voltage and current groups are updated
// independently.
void SpectrumWindow::meterReadingShown() {
    const LiveReading& r = session_.liveReading;
    if (!r.ThdMode)
        return;
    // The page shows the voltages or the currents; the other six fields read 0.
    const std::array<float, 6> values{r.ThdfU1, r.ThdfU2, r.ThdfU3, r.ThdfI1, r.ThdfI2, r.ThdfI3};
    const QDateTime now = session_.now();
    // q = 0 covers fields 0..2 (voltages) and q = 1 covers 3..5 (currents). A group that reads all
    // zero keeps its earlier values and time.
    for (int q = 0; q < 2; ++q) {
        const bool shown = values[std::size_t(3 * q)] != 0 || values[std::size_t(3 * q + 1)] != 0 ||
                           values[std::size_t(3 * q + 2)] != 0;
        if (!shown)
            continue;
        for (int k = 0; k < 3; ++k)
            meterThd_[std::size_t(3 * q + k)] = values[std::size_t(3 * q + k)];
        meterThdSeen_[std::size_t(q)] = now;
    }
    showMeterThd();
}

// Each row takes the time of its group: rows 0..2 use the voltage time and rows 3..5 the current
// time.
void SpectrumWindow::showMeterThd() {
    const QDateTime now = session_.now();
    for (int row = 0; row < 6; ++row) {
        QLabel* label = FigureVal[std::size_t(row)][MeterThd];
        const QDateTime seen = meterThdSeen_[std::size_t(row / 3)];
        // Only a THD-F the meter showed while this window looked, and not one from before the
        // sweep on show: an older one may be of another load or wiring.
        const bool before = hasOutcome_ && seen < lastOutcome_.startedAt;
        // An invalid time gives age -1, but that case is already sent to "-" by the test below.
        const qint64 age = seen.isValid() ? seen.secsTo(now) : -1;
        if (!seen.isValid() || before || age > MeterThdFreshSeconds) {
            label->setText(QStringLiteral("-"));
            label->setToolTip(before ? QStringLiteral("the meter's THD page was last seen before "
                                                      "the sweep")
                                     : QStringLiteral("switch the meter to its THD page to "
                                                      "compare"));
            continue;
        }
        // qMax stops a clock that stepped back from showing a negative age.
        label->setText(QStringLiteral("%1, %2").arg(
            SpectrumFigures::percentText(double(meterThd_[std::size_t(row)]) / 100),
            ageText(qMax<qint64>(0, age))));
        label->setToolTip(QStringLiteral("as the meter's THD page showed it"));
    }
}

// Rebuilt from scratch on each redraw. A line is coloured red only by matching the text " over the
// ".
void SpectrumWindow::showExceedances() {
    OverLimitLst->clear();
    const QStringList lines = SpectrumFigures::verdictLines(shown_, standard(), phases(), basis());
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line, OverLimitLst);
        if (line.contains(QLatin1String(" over the ")))
            item->setForeground(OverLimitText);
    }
}

// When sweep_.start() refuses, nothing on screen changes. shown_ is not cleared here but at order
// 1 in sweepProgress.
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

// Order 1 is the first sign that the sweep really runs, so the old spectrum is dropped only then.
// Export and print are disabled again after the redraw has enabled them.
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

// A sweep that stopped before any order, and did not run through, keeps the previous spectrum and
// outcome on show. Only its message appears.
void SpectrumWindow::sweepFinished(const SweepOutcome& outcome) {
    SweepBtn->setEnabled(true);
    CancelBtn->setEnabled(false);
    const bool swept = outcome.stoppedAt > 0 || outcome.end == SweepOutcome::End::RanThrough;
    if (swept) {
        shown_ = outcome.spectrum;
        lastOutcome_ = outcome;
        hasOutcome_ = true;
        unsaved_ = outcome.spectrum.received() > 0;
        // Full only when every order came.
        SweepBar->setValue(outcome.spectrum.received());
    }
    StatusLbl->setText(outcome.message());
    showSpectrum();
    // Ran through or cancelled only update the status. Every other end also raises a message box:
    // information when the meter was not on its harmonic page, and a warning otherwise.
    switch (outcome.end) {
    case SweepOutcome::End::RanThrough:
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
    // Emitted after the window has already redrawn with the outcome.
    emit sweepShown(outcome);
}

// Returns true only when the file was written. A cancelled dialog returns false, which closeEvent
// treats as a reason to stay open.
bool SpectrumWindow::exportCsv() {
    const QString path =
        session_.ui.saveFileName(this, QStringLiteral("Export CSV"),
                                 QDir(session_.dataDir).filePath(QStringLiteral("spectrum.csv")),
                                 QStringLiteral("CSV files (*.csv) (*.csv);;All Files (*.*) (*)"));
    if (path.isEmpty())
        return false;
    QString error;
    if (!SpectrumCsv::write(path, shown_, error)) {
        session_.ui.message(this, error, UiServices::Icon::Critical, QString::fromLatin1(Caption));
        return false;
    }
    unsaved_ = false;
    return true;
}

// Builds the printout from the same state as the screen. The TDD heading and cells are added only
// under IEEE 519, so each row has as many cells as there are headings. Voltage rows get empty TDD
// and K-factor cells.
SpectrumDocument::Content SpectrumWindow::printContent() const {
    SpectrumDocument::Content c;
    c.title = QString::fromLatin1(Caption);
    const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    if (hasOutcome_)
        c.header << QStringLiteral("Swept: %1 to %2")
                        .arg(lastOutcome_.startedAt.toString(stamp),
                             lastOutcome_.endedAt.toString(QStringLiteral("HH:mm:ss")));
    c.header << QStringLiteral("Port: %1").arg(portText());
    const int wiring = hasOutcome_ ? lastOutcome_.wiring : -1;
    c.header << QStringLiteral("Wiring: %1").arg(wiringName(wiring));
    const auto limits = standard();
    QString limitsLine = limits ? QStringLiteral("%1 (%2)").arg(HarmonicLimits::name(*limits),
                                                                HarmonicLimits::scope(*limits))
                                : QStringLiteral("none");
    if (limits == HarmonicStandard::Ieee519)
        limitsLine += basis().valid()
                          ? QStringLiteral("; Isc/IL %1 (%2), IL %3 A")
                                .arg(basis().iscOverIl, 0, 'f', 1)
                                .arg(HarmonicLimits::ratioRow(basis().iscOverIl))
                                .arg(basis().loadAmps, 0, 'f', 1)
                          : QStringLiteral("; Isc/IL and IL not set, currents not judged");
    c.header << QStringLiteral("Limits: %1").arg(limitsLine);
    c.header << QStringLiteral("Status: %1")
                    .arg(hasOutcome_ ? lastOutcome_.message() : QStringLiteral("not swept"));
    c.header << QStringLiteral("One sweep is a %1: the standards judge statistics over days and "
                               "weeks.")
                    .arg(SpectrumFigures::indicative());
    c.header << QStringLiteral("Printed: %1").arg(session_.now().toString(stamp));

    const bool ieee = limits == HarmonicStandard::Ieee519;
    c.figureHeadings = {QString(), SpectrumFigures::judgedHeading(limits),
                        QStringLiteral("THD 2-63"), QStringLiteral("Meter THD-F")};
    if (ieee)
        c.figureHeadings << QStringLiteral("TDD (% of IL)");
    c.figureHeadings << QStringLiteral("K-factor");
    const auto judged = [](const FigureCell& cell) {
        return cell.text + (cell.over ? QStringLiteral(" over") : QString());
    };
    for (const FigureRow& r : SpectrumFigures::rows(shown_, limits, phases(), basis())) {
        const bool current = r.quantity == HarmonicQuantity::Current;
        const std::size_t row = std::size_t(r.phase + (current ? 3 : 0));
        // The meter THD-F is copied from its on-screen label, so the printout matches what the
        // window shows, "-" included.
        QStringList cells{r.name, judged(r.judged), r.thd63.text, FigureVal[row][MeterThd]->text()};
        if (ieee)
            cells << (current ? (r.tdd.text.isEmpty() ? QStringLiteral("needs IL") : judged(r.tdd))
                              : QString());
        cells << (current ? r.kFactor.text : QString());
        c.figureRows << cells;
    }
    c.verdictHeading = OverLimitFm->title();
    c.verdict = SpectrumFigures::verdictLines(shown_, limits, phases(), basis());
    // Both charts are rendered at 1400 x 480 with a scale of 2.0.
    for (SpectrumChart* chart : {VoltageChart, CurrentChart})
        c.charts << chart->plot()->toPixmap(1400, 480, 2.0).toImage();
    return c;
}

// The QPointer lets the make and done callbacks run even after the window is gone. make then
// returns an empty Printout, and done changes nothing.
void SpectrumWindow::print() {
    QPointer<SpectrumWindow> self(this);
    PrintRequest request;
    request.documentName = QString::fromLatin1(Caption);
    request.orientation = QPageLayout::Landscape;
    request.make = [self] {
        Printout printout;
        if (self)
            printout.document = std::make_shared<SpectrumDocument>(self->printContent());
        return printout;
    };
    request.done = [self](const PrintOutcome& outcome) {
        if (self && outcome.printed())
            self->unsaved_ = false;
    };
    session_.ui.print(this, request);
}

// A running sweep is cancelled once the user agrees, and the window stays open if they decline.
// With an unsaved sweep, answering no closes without exporting. Answering yes closes only when the
// export succeeds, so a cancelled save dialog keeps the window open.
void SpectrumWindow::closeEvent(QCloseEvent* event) {
    // Asked here, from the close itself: the user is looking at the window.
    if (sweep_.running()) {
        if (!session_.ui.ask(this,
                             QStringLiteral("A sweep is under way. Stop it and close the "
                                            "window?"),
                             QString::fromLatin1(Caption))) {
            event->ignore();
            return;
        }
        // What it changed on the meter is put back.
        sweep_.cancel();
    } else if (unsaved_ &&
               session_.ui.ask(this,
                               QStringLiteral("The sweep on show is neither exported nor "
                                              "printed. Export it as CSV before the window "
                                              "closes?"),
                               QString::fromLatin1(Caption)) &&
               !exportCsv()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
