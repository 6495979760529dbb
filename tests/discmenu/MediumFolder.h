#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A medium laid out in a temporary folder, file by file. Paths use "/" and are relative to the
// medium folder. Beside it lies "medium-other", whose path begins like the medium's but which is
// not part of it.
class MediumFolder {
public:
    MediumFolder() {
        QDir(temp_.path()).mkpath(QStringLiteral("medium"));
        QDir(temp_.path()).mkpath(QStringLiteral("medium-other"));
    }

    QString root() const { return temp_.path(); }
    QString folder() const { return temp_.filePath(QStringLiteral("medium")); }
    QString file(const QString& relative) const { return folder() + u'/' + relative; }
    QString outside(const QString& relative) const {
        return temp_.filePath(QStringLiteral("medium-other/") + relative);
    }

    // Writes a file (and its folders), executable when asked.
    QString write(const QString& relative, const QByteArray& content = "stand-in\n",
                  bool executable = false) const {
        return writeAt(file(relative), content, executable);
    }
    static QString writeAt(const QString& path, const QByteArray& content, bool executable) {
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(content);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return path;
    }

    QString mkdir(const QString& relative) const {
        QDir().mkpath(file(relative));
        return file(relative);
    }

private:
    QTemporaryDir temp_;
};
