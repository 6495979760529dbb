#pragma once

#include "HarmonicLimits.h"
#include "HarmonicSpectrum.h"

#include <QAbstractTableModel>
#include <array>
#include <optional>

// The spectrum as a table of numbers: one row per order 1..63, one column per phase's voltage
// and current, in percent of the fundamental or in volts / amperes. A value over its limit is
// drawn red and says so to a screen reader; a missing order reads "missing".
class SpectrumTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Order, U1, U2, U3, I1, I2, I3, ColumnCount };

    explicit SpectrumTableModel(QObject* parent = nullptr);

    void show(const HarmonicSpectrum& spectrum, bool percent,
              std::optional<HarmonicStandard> standard, const CurrentBasis& basis);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The limit a cell is over, if it is.
    std::optional<double> overLimit(int order, int column) const;

private:
    HarmonicSpectrum spectrum_;
    bool percent_ = true;
    std::optional<HarmonicStandard> standard_;
    CurrentBasis basis_;
};
