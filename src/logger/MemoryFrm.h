#pragma once

#include "DataLogger.h"

#include <QWidget>
#include <vector>

class Grid;
class QLabel;
class QProgressBar;
class QPushButton;
class Session;

// "Data Logger": the memory size, the remaining memory and one row per record set of the meter.
// A click on a set's row asks for its download. While the sets are listed, and while a download
// runs, a progress bar with a Cancel button shows how far it is; during a download the list is
// disabled.
class MemoryFrm : public QWidget {
    Q_OBJECT
public:
    MemoryFrm(Session& session, QWidget* mainWindow);
    ~MemoryFrm() override;

    Grid& GridSet() { return *GridSet_; }
    QLabel& LblSize() { return *LblSize_; }
    QLabel& LblRemain() { return *LblRemain_; }
    QLabel& Process_lbl() { return *Process_lbl_; }
    QProgressBar& ProgressBar() { return *ProgressBar_; }
    QPushButton& CancelBtn() { return *CancelBtn_; }

    void showMemory(const QString& size, const QString& remain);
    // Appends the set's row: number, start date and time, records.
    void addSet(const ListedSet& set);
    const std::vector<ListedSet>& sets() const { return sets_; }
    void setProcessText(const QString& text);
    // Disables the list and shows the progress bar and Cancel while a download runs.
    void setDownloading(bool running);
    void showProgress(qsizetype received, qsizetype expected);
    // The progress bar and Cancel while the sets are listed; `listed` of `count` so far.
    void setListing(bool running);
    void showListed(int listed, int count);

signals:
    // A set's row was clicked (never the header row).
    void setChosen(const ListedSet& set);
    void cancelRequested();
    // The window is being closed.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void GridSet_Click();

    Session& session_;
    Grid* GridSet_;
    QLabel* LblSize_;
    QLabel* LblRemain_;
    QLabel* Process_lbl_;
    QProgressBar* ProgressBar_;
    QPushButton* CancelBtn_;
    std::vector<ListedSet> sets_;
    bool flagCleared_ = false;
};
