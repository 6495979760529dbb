/*
 * Shows the power quality report of one record table in a page preview and lets the user change
 * the nominal voltage, demand block, target power factor and site fields. The window keeps its own
 * copy of the table, source and live samples. Each accepted change updates choices_, and rebuild()
 * replaces the shared document_ and asks the preview to repaint. The preview, Print and Save PDF
 * all paint from document_ through a Printout. Print and Save PDF take the document as it is at
 * that moment, so a later rebuild does not change a job already started.
 */
#include "ReportWindow.h"

#include "PdfFile.h"
#include "PrintRun.h"
#include "ReportText.h"
#include "UiServices.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The voltages offered in the nominal box; the box is editable, so other values can also be typed.
const double NominalChoices[] = {120, 220, 230, 240, 400};

// The Printout holds the document through shared ownership, so a job keeps the report alive even
// after rebuild() replaces document_.
Printout printoutOf(const std::shared_ptr<ReportDocument>& document) {
    Printout printout;
    printout.document = document;
    return printout;
}
} // namespace

std::shared_ptr<ReportDocument> ReportWindow::documentOf(const RecordTable& table,
                                                         const ReportStatistics::Source& source,
                                                         const LiveSamples& samples,
                                                         const ReportChoices& choices) {
    // Live samples are used only when both their time and count lists have one entry per table
    // record. Otherwise, including the default empty samples, the report is built from the table
    // itself.
    if (samples.times.size() != table.recordCount() || samples.counts.size() != table.recordCount())
        return ReportDocument::of(table, source, choices);
    ReportBuilder builder(ReportStatistics::headOf(table, source), choices, true);
    ReportRow row;
    for (qsizetype i = 0; i < samples.times.size(); ++i) {
        // The row is reset on each pass so that no quantity carries over from the previous sample.
        row = ReportRow();
        row.timeMs = samples.times[i].toMSecsSinceEpoch();
        // Each raw count is divided by its quantity's counts per unit: for example, 2305 counts at
        // 10 per unit become 230.5.
        for (const Quantity& q : Quantities::all)
            row.set(q.index,
                    double(samples.counts[i][std::size_t(q.index)]) / q.csvCountsPerUnit());
        builder.add(row);
    }
    return std::make_shared<ReportDocument>(builder.finish());
}

