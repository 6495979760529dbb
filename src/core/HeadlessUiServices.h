#pragma once

#include "UiServices.h"

#include <functional>

// For a run with nobody to show a dialog to (the command line, the benchmarks): a message or notice
// goes to `say`, a question is answered no, an input box or a file dialog is cancelled, nothing is
// printed, opened or started.
class HeadlessUiServices : public UiServices {
public:
    explicit HeadlessUiServices(std::function<void(const QString&)> say) : say_(std::move(say)) {}

    void message(QWidget*, const QString& text, Icon, const QString&,
                 const QString& detail) override {
        say_(detail.isEmpty() ? text : text + QStringLiteral(": ") + detail);
    }
    void notice(const QString& text, const QString& path, Icon) override {
        say_(path.isEmpty() ? text : text + QStringLiteral(" (") + path + QLatin1Char(')'));
    }
    bool ask(QWidget*, const QString&, const QString&) override { return false; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString input(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    void print(QWidget*, const PrintRequest&) override {}
    bool openPath(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }

private:
    std::function<void(const QString&)> say_;
};
