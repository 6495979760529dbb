#pragma once

#include "RecordTable.h"
#include "ReportDocument.h"
#include "ReportStatistics.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QPrintPreviewWidget;
class QPrinter;
class UiServices;

// The power quality report of a record table, in a preview of its pages, with "Print" (the
// printer dialog and the print service) and "Save PDF", and the nominal voltage the checks use
// (230 V at first; 120, 220, 240, 400 or a typed value).
class ReportWindow : public QWidget {
    Q_OBJECT
public:
    ReportWindow(UiServices& ui, RecordTable table, ReportStatistics::Source source,
                 QWidget* parent = nullptr);
    ~ReportWindow() override;

    // The report of `table` in a new window beside `from`; a table without records is told to
    // the user instead, and nothing opens.
    static ReportWindow* open(UiServices& ui, QWidget* from, const RecordTable& table,
                              const ReportStatistics::Source& source);

    const ReportDocument& document() const { return *document_; }
    QPrintPreviewWidget& preview() { return *preview_; }
    QComboBox& nominalBox() { return *nominal_; }
    QAction* toolbarAction(const QString& key) const;

    // The nominal voltage the checks use; the pages follow.
    void setNominal(double volts);
    double nominal() const { return nominalVolts_; }

    void print();
    // Asks for a file and writes the report there as PDF; a failure is told to the user.
    void savePdf();

private:
    void nominalTyped();
    QString documentName() const;

    UiServices& ui_;
    RecordTable table_;
    ReportStatistics::Source source_;
    double nominalVolts_ = ReportStatistics::DefaultNominal;
    std::shared_ptr<ReportDocument> document_;
    std::unique_ptr<QPrinter> previewPrinter_;
    QPrintPreviewWidget* preview_ = nullptr;
    QComboBox* nominal_ = nullptr;
};