// The member initialisers depend on declaration order. table_, source_, samples_ and choices_ are
// declared before document_, so they are already set up when documentOf reads them here.
ReportWindow::ReportWindow(UiServices& ui, RecordTable table, ReportStatistics::Source source,
                           QWidget* parent, LiveSamples samples)
    : QWidget(parent, Qt::Window), ui_(ui), table_(std::move(table)), source_(std::move(source)),
      samples_(std::move(samples)), document_(documentOf(table_, source_, samples_, choices_)),
      previewPrinter_(std::make_unique<QPrinter>(QPrinter::ScreenResolution)) {
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(QStringLiteral("Report - ") + source_.name);
    // The window deletes itself when closed, so the pointer returned by open() must not be kept
    // past that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The wiring's nominal until the user chooses one.
    nominalVolts_ = document_->figures().nominalVoltage;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Object names let toolbarAction() find the actions with findChild, using "Print" and
    // "SavePdf".
    QAction* print = toolbar->addAction(QStringLiteral("Print"), this, &ReportWindow::print);
    print->setObjectName(QStringLiteral("Print"));
    print->setToolTip(QStringLiteral("Print the report"));
    QAction* save = toolbar->addAction(QStringLiteral("Save PDF"), this, &ReportWindow::savePdf);
    save->setObjectName(QStringLiteral("SavePdf"));
    save->setToolTip(QStringLiteral("Save the report as a PDF file"));
    toolbar->addSeparator();

    auto* nominalLabel = new QLabel(QStringLiteral("  Nominal voltage (V): "), toolbar);
    toolbar->addWidget(nominalLabel);
    nominal_ = new QComboBox(toolbar);
    nominal_->setObjectName(QStringLiteral("NominalCbx"));
    nominal_->setEditable(true);
    // Typed values are used but never added to the list of choices.
    nominal_->setInsertPolicy(QComboBox::NoInsert);
    for (const double v : NominalChoices)
        nominal_->addItem(QString::number(v));
    nominal_->setCurrentText(QString::number(nominalVolts_));
    // The validator allows 1 to 100000 with one decimal in the C locale, so "." is the decimal
    // point, matching the QLocale::c() parse in nominalTyped.
    auto* validator = new QDoubleValidator(1, 100000, 1, nominal_);
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    nominal_->lineEdit()->setValidator(validator);
    nominal_->setAccessibleName(QStringLiteral("Nominal voltage"));
    nominalLabel->setBuddy(nominal_);
    toolbar->addWidget(nominal_);
    // Choosing from the list and finishing typing both lead to nominalTyped. When both fire for
    // one change, setNominal's equality check keeps the report from being rebuilt twice.
    connect(nominal_, &QComboBox::activated, this, [this] { nominalTyped(); });
    connect(nominal_->lineEdit(), &QLineEdit::editingFinished, this, [this] { nominalTyped(); });
    layout->addWidget(toolbar);

    // What the cover tells of the site, and the demand and power factor the report works to.
    auto* fields = new QWidget(this);
    auto* grid = new QHBoxLayout(fields);
    grid->setContentsMargins(6, 4, 6, 4);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    grid->addLayout(left, 3);
    grid->addLayout(right, 2);
    // Each field rebuilds the report only when editing finishes, not on each keystroke.
    auto field = [&](QFormLayout* form, const QString& label, const QString& name) {
        auto* edit = new QLineEdit(fields);
        edit->setObjectName(name);
        edit->setAccessibleName(label);
        form->addRow(label + QStringLiteral(":"), edit);
        connect(edit, &QLineEdit::editingFinished, this, [this] { fieldsEdited(); });
        return edit;
    };
    site_ = field(left, QStringLiteral("Site"), QStringLiteral("SiteTxt"));
    client_ = field(left, QStringLiteral("Client"), QStringLiteral("ClientTxt"));
    operator_ = field(right, QStringLiteral("Operator"), QStringLiteral("OperatorTxt"));
    notes_ = field(left, QStringLiteral("Notes"), QStringLiteral("NotesTxt"));
    block_ = new QComboBox(fields);
    block_->setObjectName(QStringLiteral("BlockCbx"));
    block_->setAccessibleName(QStringLiteral("Demand block (min)"));
    for (const int minutes : {15, 30, 60})
        block_->addItem(QString::number(minutes), minutes);
    right->addRow(QStringLiteral("Demand block (min):"), block_);
    connect(block_, &QComboBox::activated, this, [this] { fieldsEdited(); });
    targetPf_ = field(right, QStringLiteral("Target PF"), QStringLiteral("TargetPfTxt"));
    targetPf_->setText(QStringLiteral("0.95"));
    // The validator limits typing to 0.5 to 1 with three decimals, while fieldsEdited itself
    // accepts any value above 0 up to 1.
    auto* pfValidator = new QDoubleValidator(0.5, 1, 3, targetPf_);
    pfValidator->setLocale(QLocale::c());
    pfValidator->setNotation(QDoubleValidator::StandardNotation);
    targetPf_->setValidator(pfValidator);
    layout->addWidget(fields);

    previewPrinter_->setDocName(documentName());
    preview_ = new QPrintPreviewWidget(previewPrinter_.get(), this);
    preview_->setObjectName(QStringLiteral("ReportPreview"));
    preview_->setAccessibleName(QStringLiteral("Report pages"));
    // The preview paints whatever document_ holds when it repaints, which is why rebuild() only
    // has to swap the document and call updatePreview.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { PrintRun::paintAll(printoutOf(document_), *printer); });
    layout->addWidget(preview_, 1);

    // Sizes the window to four fifths of the parent's screen, with the width capped at 900.
    // Without a parent, the size is fixed at 900 by 1000.
    if (const QScreen* screen = parent ? parent->screen() : nullptr)
        resize(qMin(900, screen->availableSize().width() * 4 / 5),
               screen->availableSize().height() * 4 / 5);
    else
        resize(900, 1000);
    preview_->fitInView();
}

ReportWindow::~ReportWindow() = default;

