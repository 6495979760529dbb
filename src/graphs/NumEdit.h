#pragma once

#include <QDoubleSpinBox>

// A numeric field with spin arrows: a value, a display format ("0.0" and "0.000" show one or three
// decimals; an empty format shows the plain number) and a step for the arrows. valueChanged()
// fires whenever the value changes, also when the program sets it. Typing takes effect on Enter
// or when the field loses focus, not at every keystroke. A typed comma or point is the decimal
// separator; the value is shown with the locale's.
//
// A field can be marked as holding a value that was not applied; it then shows a tint and says why
// in its tooltip and accessible description.
class NumEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit NumEdit(QWidget* parent = nullptr);

    void setDisplayFormat(const QString& format);
    QString displayFormat() const { return format_; }
    void setStep(double step) { setSingleStep(step); }

    void setMarked(bool marked, const QString& why = QString());
    bool isMarked() const { return marked_; }

protected:
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

private:
    QString format_;
    bool marked_ = false;
};
