#pragma once

#include "MenuServices.h"

// The desktop's own services: detached processes, the default document handler, message boxes.
class QtMenuServices : public MenuServices {
public:
    QString startProgram(const QString& program, const QString& workingFolder) override;
    bool openDocument(const QString& path) override;
    void tellUser(QWidget* parent, const QString& title, const QString& text) override;
};
