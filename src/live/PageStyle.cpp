#include "PageStyle.h"

#include <QGroupBox>
#include <QLabel>

QLabel* PageStyle::label(QWidget* parent, const QString& objectName, const QString& text,
                         const QRect& geometry, Kind kind, int pointSize) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    l->setGeometry(geometry);
    QFont font = l->font();
    font.setPointSize(pointSize);
    font.setBold(kind != Kind::Caption);
    l->setFont(font);
    switch (kind) {
    case Kind::Value:
        l->setProperty("boxed", true);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // No accessible name of its own: assistive technology then reads the value the label
        // shows, as a sighted user does. The object name stays for finding the label.
        break;
    case Kind::Title:
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case Kind::Caption:
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return l;
}

QGroupBox* PageStyle::frame(QWidget* parent, const QString& objectName, const QString& title,
                            const QRect& geometry) {
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(objectName);
    f->setGeometry(geometry);
    QFont font = f->font();
    font.setBold(true);
    f->setFont(font);
    return f;
}

QString PageStyle::sheet() {
    return QStringLiteral(
        "QLabel { color: #1c232b; }"
        "QLabel[boxed=\"true\"] { background: #ffffff; border: 1px solid #8a97a5;"
        " border-radius: 3px; padding: 0px 6px; color: #0d2a4a; }"
        "QGroupBox { border: 1px solid #9aa6b2; border-radius: 5px; margin-top: 10px;"
        " background: #f6f8fa; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: #2a3a4c; "
        "}");
}