ReportWindow* ReportWindow::open(UiServices& ui, QWidget* from, const RecordTable& table,
                                 const ReportStatistics::Source& source,
                                 const LiveSamples& samples) {
    if (table.recordCount() == 0) {
        ui.message(from,
                   QStringLiteral("The table holds no samples yet: there is nothing to report."),
                   UiServices::Icon::Information, QStringLiteral("Report"));
        return nullptr;
    }
    // The window is a child of `from` but opens as its own top-level window because of Qt::Window.
    auto* window = new ReportWindow(ui, table, source, from, samples);
    window->show();
    return window;
}

QAction* ReportWindow::toolbarAction(const QString& key) const {
    return findChild<QAction*>(key);
}

QString ReportWindow::documentName() const {
    return ReportText::title() + QStringLiteral(" - ") + source_.name;
}

// Text that is not a C-locale number, or is not above zero (which also catches NaN), is replaced
// by the last accepted nominal. For example, "abc" goes back to "230".
void ReportWindow::nominalTyped() {
    bool ok = false;
    const double volts = QLocale::c().toDouble(nominal_->currentText().trimmed(), &ok);
    if (!ok || !(volts > 0)) {
        nominal_->setCurrentText(QString::number(nominalVolts_));
        return;
    }
    setNominal(volts);
}

void ReportWindow::setNominal(double volts) {
    // An unchanged value is ignored, so repeated signals cause no rebuild.
    if (volts == nominalVolts_)
        return;
    nominalVolts_ = volts;
    // The text is rewritten only when its form differs, so a typed "230.0" shows as "230"
    // afterwards.
    if (nominal_->currentText() != QString::number(volts))
        nominal_->setCurrentText(QString::number(volts));
    choices_.nominalVoltage = volts;
    rebuild();
}

void ReportWindow::fieldsEdited() {
    // Works on a copy so that the comparison below can tell whether anything really changed. An
    // invalid target power factor restores the last accepted text and keeps the old value.
    ReportChoices next = choices_;
    next.site.site = site_->text().trimmed();
    next.site.client = client_->text().trimmed();
    next.site.operatorName = operator_->text().trimmed();
    next.site.notes = notes_->text().trimmed();
    next.demandBlockMinutes = block_->currentData().toInt();
    bool ok = false;
    const double pf = QLocale::c().toDouble(targetPf_->text().trimmed(), &ok);
    if (ok && pf > 0 && pf <= 1)
        next.targetPf = pf;
    else
        targetPf_->setText(QString::number(choices_.targetPf));
    // The nominal voltage is not compared here because this method never changes it. It stays as
    // setNominal left it.
    if (next.site.site == choices_.site.site && next.site.client == choices_.site.client &&
        next.site.operatorName == choices_.site.operatorName &&
        next.site.notes == choices_.site.notes &&
        next.demandBlockMinutes == choices_.demandBlockMinutes &&
        next.targetPf == choices_.targetPf)
        return;
    choices_ = next;
    rebuild();
}

void ReportWindow::rebuild() {
    document_ = documentOf(table_, source_, samples_, choices_);
    preview_->updatePreview();
}

void ReportWindow::print() {
    PrintRequest request;
    request.documentName = documentName();
    // The lambda holds the current document, so the print job uses the report as it was when Print
    // was pressed.
    request.make = [document = document_] { return printoutOf(document); };
    ui_.print(this, request);
}

void ReportWindow::savePdf() {
    // The suggestion is the source's name without its last suffix plus "-report.pdf": "site.csv"
    // gives "site-report.pdf".
    const QString suggested =
        QFileInfo(source_.name).completeBaseName() + QStringLiteral("-report.pdf");
    QString path = ui_.saveFileName(this, QStringLiteral("Save PDF"), suggested,
                                    QStringLiteral("PDF files (*.pdf);;All Files (*)"));
    // An empty path means the user cancelled, so nothing is written.
    if (path.isEmpty())
        return;
    // ".pdf" is added only when the name has no suffix at all, so "out.txt" is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    auto* run = new PrintRun(PdfFile::printer(path, documentName()), printoutOf(document_), this);
    // The run deletes itself once finished, and an error is shown under the window's title.
    connect(run, &PrintRun::finished, this, [this, run](const PrintOutcome& outcome) {
        run->deleteLater();
        if (!outcome.printed())
            ui_.message(this, outcome.error, UiServices::Icon::Critical, windowTitle());
    });
    run->start();
}
