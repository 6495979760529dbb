#pragma once

#include "RecordTable.h"
#include "ReportDocument.h"
#include "ReportStatistics.h"
#include "WindowOpeners.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class UiServices;

// The power quality report of a record table, in a preview of its pages, with "Print" (the
// printer dialog and the print service) and "Save PDF"; the nominal voltage the checks use (the
// wiring's at first: 230 V, or 400 V line-to-line for 3P3W; 120, 220, 240, 400 or a typed value),
// the demand block, the target power factor, and the site data the cover shows.
class ReportWindow : public QWidget {
    Q_OBJECT
public:
    // `samples`: the real-time list's readings at full resolution; used when they hold every
    // row of the table, which is then only the header's source.
    ReportWindow(UiServices& ui, RecordTable table, ReportStatistics::Source source,
                 QWidget* parent = nullptr, LiveSamples samples = {});
    ~ReportWindow() override;

    // The report of `table` in a new window beside `from`; a table without records is told to
    // the user instead, and nothing opens.
    static ReportWindow* open(UiServices& ui, QWidget* from, const RecordTable& table,
                              const ReportStatistics::Source& source,
                              const LiveSamples& samples = {});
    // The report of `table`'s head with `samples` as its rows.
    static std::shared_ptr<ReportDocument> documentOf(const RecordTable& table,
                                                      const ReportStatistics::Source& source,
                                                      const LiveSamples& samples,
                                                      const ReportChoices& choices);

    const ReportDocument& document() const { return *document_; }
    QPrintPreviewWidget& preview() { return *preview_; }
    QComboBox& nominalBox() { return *nominal_; }
    QComboBox& blockBox() { return *block_; }
    QLineEdit& siteField() { return *site_; }
    QLineEdit& clientField() { return *client_; }
    QLineEdit& operatorField() { return *operator_; }
    QLineEdit& notesField() { return *notes_; }
    QLineEdit& targetPfField() { return *targetPf_; }
    const ReportChoices& choices() const { return choices_; }
    QAction* toolbarAction(const QString& key) const;

    // The nominal voltage the checks use; the pages follow.
    void setNominal(double volts);
    double nominal() const { return nominalVolts_; }

    void print();
    // Asks for a file and writes the report there as PDF; a failure is told to the user.
    void savePdf();

private:
    void nominalTyped();
    // Takes the fields into the choices and lays the pages out anew when something changed.
    void fieldsEdited();
    void rebuild();
    QString documentName() const;

    UiServices& ui_;
    RecordTable table_;
    ReportStatistics::Source source_;
    LiveSamples samples_;
    double nominalVolts_ = ReportStatistics::DefaultNominal;
    ReportChoices choices_;
    std::shared_ptr<ReportDocument> document_;
    std::unique_ptr<QPrinter> previewPrinter_;
    QPrintPreviewWidget* preview_ = nullptr;
    QComboBox* nominal_ = nullptr;
    QComboBox* block_ = nullptr;
    QLineEdit *site_ = nullptr, *client_ = nullptr, *operator_ = nullptr, *notes_ = nullptr;
    QLineEdit* targetPf_ = nullptr;
};
