#pragma once

#include "MenuServices.h"

#include <QList>
#include <QString>
#include <QStringList>

// Records what the menu asked of the desktop. Programs are only recorded unless real services are
// given to start them; documents "open" as the script says; messages are recorded, never shown.
class RecordingMenuServices : public MenuServices {
public:
    struct Start {
        QString program;
        QString workingFolder;
    };

    QString startProgram(const QString& program, const QString& workingFolder) override {
        starts.append({program, workingFolder});
        return realStarts ? realStarts->startProgram(program, workingFolder) : startAnswer;
    }
    bool openDocument(const QString& path) override {
        openedDocuments.append(path);
        return documentsOpen;
    }
    void tellUser(QWidget*, const QString& title, const QString& text) override {
        messages.append(title + QStringLiteral(": ") + text);
    }

    // Script.
    MenuServices* realStarts = nullptr; // starts programs for real when set
    QString startAnswer;                // what a recorded start answers: empty for "started"
    bool documentsOpen = true;

    // Record.
    QList<Start> starts;
    QStringList openedDocuments;
    QStringList messages;
};
