#pragma once

#include "PanelRules.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The harmonic page: one harmonic order of one phase, as the meter reports it, and the two lists
// with which the user asks the meter for another order or phase.
class HarmonicPic : public QWidget {
    Q_OBJECT
public:
    explicit HarmonicPic(QWidget* parent = nullptr);

    // Follows the meter. Setting the lists here never counts as the user's choice.
    void fill(const HarmonicTexts& texts);

signals:
    // The user picked an entry in either list. A list without a selection (the meter reported a
    // value it has no entry for) counts as its first entry.
    void selectionChosen(int order, int phase);
    // "Print" was pressed: the main window prints its picture.
    void printRequested();
    // "Spectrum" was pressed: the spectrum window opens.
    void spectrumRequested();

private:
    void emitChoice();

    QGroupBox* PhaseFm;
    QGroupBox* IndexFm;
    QLabel* VoltageVal;
    QLabel* VoltPercentageVal;
    QLabel* CurrentsVal;
    QLabel* CurrentsPercentageVal;
    QLabel* IndexPVal;
    QLabel* IndexQVal;
    QLabel* IndexSVal;
    QLabel* IndexPFVal;
    QComboBox* PhaseCbx;
    QComboBox* IndexCbx;
    QPushButton* Command1;
    QPushButton* SpectrumBtn;
};
